/*
 * Builds the paged strip of level buttons on the first OnStart and on later ones only refreshes
 * the buttons already there. Each button takes its look from the stored progress, and one of them
 * is then selected for Enter. A page event moves the marker along the dots. Unlocking runs in two
 * steps that share levelUnlock: AskUnlockLevel stores the offered number and shows the dialog,
 * then UnlockLevel spends the key and refreshes that button. Level numbers count from 1 here,
 * while pages and the button list count from 0.
 */
#include "screens/level_select_ui.hpp"

#include <algorithm>
#include <string>

#include "core/map_manager.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/user_config.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/ui_system.hpp"
#include "screens/home_ui.hpp"
#include "screens/level_ui.hpp"
#include "screens/scroll_center_on_child.hpp"
#include "screens/shop_ui.hpp"
#include "services/economy_ui.hpp"

namespace jf {
namespace {

constexpr float kPopupSeconds = 0.2f;
// The child of this screen's object that holds the page marker once the page has changed.
constexpr int kMarkerLayerChild = 5;

bool Holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// Every way back to the level selection brings the home music, unless it is already on.
void RequestHomeMusic() {
    SoundAndAudioManager* sound = SoundAndAudioManager::Instance();
    if (!sound) return;
    IAudioSource* music = sound->bgSource.Get();
    // The music counts as on when the source holds the home clip; a missing source or another clip
    // leads to a new request.
    if (music && music->GetClip() == sound->homeBG) return;
    sound->PlayBGAudioSource(sound->homeBG, true);
}

}  // namespace

void LevelSelectUI::Start() {
    // The callback ignores the event's value, because UpdatePage reads the last page index from
    // the bus itself.
    pageSub = scene().System<EventBus>().Subscribe(kUpdatePageEvent, [this](const EventValue&) { UpdatePage(); });
}

// The steps do not come in numeric order: 3 before the first win, 1 with one win and one unlocked
// level, 2 with two wins and levels 2 and one other unlocked. One win with two unlocked levels
// gives 0, so the hand on level 2 goes once that level is unlocked.
int LevelSelectUI::TutorialStep() {
    UserConfig* config = UserConfig::Instance();
    if (!config) return 0;
    const auto& wins = config->levelWin;
    const auto& unlocks = config->levelUnlock;
    if (wins.empty()) return 3;
    if (wins.size() == 1 && unlocks.size() == 1) return 1;
    if (wins.size() == 2 && unlocks.size() == 2 && Holds(unlocks, 2)) return 2;
    return 0;
}

// Turns a level number into an index, so level 1 is entry 0. The result is null outside the built
// range and also when the entry's reference is empty.
LevelUi* LevelSelectUI::Button(int level) const {
    if (level < 1 || level > buttonCount()) return nullptr;
    return levelUis[static_cast<std::size_t>(level - 1)].Get();
}

void LevelSelectUI::OnStart() {
    if (EconomyUI* keys = EconomyUI::Current()) keys->OnStartSelectMap();
    gameObject().SetActive(true);
    RequestHomeMusic();
    int tut = TutorialStep();
    if (isSpawn) {
        for (std::size_t i = 0; i < levelUis.size(); ++i)
            if (LevelUi* button = levelUis[i].Get()) button->OnStart(static_cast<int>(i) + 1, tut);
    } else {
        isSpawn = true;
        Build(tut);
    }
    // Must follow the build or refresh, because Control() picks its target by the locked look that
    // each button's OnStart has just set.
    SelectDefaultButton();
}

void LevelSelectUI::Build(int tut) {
    MapManager* maps = MapManager::Instance();
    int levels = maps ? maps->levelCount() : 0;
    int pages = PageCount(levels);
    ObjectPool& pool = scene().System<ObjectPool>();
    // Runs one step past the last level page, so that the coming-soon page gets a dot too. With 32
    // levels, PageCount gives (32 + 14) / 15 = 3: pages 0 to 2 hold buttons and dot 3 belongs to
    // the coming-soon page.
    for (int p = 0; p <= pages; ++p) {
        if (prefabPageUI) {
            GameObject& dot = pool.Spawn(prefabPageUI, pageParent.Get());
            dot.name = "Dot" + std::to_string(p);
            dot.transform().SetLocalScale({1, 1, 1});
            if (p == 0)
                if (Transform* marker = pageSelected.Get()) {
                    marker->SetParent(&dot.transform(), false);
                    marker->SetLocalPosition({0, 0, 0});
                }
        }
        if (p == pages) {
            if (prefabLevelComingsoon) {
                GameObject& soon = pool.Spawn(prefabLevelComingsoon, containerParent.Get());
                soon.name = "ComingSoon";
                soon.transform().SetLocalScale({1, 1, 1});
            }
            break;
        }
        if (!prefabLevelContainer || !prefabLevelUI) continue;
        GameObject& page = pool.Spawn(prefabLevelContainer, containerParent.Get());
        page.name = "Page" + std::to_string(p);
        page.transform().SetLocalScale({1, 1, 1});
        for (int k = 1; k <= kLevelsPerPage; ++k) {
            // On page 2, k = 1 gives level 31 and k = 15 gives level 45; with 32 levels the slots
            // for 33 to 45 are hidden and get no entry in levelUis.
            int level = kLevelsPerPage * p + k;
            GameObject& slot = pool.Spawn(prefabLevelUI, &page.transform());
            slot.name = "Level" + std::to_string(level);
            slot.transform().SetLocalScale({1, 1, 1});
            // The last page keeps its free slots, hidden, so its buttons stand where a full
            // page has them.
            if (level > levels) {
                slot.SetActive(false);
                continue;
            }
            LevelUi* button = slot.GetComponent<LevelUi>();
            // A slot without a LevelUi still adds an empty reference, otherwise every later level
            // would sit at the wrong index for Button().
            levelUis.push_back(button ? button->SelfRef(button) : ComponentRef<LevelUi>{});
            if (button) button->OnStart(level, tut);
        }
    }
}

void LevelSelectUI::SelectDefaultButton() {
    // Enter plays the level last started when its page is in view, else the first level shown.
    UserConfig* config = UserConfig::Instance();
    auto* scroll = gameObject().GetComponentInChildren<ScrollCenterOnChild>();
    int page = scroll ? scroll->page() : 0;
    int level = config ? config->Level() : 1;
    // Level 17 is on page (17 - 1) / 15 = 1. If page 2 is in view instead, the choice becomes 2 *
    // 15 + 1 = 31.
    if ((level - 1) / kLevelsPerPage != page) level = page * kLevelsPerPage + 1;
    UiSystem& ui = scene().System<UiSystem>();
    // The pages' grids place new buttons when the UI lays out: do it now, so that Enter in the
    // very next frame finds the button where it is drawn.
    ui.Layout();
    // On the coming-soon page the computed number lies past the last button, so Button() returns
    // null and level 1 is selected.
    if (LevelUi* button = Button(level)) ui.Select(&button->Control());
    else if (LevelUi* first = Button(1)) ui.Select(&first->Control());
}

void LevelSelectUI::PressedBackBtn() {
    gameObject().SetActive(false);
    if (EconomyUI* keys = EconomyUI::Current()) keys->gameObject().SetActive(false);
    if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(true);
}

void LevelSelectUI::PressedCharacterBtn() { OpenShop(eTypeShop::Character); }

void LevelSelectUI::AskUnlockLevel(int level) {
    if (GameObject* dialog = ask.Get()) dialog->SetActive(true);
    if (Transform* popup = askPopup.Get()) {
        // A closing tween still running would switch the reopened dialog off.
        DOKill(*popup);
        // Starting from zero makes the panel grow at every opening; OutBack carries it slightly
        // past full size before it settles.
        popup->SetLocalScale({0, 0, 0});
        DOScale(*popup, Vec3{1, 1, 1}, kPopupSeconds).SetEase(Ease::OutBack);
    }
    // UnlockLevel acts on this number, so it has to be set before the dialog is confirmed.
    levelUnlock = level;
}

// Returns true for a level that was unlocked already, and false without a config or a key, in
// which case no level is unlocked.
bool LevelSelectUI::UnlockLevel() {
    UserConfig* config = UserConfig::Instance();
    if (!config) return false;
    EconomyUI* keys = EconomyUI::Current();
    // A level unlocked already (from another road into it) costs nothing more.
    bool already = Holds(config->levelUnlock, levelUnlock);
    if (!already) {
        if (config->Key() <= 0) {
            if (keys) keys->NoticeNotEnoughKey();
            return false;
        }
        // Only one of the two branches runs: the key goes through the counter when there is one,
        // else straight off the stored count.
        if (keys) keys->AddKey(-1, false);
        else config->SetKey(config->Key() - 1);
        config->UnlockLevel(levelUnlock);
    }
    // Comes after the unlock is stored, since the button reads levelUnlock to choose its look.
    // Step 0 hides its hand.
    if (LevelUi* button = Button(levelUnlock)) button->OnStart(levelUnlock, 0);
    // The tutorial steps occur only with two wins or fewer. Step 2 puts a hand on many buttons at
    // once, so all of them are cleared and not just the one unlocked.
    if (config->levelWin.size() <= 2)
        for (auto& ref : levelUis)
            if (LevelUi* button = ref.Get())
                if (GameObject* hand = button->handObj.Get()) hand->SetActive(false);
    return true;
}

void LevelSelectUI::UpdatePage() {
    int i = scene().System<EventBus>().LastInt(kUpdatePageEvent);
    Transform* marker = pageSelected.Get();
    Transform* dots = pageParent.Get();
    if (!marker || !dots) return;
    const auto& own = transform().children();
    // Build made the marker a child of the first dot; here it moves to a layer of this screen, so
    // below it takes the dot's position() instead of a local zero.
    if (kMarkerLayerChild < static_cast<int>(own.size())) marker->SetParent(own[kMarkerLayerChild], true);
    // The dots include the one for the coming-soon page. An index outside them leaves the marker
    // where it is.
    if (i >= 0 && i < static_cast<int>(dots->children().size()))
        marker->SetPosition(dots->children()[static_cast<std::size_t>(i)]->position());
}

// AskUnlockLevel, UnlockLevel and UpdatePage are not registered by name; LevelUi calls the first
// directly and the page event runs the last.
void RegisterLevelSelectUI(Registry& r) {
    r.Component<LevelContainerUI>("LevelContainerUI");
    r.Component<LevelSelectUI>("LevelSelectUI")
        .Required("prefabLevelContainer", &LevelSelectUI::prefabLevelContainer)
        .Required("prefabLevelComingsoon", &LevelSelectUI::prefabLevelComingsoon)
        .Required("prefabLevelUI", &LevelSelectUI::prefabLevelUI)
        .Required("prefabPageUI", &LevelSelectUI::prefabPageUI)
        .Required("containerParent", &LevelSelectUI::containerParent)
        .Required("pageParent", &LevelSelectUI::pageParent)
        .Required("pageSelected", &LevelSelectUI::pageSelected)
        .Required("ask", &LevelSelectUI::ask)
        .Required("askPopup", &LevelSelectUI::askPopup)
        .Method("OnStart", &LevelSelectUI::OnStart)
        .Method("PressedBackBtn", &LevelSelectUI::PressedBackBtn)
        .Method("PressedCharacterBtn", &LevelSelectUI::PressedCharacterBtn);
}

}  // namespace jf
