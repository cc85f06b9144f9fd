/*
 * Drives the on-screen controls, the boss bars and the pause key during a level. Button presses
 * are passed on to the player's input, the win panel, the map's troll pipeline or the settings,
 * while two bus events move the health bars. OnStart clears what the previous level left behind;
 * Follow and ArmBreakBlock then set up a boss, and ShowBossUI fills its bars. Update runs each
 * frame to decide whether the touch controls are visible and to handle the keys.
 */
#include "screens/in_game_ui.hpp"

#include <cstddef>

#include "core/character_input.hpp"
#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "core/game_registry.hpp"
#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/tween/value_tweens.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "screens/animated_button.hpp"
#include "screens/setting_ui.hpp"
#include "screens/transition_ui.hpp"
#include "screens/ui_manager.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf {
namespace {

constexpr float kFillSeconds = 0.2f;

// Null without a player or without its controls, which is why the callers test the result before
// each use.
CharacterInput* PlayerInput() {
    PlayerController* player = PlayerController::Instance();
    return player ? player->Controls() : nullptr;
}

void SetActive(ObjectRef& ref, bool active) {
    if (GameObject* go = ref.Get()) go->SetActive(active);
}

// The break block on the object holding the boss fill.
BreakHp* BreakHpOf(Image* hpBoss) {
    // The lookup starts from the fill's parent, so moving the fill to another object in the scene
    // changes which block is found.
    Transform* parent = hpBoss ? hpBoss->transform().parent() : nullptr;
    return parent ? parent->gameObject().GetComponent<BreakHp>() : nullptr;
}

// The collider a break-block boss is hit through: the break block's body in the world, or a
// collider on the object holding the boss fill.
Collider2D* BreakBlockOf(Image* hpBoss) {
    if (BreakHp* block = BreakHpOf(hpBoss)) return &block->BlockCollider();
    Transform* parent = hpBoss ? hpBoss->transform().parent() : nullptr;
    return parent ? parent->gameObject().GetComponent<Collider2D>() : nullptr;
}

}  // namespace

// A missing player counts as not alive, so the buttons that ask this do nothing between players.
bool InGameUI::PlayerAlive() {
    PlayerController* player = PlayerController::Instance();
    return player && !player->dead();
}

void InGameUI::ClickSound() {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->btn_Click, 1.0f);
}

// The handlers ignore the event's argument and read the last value from the bus, so the update
// methods need no parameter.
void InGameUI::Start() {
    EventBus& bus = scene().System<EventBus>();
    hpPlayerSub = bus.Subscribe("Update_Hp_Player", [this](const EventValue&) { UpdateHpPlayer(); });
    hpBossSub = bus.Subscribe("Update_Hp_Boss", [this](const EventValue&) { UpdateHpBoss(); });
}

void InGameUI::OnStart() {
    gameObject().SetActive(true);
    SetActive(openDoorBtn, false);
    SetActive(trollBtn, false);
    // What the enemies of the last level registered goes with that level: a jump-along enemy,
    // a boss, and the break block it armed.
    enemyCanJumpAlong = false;
    enemyController = {};
    // A trigger does not block movement, so the block starts each level passable until
    // ArmBreakBlock makes it solid.
    if (Collider2D* block = BreakBlockOf(hpBoss.Get())) block->isTrigger = true;
    // A move button still held when the last level ended never saw its release.
    if (CharacterInput* in = PlayerInput()) in->CancelMove();
    // Applied here as well as in Update, so the controls are right as soon as the level starts.
    ShowControls();
}

