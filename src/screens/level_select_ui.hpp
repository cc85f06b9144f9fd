#pragma once
// The level selection: pages of 15 level buttons and a coming-soon page, page dots with a
// marker, and the dialog that unlocks a level for a key.

#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/scene.hpp"
#include "platform/events/event_bus.hpp"

namespace jf {

class LevelUi;
class Registry;
class Transform;

/// Registers LevelSelectUI and LevelContainerUI (called by `RegisterHomeAndLevelSelection`).
void RegisterLevelSelectUI(Registry& registry);

/// Marks a page of level buttons.
class LevelContainerUI final : public Component {};

/// The level selection screen, reached through the screen registry.
class LevelSelectUI final : public Component {
public:
    /// Level buttons on a page.
    static constexpr int kLevelsPerPage = 15;
    /// Named event of a page change, with the new page index (from 0).
    static constexpr std::string_view kUpdatePageEvent = "Update_Page";

    // Designer-set.
    /// One page of level buttons (carries LevelContainerUI).
    PrefabRef prefabLevelContainer;
    /// The page after the last level.
    PrefabRef prefabLevelComingsoon;
    /// One level button (carries LevelUi).
    PrefabRef prefabLevelUI;
    /// One page dot.
    PrefabRef prefabPageUI;
    /// Parent of the pages: the strip that is swiped.
    Ref<Transform> containerParent;
    /// Parent of the page dots.
    Ref<Transform> pageParent;
    /// The marker on the dot of the current page.
    Ref<Transform> pageSelected;
    /// The unlock dialog (carries AskUnlockLevelUI).
    ObjectRef ask;
    /// The dialog's panel, which scales in.
    Ref<Transform> askPopup;

    /// The level number the open dialog offers to unlock.
    int levelUnlock = 0;

    /// Shows the screen with the key counter; builds the pages the first time, refreshes every
    /// button after that, and requests the home music unless it is already on.
    void OnStart();
    /// Back to the home screen.
    void PressedBackBtn();
    /// Opens the shop on its Character tab, over this screen.
    void PressedCharacterBtn();
    /// Opens the unlock dialog for level number `level`.
    void AskUnlockLevel(int level);
    /// Pays one key for the level the dialog offers; false (and a shake of the key counter)
    /// without a key. A level that is unlocked already costs nothing and is stored once.
    bool UnlockLevel();
    /// Moves the page marker to the dot of the page the last "Update_Page" named.
    void UpdatePage();

    /// Pages of level buttons for `levels` levels: a page for every 15 started, the last one
    /// showing only the levels left.
    static int PageCount(int levels) { return (levels + kLevelsPerPage - 1) / kLevelsPerPage; }
    /// The tutorial step of the stored progress (3: hand on level 1, 1: on level 2, 2: on every
    /// level from 3 on, 0: none).
    static int TutorialStep();
    /// The button of level number `level`, or nullptr.
    LevelUi* Button(int level) const;
    /// Number of level buttons built.
    int buttonCount() const { return static_cast<int>(levelUis.size()); }

protected:
    void Start() override;

private:
    friend void RegisterLevelSelectUI(Registry& registry);

    void Build(int tut);
    void SelectDefaultButton();

    bool isSpawn = false;
    std::vector<ComponentRef<LevelUi>> levelUis;
    Subscription pageSub;
};

}  // namespace jf
