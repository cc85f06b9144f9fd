#pragma once
// The win and lose screens as the game core opens them. The screens sit above the core: the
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
    /// Set by the screens when they register.
    static inline void (*openWin)() = nullptr;
    static inline void (*openLose)() = nullptr;
};

}  // namespace jf