// Places the hit point markers, shows the boss panel, sweeps the bars from empty to full and picks
// the player's portrait. It adds markers without removing old ones; DestroyLineHpBoss is the
// method that clears them.
void InGameUI::ShowBossUI(int hp) {
    if (Image* bar = hpBoss.Get(); bar && prefabLine && hp != 0) {
        ObjectPool& pool = scene().System<ObjectPool>();
        // The markers lie around the middle, with none at either end of the bar. For an hp of 10
        // the indices run from -4 to 4, nine markers between ten parts; for 2 there is one at 0,
        // and for 1 there is none.
        const int first = -hp / 2 + 1, last = hp / 2 - 1;
        for (int i = first; i <= last; ++i) {
            GameObject& line = pool.Spawn(prefabLine, &bar->transform());
            // The scale is set after the spawn, so a marker shows at full size whatever scale it
            // came with.
            line.transform().SetLocalScale({1, 1, 1});
            if (auto* rt = line.GetComponent<RectTransform>())
                rt->SetAnchoredPosition({kBarWidth / static_cast<float>(hp) * static_cast<float>(i), 0.0f});
        }
    }
    SetActive(bossUI, true);
    for (Image* fill : {hpPlayer.Get(), hpBoss.Get(), HpBossPr.Get()}) {
        if (!fill) continue;
        // Each bar starts at 0 so that FillTo has a visible sweep up to 1.
        fill->fillAmount = 0.0f;
        FillTo(*fill, 1.0f);
    }
    if (Image* portrait = avtCharImg.Get()) {
        UserConfig* config = UserConfig::Instance();
        int skin = config ? config->SkinUsing() : 0;
        // A stored skin the game does not have shows the first character.
        if (skin < 0 || static_cast<std::size_t>(skin) >= avtChars.size()) skin = 0;
        // With an empty list `skin` has been set to 0, which is still no valid index, so the
        // portrait keeps its sprite.
        if (!avtChars.empty()) {
            portrait->sprite = avtChars[static_cast<std::size_t>(skin)];
            portrait->SetNativeSize();
        }
    }
}

void InGameUI::HideBossUI() { SetActive(bossUI, false); }

void InGameUI::DestroyLineHpBoss() {
    Image* bar = hpBoss.Get();
    if (!bar) return;
    // The handles are gathered before anything is destroyed, so the loop does not walk a child
    // list that changes under it.
    std::vector<ObjectRef> lines;
    for (Transform* child : bar->transform().children()) lines.push_back(child->gameObject().Self());
    for (ObjectRef& line : lines)
        if (GameObject* go = line.Get()) scene().Destroy(*go);
}

// Moves a bar to `value`, a share from 0 to 1, in 0.2 s. The boss and player bars go through here,
// so a new hit takes over from the running tween.
void InGameUI::FillTo(Image& image, float value) {
    // Two tweens on one image would both write `fillAmount`; the new one starts from wherever the
    // old one stopped.
    scene().System<TweenSystem>().Kill(&image);
    // The image may be destroyed while the tween runs: the getter then gives 0 and the setter does
    // nothing.
    Ref<Image> ref = image.SelfRef(&image);
    DOFillAmount(
        image, [ref] { return ref ? ref->fillAmount : 0.0f; },
        [ref](float v) {
            if (Image* i = ref.Get()) i->fillAmount = v;
        },
        value, kFillSeconds)
        .SetEase(Ease::Linear);
}

void InGameUI::UpdateHpPlayer() {
    float v = scene().System<EventBus>().LastFloat("Update_Hp_Player");
    // A bar that is not on screen starts no tween; ShowBossUI sets it to full when the panel
    // opens.
    if (Image* fill = hpPlayer.Get(); fill && fill->isActiveAndEnabled()) FillTo(*fill, v);
}

