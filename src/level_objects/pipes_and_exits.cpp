// The pipes, teleports, switches and exits.

#include "level_objects/pipes_and_exits.hpp"

#include "core/character_view.hpp"
#include "core/hud_link.hpp"
#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/tween/transform_tweens.hpp"

namespace jf {

namespace {

using S = SoundAndAudioManager;

// The clip is given as a pointer to a member, so a caller can name it without holding the manager.
// The clip is read only once an instance is known to exist; without one the call is silent.
void PlaySound(AudioClipRef S::*clip) {
    if (S* sound = S::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

// May be nullptr, so each caller tests the result before using it.
PlayerController* Player() { return PlayerController::Instance(); }

void ShowOpenDoorBtn(bool shown) {
    if (HudLink* hud = HudLink::Find()) hud->ShowOpenDoorBtn(shown);
}

void ShowTrollBtn(bool shown) {
    if (HudLink* hud = HudLink::Find()) hud->ShowTrollBtn(shown);
}

// Accepts nullptr and objects without a collider, which lets PipelineFake pass its references
// unchecked. Only the one collider that GetComponent returns is switched off.
void SwitchColliderOff(GameObject* go) {
    if (Collider2D* c = go ? go->GetComponent<Collider2D>() : nullptr) c->SetEnabled(false);
}

// Flips a switch over: upside down from upright, upright from anything else.
void FlipOver(Transform& t) { t.SetLocalScale(t.localScale().y == 1.0f ? Vec3{1, -1, 1} : Vec3{1, 1, 1}); }

}  // namespace

// --- Pipes ----------------------------------------------------------------------------------

void Pipeline::Activation() {
    // An ordinary pipe stops here, and PlayerLeft makes the same test, so it never touches the
    // button.
    if (!isGoal) return;
    MapManager* maps = MapManager::Instance();
    MapController* map = maps ? maps->currentMap.Get() : nullptr;
    const int coins = map ? map->coinMustCollected : 0;
    // A missing manager or map counts as a requirement of 0 coins, so the button is shown in that
    // case too.
    if (coins <= 0) {
        ShowOpenDoorBtn(true);
        return;
    }
    PlayerController* player = Player();
    // With 5 coins required, a player holding 4 gets no reaction at all, and one holding 5 wins at
    // once without the button.
    if (player && player->coinCollected >= coins) player->ShowWinPanel();
}

void Pipeline::PlayerLeft() {
    if (isGoal) ShowOpenDoorBtn(false);
}

void PipelineFake::Activation() {
    GameObject* top = head.Get();
    GameObject* pipe = body.Get();
    SwitchColliderOff(top);
    SwitchColliderOff(pipe);
    SpriteRenderer* picture = pipe ? pipe->GetComponent<SpriteRenderer>() : nullptr;
    // The colliders are already off by now, so a body without a picture still lets the player
    // through; only the visual change is skipped.
    if (!picture) return;
    if (isHideBody) picture->color = Color{1, 1, 1, 0.2f};
    else picture->sortingOrder = kInFrontOfCharacters;
}

// Gives nullptr when the pipe has fewer than two ancestors. FlyUp and OnDie then leave out the
// flight and the removal, but the player still dies.
GameObject* PipelineTroll::Assembly() const {
    Transform* parent = transform().parent();
    Transform* grandparent = parent ? parent->parent() : nullptr;
    return grandparent ? &grandparent->gameObject() : nullptr;
}

void PipelineTroll::Activation() {
    // Reached both by landing and, through ClickTrollBtn, by the button. Showing the button takes
    // precedence over the punch, so a boxing pipe with isShowBtn does not punch on landing.
    if (isShowBtn) ShowTrollBtn(true);
    else if (eFeaturePipelineTroll == jf::eFeaturePipelineTroll::boxing) Punch();
    // Landing on a flying pipe ends here, because clickBtn is still false until the button is
    // pressed.
    if (!clickBtn || eFeaturePipelineTroll != jf::eFeaturePipelineTroll::flyUp) return;
    // Every press after the first finds the player gone already and the flight under way.
    if (IsInvoking("OnDie")) return;
    // The player is in the pipe now: nothing is left for the button to act on.
    ShowTrollBtn(false);
    PlaySound(&S::springActived);
    if (PlayerController* player = Player()) player->gameObject().SetActive(false);
    // The flight starts 2.0 seconds after the press and OnDie follows at 2.5, so only 0.5 seconds
    // of it are seen. With a duration of 1 the assembly is removed halfway through its time. The
    // name "OnDie" must match the one given to IsInvoking above, or repeated presses would no
    // longer be caught.
    Invoke("FlyUp", 2.0f, [this] { FlyUp(); });
    Invoke("OnDie", 2.5f, [this] { OnDie(); });
}

void PipelineTroll::Troll() { Punch(); }

void PipelineTroll::Punch() {
    PlaySound(&S::springActived);
    // The glove is hidden at rest, so it is activated before its animation is started. A missing
    // glove costs only the picture: the player dies either way.
    if (SkeletonAnimation* glove = skeletonAnimation.Get()) {
        glove->gameObject().SetActive(true);
        if (AnimationState* state = glove->state()) state->SetAnimation(0, "action", false);
    }
    if (PlayerController* player = Player()) player->OnDie();
}

void PipelineTroll::FlyUp() {
    if (GameObject* assembly = Assembly()) DOMoveY(assembly->transform(), targetY, duration);
}

void PipelineTroll::OnDie() {
    if (PlayerController* player = Player()) player->OnDie();
    // Destroying comes last because this pipe sits inside the assembly and goes with it.
    if (GameObject* assembly = Assembly()) scene().Destroy(*assembly);
}

void PipelineTroll::PlayerLeft() {
    if (isShowBtn) ShowTrollBtn(false);
}

void PipelineTroll::ClickTrollBtn() {
    // Must be set before Activation, which tests it to tell a press from a landing.
    clickBtn = true;
    Activation();
}

// --- Teleports and switches -----------------------------------------------------------------

void Teleport::Activation() { StartRoutine(Teleporting()); }

// Runs over one second: the player vanishes at 0, is moved at 0.5 together with the exit effect,
// and reappears at 1.0. The player is looked up again after each wait, since the instance may have
// changed or gone in the meantime.
Routine Teleport::Teleporting() {
    if (GameObject* in = effectIn.Get()) in->SetActive(true);
    if (PlayerController* player = Player()) player->Vanish();
    PlaySound(&S::teleportActive);
    co_await wait(0.5f);
    PlayerController* player = Player();
    // It is the character view that is moved, not the controller's own object. Without an exit the
    // player reappears where he vanished.
    if (player && teleOut)
        if (CharacterView* view = player->View()) view->transform().SetPosition(teleOut->position());
    if (GameObject* out = effectOut.Get()) out->SetActive(true);
    co_await wait(0.5f);
    if (PlayerController* p = Player()) p->Reappear();
}

void SwitchTeleport::Activation() {
    // The base reaction and the sound come before the test below, so they happen on later bumps
    // too.
    HeadActivation::Activation();
    PlaySound(&S::blockSwitch);
    auto* box = gameObject().GetComponent<BoxCollider2D>();
    // The switch works once: its box turns solid on the first bump.
    if (!box || !box->isTrigger) return;
    // Has to come before Switch, which reads this object's x scale. FlipOver always leaves x at 1,
    // so a bump always gives the target an x scale of -1.
    FlipOver(transform());
    Switch(TargetX, TargetY);
    box->isTrigger = false;
}

void SwitchTeleport::Switch(float x, float y) {
    GameObject* target = objTarget.Get();
    if (!target) return;
    target->transform().SetPosition({x, y, 0.0f});
    // With this switch's x scale at 1 and the default scaleY, the target gets (-1, -1, 0). Its
    // former scale is replaced, not multiplied.
    target->transform().SetLocalScale({transform().localScale().x == 1.0f ? -1.0f : 1.0f, scaleY, 0.0f});
}

void SwitchControl::BodyActivation() {
    PlaySound(&S::blockSwitch);
    FlipOver(transform());
    if (PlayerController* player = Player()) player->SwitchControl();
}

// --- Keys, signs and scenery ----------------------------------------------------------------

void LevelKey::Activation() {
    ObjectPool& pool = scene().System<ObjectPool>();
    // Taken already: a second collider of the player entering in the same step takes nothing.
    if (gameObject().destroyPending() || pool.IsWaiting(gameObject())) return;
    PlaySound(&S::getItem);
    if (GameObject* barrier = objInteract.Get()) pool.Recycle(*barrier);
    pool.Recycle(gameObject());
}

void Signpost::Activation() {
    if (transform().childCount() > 0) transform().GetChild(0).gameObject().SetActive(true);
}

void MapError::Activation() {
    if (isActivation) return;
    // Set before anything moves, so a second entry cannot restart the two drops. Each part is
    // optional and is skipped on its own when unset.
    isActivation = true;
    if (GameObject* hidden = notice.Get()) hidden->SetActive(false);
    if (Transform* screen = mapError.Get()) DOMoveY(*screen, kMapErrorY, 0.5f).SetEase(Ease::InSine);
    if (Transform* backdrop = bg.Get()) DOMoveY(*backdrop, kBgY, 0.5f).SetEase(Ease::InSine);
}

void MapHidden::Activation() {
    MapManager* maps = MapManager::Instance();
    CameraConfiner* confiner = maps ? maps->camConfiner.Get() : nullptr;
    PolygonCollider2D* area = boxMapNew.Get();
    // With no confiner or no new area, the camera keeps the area it has.
    if (!confiner || !area) return;
    // As the level's own bounds are given: the outline in the area's space, so it moves with it.
    std::vector<Vec2> points;
    // The collider's offset is added to each point: (1, 2) with an offset of (3, 0) becomes (4,
    // 2).
    for (Vec2 p : area->points) points.push_back(p + area->offset);
    confiner->SetBoundingShape(std::move(points), area->gameObject().Self());
}

}  // namespace jf
