#pragma once
// The win and lose screens as the game core opens them, and the menus a death closes. The screens sit above the core: the
// core holds only these two doors, and the screens say where they lead when they register.

namespace jf {

/// How the player controller opens the win screen and the lose screen.
struct EndScreens {
    /// Opens the win screen of the running game (nothing when it has none).
    static void OpenWin() {
        if (openWin) openWin();
    }
    /// Opens the lose screen of the running game (nothing when it has none).
    static void OpenLose() {
        if (openLose) openLose();
    }
    /// Closes the level selection and the settings of the running game, in case either is open.
    static void CloseMenus() {
        if (closeMenus) closeMenus();
    }
    /// Set by the screens when they register.
    static inline void (*openWin)() = nullptr;
    static inline void (*openLose)() = nullptr;
    static inline void (*closeMenus)() = nullptr;
};

}  // namespace jf