// An ordinary boss moves the main bar alone. A boss with `isBreakHp` also moves the second bar,
// loses a marker for each event, and frees its block once the value is 0 or less.
void InGameUI::UpdateHpBoss() {
    float v = scene().System<EventBus>().LastFloat("Update_Hp_Boss");
    Image* bar = hpBoss.Get();
    if (bar && bar->isActiveAndEnabled()) FillTo(*bar, v);
    EnemyController* enemy = enemyController.Get();
    if (!enemy || !enemy->isBreakHp) return;
    if (Image* second = HpBossPr.Get()) FillTo(*second, v);
    // The last child is taken as a marker, so other objects placed under the fill would be removed
    // in the same way.
    if (bar && !bar->transform().children().empty())
        scene().Destroy(bar->transform().children().back()->gameObject());
    // The block stops being solid when the boss has no hit point left, not when the markers run
    // out: an odd maximum has one marker fewer than the hits it takes.
    if (v <= 0.0f)
        if (Collider2D* block = BreakBlockOf(bar)) block->isTrigger = true;
}

void InGameUI::PressedMoveLeftBtn() {
    if (CharacterInput* in = PlayerInput()) in->MoveLeft();
    ClickSound();
}

void InGameUI::PressedMoveRightBtn() {
    if (CharacterInput* in = PlayerInput()) in->MoveRight();
    ClickSound();
}

void InGameUI::PressedCancelMove() {
    if (CharacterInput* in = PlayerInput()) in->CancelMove();
}

// The player's jump is asked for first; the followed enemy then jumps on the same press, provided
// `enemyCanJumpAlong` is set and it has a CharacterMovement.
void InGameUI::PressedJump() {
    if (CharacterInput* in = PlayerInput()) in->Jump();
    ClickSound();
    if (!enemyCanJumpAlong) return;
    if (EnemyController* enemy = enemyController.Get())
        if (auto* m = enemy->gameObject().GetComponent<CharacterMovement>()) m->Jump(0.0f, false, eDirection::Up, true);
}

void InGameUI::PressedCancelJump() {
    if (CharacterInput* in = PlayerInput()) in->CancelJump();
}

void InGameUI::PressedOpenDoorBtn() {
    // A dead player cannot walk through the door any more.
    if (!PlayerAlive()) return;
    ClickSound();
    if (PlayerController* player = PlayerController::Instance()) player->ShowWinPanel();
    SetActive(openDoorBtn, false);
}

void InGameUI::PressedTrollBtn() {
    if (!PlayerAlive()) return;
    ClickSound();
    // Hidden before the pipeline runs, so one showing of the button gives one press, and a button
    // shown again by the pipeline stays visible.
    SetActive(trollBtn, false);
    MapManager* maps = MapManager::Instance();
    MapController* map = maps ? maps->currentMap.Get() : nullptr;
    if (ITrollButtonPipe* pipe = map ? map->pipelineTroll.Get() : nullptr) pipe->ClickTrollBtn();
}

void InGameUI::ShowOpenDoorBtn(bool shown) { SetActive(openDoorBtn, shown); }

void InGameUI::ShowTrollBtn(bool shown) { SetActive(trollBtn, shown); }

void InGameUI::PressedSettingBtn() {
    // Alive is enough: a player thrown by a spring or a pushing block has no control but must
    // still be able to restart or leave. A won level is left through the win screen: settings
    // over it would restart or leave the level under it.
    PlayerController* player = PlayerController::Instance();
    if (!PlayerAlive() || (player && player->won())) return;
    if (UIManager* ui = UIManager::Instance())
        if (SettingUI* settings = ui->settingUI.Get()) settings->OnStart(false);
}

// A missing group counts as not shown.
bool InGameUI::controlsShown() const {
    const GameObject* group = controls.Get();
    return group && group->activeSelf();
}

// The stored wish to hide the controls counts just when there is no touch screen and no touch has
// been seen. With the wish set on a mouse-driven machine they are hidden; the first finger press
// brings them back.
void InGameUI::ShowControls() {
    GameObject* group = controls.Get();
    if (!group) return;
    const Input& input = scene().System<Input>();
    UserConfig* config = UserConfig::Instance();
    const bool hidden = config && config->HideTouchControls() != 0;
    const bool show = input.touchScreen || touched || !hidden;
    // Called every frame, so the group is switched only when its state differs.
    if (group->activeSelf() != show) group->SetActive(show);
}

void InGameUI::Update() {
    Input& input = scene().System<Input>();
    // Once set, `touched` is not cleared here, so controls that a finger brought up stay up after
    // it lifts.
    if (!touched) {
        if (input.touchCount() > 0) touched = true;
        for (const InputEvent& e : input.framePointerEvents())
            if (!IsMousePointer(e.pointerId)) touched = true;
    }
    // Flips the stored value between 0 and 1. It comes before ShowControls so that the change
    // shows in the same frame.
    if (input.GetKeyDown(Key::H))
        if (UserConfig* config = UserConfig::Instance()) config->SetHideTouchControls(config->HideTouchControls() != 0 ? 0 : 1);
    ShowControls();
    // Under a fade the key changes no screen, as no press does.
    const TransitionUI* fade = TransitionUI::Current();
    if ((input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::GamepadStart)) && !(fade && fade->fading())) {
        UIManager* ui = UIManager::Instance();
        // Open settings take the key first, and the return keeps the same press from opening them
        // again.
        if (SettingUI* settings = ui ? ui->settingUI.Get() : nullptr; settings && settings->isOpen()) {
            settings->CloseByKey();
            return;
        }
        // Going through the button gives the key the same sound and listeners as a press. If the
        // button is missing or switched off, PressedSettingBtn is called directly, and its own
        // checks on the player still apply.
        AnimatedButton* button = settingBtn.Get();
        if (button && button->isActiveAndEnabled()) button->OnClickAction();
        else PressedSettingBtn();
    }
}

Collider2D* InGameUI::BreakBlock() { return BreakBlockOf(hpBoss.Get()); }

// The opposite of the reset in OnStart: the block turns solid and stays so until the boss's value
// reaches 0 or the next level starts. Without a BreakHp, the collider on the fill's parent is
// still switched.
void InGameUI::ArmBreakBlock() {
    if (BreakHp* block = BreakHpOf(hpBoss.Get())) block->isBreak = true;
    if (Collider2D* block = BreakBlockOf(hpBoss.Get())) block->isTrigger = false;
}

// Null lets go of the current enemy; UpdateHpBoss and PressedJump then skip their enemy part.
void InGameUI::Follow(EnemyController* enemy) {
    enemyController = enemy ? enemy->SelfRef(enemy) : ComponentRef<EnemyController>{};
}

void RegisterInGameUI(Registry& r) {
    r.Component<InGameUI>("InGameUI")
        .Field("openDoorBtn", &InGameUI::openDoorBtn)
        .Field("trollBtn", &InGameUI::trollBtn)
        .Field("bossUI", &InGameUI::bossUI)
        .Field("avtCharImg", &InGameUI::avtCharImg)
        .Field("avtChars", &InGameUI::avtChars)
        .Field("hpPlayer", &InGameUI::hpPlayer)
        .Field("hpBoss", &InGameUI::hpBoss)
        .Field("HpBossPr", &InGameUI::HpBossPr)
        .Field("prefabLine", &InGameUI::prefabLine)
        .Field("controls", &InGameUI::controls)
        .Field("settingBtn", &InGameUI::settingBtn)
        .Method("PressedMoveLeftBtn", &InGameUI::PressedMoveLeftBtn)
        .Method("PressedMoveRightBtn", &InGameUI::PressedMoveRightBtn)
        .Method("PressedCancelMove", &InGameUI::PressedCancelMove)
        .Method("PressedJump", &InGameUI::PressedJump)
        .Method("PressedCancelJump", &InGameUI::PressedCancelJump)
        .Method("PressedOpenDoorBtn", &InGameUI::PressedOpenDoorBtn)
        .Method("PressedTrollBtn", &InGameUI::PressedTrollBtn)
        .Method("PressedSettingBtn", &InGameUI::PressedSettingBtn);
}

}  // namespace jf
