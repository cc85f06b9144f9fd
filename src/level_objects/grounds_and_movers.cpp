// The grounds, the bars, the conveyors, the springs, the pushing block and the canvas scaling,
// and what the whole family shares.

#include "level_objects/grounds_and_movers.hpp"

#include <cmath>

#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/player_controller.hpp"
#include "level_objects/mover_actions.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/ui/canvas.hpp"

namespace jf {

namespace movers {

// Takes a pointer to member, so callers can name a clip without holding the manager; with no
// manager there is simply no sound.
void PlaySound(AudioClipRef SoundAndAudioManager::*clip) {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

void Recycle(GameObject& go) { go.scene().System<ObjectPool>().Recycle(go); }

}  // namespace movers

using movers::PlaySound;
using S = SoundAndAudioManager;

// --- Grounds -------------------------------------------------------------------------------

void GroundFake::Activation() {
    PlaySound(&S::enemyGetHit);
    gameObject().SetActive(false);
}

void GroundFall::Activation() {
    PlaySound(&S::fall);
    // Every landing restarts the drop from where the ground is; the earliest destroy wins.
    DOKill(transform());
    DOMoveY(transform(), targetY, duration);
    // TimeDestroy counts from the landing, not from the end of the drop: with 2 and a duration of
    // 1, the ground stays at targetY for one second before it goes.
    scene().Destroy(gameObject(), TimeDestroy);
}

void GroundHidden::Activation() {
    // The ground stays faintly visible at a fifth of its opacity, while its first collider, now a
    // trigger, no longer carries anyone.
    if (SpriteRenderer* sprite = spriteRenderer.Get()) sprite->color = Color{1, 1, 1, 0.2f};
    if (Collider2D* first = gameObject().GetComponent<Collider2D>()) first->isTrigger = true;
}

void GroundCantJump::Activation() { movers::Recycle(gameObject()); }

// --- Bars ----------------------------------------------------------------------------------

Tween BarMove::Path(const std::vector<Vec3>& points, float seconds) {
    // Linear is needed twice: the path type gives straight lines between the points, the ease an
    // even speed from start to end.
    return DOPath(transform(), points, seconds, PathType::Linear).SetEase(Ease::Linear);
}

void BarMove::Start() {
    if (eTypeBar != jf::eTypeBar::MoveOnStart) return;
    Tween move = Path(path, duration);
    // Yoyo runs the path backwards on every second pass, so the bar does not jump from its last
    // point to its first.
    if (isLoop) move.SetLoops(-1, LoopType::Yoyo);
}

void BarMove::Activation() {
    PlayerController* player = PlayerController::Instance();
    // As a child of the bar the player is carried along with it. With useAreaTroll on, activation
    // leaves the player's parent alone.
    if (!useAreaTroll && player) player->transform().SetParent(&transform(), true);
    // A bar paused before its first landing (a moving bar bumped from the side) goes on at
    // this landing already, not only at the next one.
    DOPlay(transform());
    if (isActivation) return;
    // Set whatever the bar's type, so the move below can start only once; later landings just take
    // the player aboard and resume a paused bar.
    isActivation = true;
    if (eTypeBar != jf::eTypeBar::MoveOnCollision) return;
    Tween move = Path(path, duration);
    if (isLoop) {
        move.SetLoops(-1, LoopType::Yoyo);
        return;
    }
    // A bar that does not loop makes one trip: `path`, then after `delay` also `path2`, then two
    // seconds at rest before it returns to the pool. With no path2 the two seconds follow the
    // first path directly.
    move.OnComplete([this] {
        if (path2.empty()) {
            Invoke("RecycleGO", 2.0f, [this] { RecycleGO(); });
            return;
        }
        Path(path2, duration2).SetDelay(delay).OnComplete([this] {
            Invoke("RecycleGO", 2.0f, [this] { RecycleGO(); });
        });
    });
}

// Keeps the tween where it stands; the DOPlay in Activation continues it from there.
void BarMove::Pause() { DOPause(transform()); }

void BarMove::RecycleGO() { movers::Recycle(gameObject()); }

void SwingBar::Start() {
    // Each loop adds a further -90 degrees in 0.75 seconds at an even speed, so a full turn takes
    // 3 seconds and never swings back.
    DORotate(transform(), -90.0f, 0.75f, RotateMode::Fast).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
}

void SwingBar::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

// --- Conveyors -----------------------------------------------------------------------------

void Conveyor::Push(const Collision2D& collision) {
    CharacterMovement* movement = collision.gameObject ? collision.gameObject->GetComponent<CharacterMovement>() : nullptr;
    if (!movement) return;
    // Assigned, not added: repeated stay contacts do not build up speed, and of two belts touched
    // at once the last to report wins.
    movement->moveHorizontalAdd = speed;
    // Stay contacts repeat for as long as the rider stands here, so the list is searched first to
    // hold each rider once.
    for (const auto& rider : riders)
        if (rider.Get() == movement) return;
    riders.push_back(movement->SelfRef(movement));
}

void Conveyor::OnCollisionEnter2D(const Collision2D& collision) { Push(collision); }

void Conveyor::OnCollisionStay2D(const Collision2D& collision) { Push(collision); }

void Conveyor::OnCollisionExit2D(const Collision2D& collision) {
    CharacterMovement* movement = collision.gameObject ? collision.gameObject->GetComponent<CharacterMovement>() : nullptr;
    if (!movement) return;
    movement->moveHorizontalAdd = 0.0f;
    // Also drops references to riders that no longer exist, so the list does not fill up with
    // them.
    std::erase_if(riders, [movement](const auto& r) { return !r || r.Get() == movement; });
}

// Takes the added speed back from whoever is still on the belt, without waiting for an exit
// contact.
void Conveyor::OnDisable() {
    for (const auto& rider : riders)
        if (CharacterMovement* movement = rider.Get()) movement->moveHorizontalAdd = 0.0f;
    riders.clear();
}

void Conveyor::Start() {
    // The belt's art runs to the right.
    if (speed >= 0.0f) return;
    if (SkeletonAnimation* belt = skeletonAnimation.Get())
        if (Skeleton* skeleton = belt->skeleton()) skeleton->flipX = true;
}

void Conveyor::Switch() {
    // Riders are not touched here: their next stay contact brings them the new speed through Push.
    // The flip is toggled along with the sign, so the art keeps the direction chosen in Start.
    speed = -speed;
    if (SkeletonAnimation* belt = skeletonAnimation.Get())
        if (Skeleton* skeleton = belt->skeleton()) skeleton->flipX = !skeleton->flipX;
}

void SwitchConveyor::BodyActivation() {
    PlaySound(&S::blockSwitch);
    if (Conveyor* belt = conveyor.Get()) belt->Switch();
    Transform& t = transform();
    // The switch turns upside down at each use. A height scale of exactly 1 becomes -1; anything
    // else returns to 1.
    t.SetLocalScale(t.localScale().y == 1.0f ? Vec3{1, -1, 1} : Vec3{1, 1, 1});
}

// --- Throwing the player -------------------------------------------------------------------

namespace {

// The angle in [0, 360), as rotations are compared.
float NormalisedAngle(float degrees) {
    // fmod keeps the sign, so -270 stays -270 and the next line lifts it to 90; 450 comes out as
    // 90 at once.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a;
}

}  // namespace

// The coil, the plate and the sound respond even when there is no player to throw. How the player
// is thrown depends on isRight, isForce and isJump, in that order, and without them on the
// spring's own rotation.
void Spring::Activation() {
    GameObject* coil = mid.Get();
    GameObject* plate = top.Get();
    if (coil) DOScaleY(coil->transform(), 0.5f, 0.1f);
    if (plate) DOLocalMoveY(plate->transform(), 1.0f, 0.1f);
    PlaySound(&S::springActived);
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    CharacterMovement* movement = player->Movement();
    // The first branch that matches throws the player; the others are not looked at.
    if (isRight) {
        DOJump(player->transform(), endValue, jumpPower, 1, 1.0f);
    } else if (isForce) {
        if (!movement) return;
        // The throw is made of two calls, one for each direction, with its own speed for each.
        movement->Jump(speedUp, true, eDirection::Up, false);
        movement->Jump(speedRight, true, eDirection::Right, false);
    } else if (isJump) {
        if (movement) movement->JumpPunji(speedUp, false, eDirection::Up, true);
        // Told while the stretch still runs: these end last, so the spring rests at them.
        if (coil) DOScaleY(coil->transform(), 0.2f, 0.1f);
        if (plate) DOLocalMoveY(plate->transform(), 0.65f, 0.1f);
    } else if (movement) {
        // An upright spring throws up, one turned by 90 degrees throws left. The comparison is
        // exact, so at 45 the spring moves and sounds but throws nobody.
        const float angle = NormalisedAngle(transform().rotation());
        if (angle == 0.0f) movement->Jump(2.0f, true, eDirection::Up, false);
        else if (angle == 90.0f) movement->Jump(3.0f, true, eDirection::Left, false);
    }
}

void BoxForce::Push() {
    PlayerController* player = PlayerController::Instance();
    // Also keeps the flight of one push from setting off a second.
    if (!player || !player->playerHasControl) return;
    CharacterView* view = player->View();
    // The side is judged from the view's position when there is one, else from the player's own.
    const Vec3 at = view ? view->transform().position() : player->transform().position();
    const Vec3 block = transform().position();
    // This push serves both the top and the left side; only the right side replaces it with
    // forceRight.
    Vec2 push = force;
    GameObject* look = nullptr;
    // Height is tested first: a player at (2, 3) over a block at (0, 1) counts as above, not as
    // right. At equal height and equal x the player counts as left.
    if (at.y > block.y) {
        look = above.Get();
    } else if (at.x > block.x) {
        push = forceRight;
        look = right.Get();
    } else {
        look = left.Get();
    }
    // The idle picture gives way to the one for the side that was hit, if that side has one.
    if (GameObject* idle = graphic.Get()) idle->SetActive(false);
    PlaySound(&S::springActived);
    player->AddForce(push);
    if (look) look->SetActive(true);
}

// --- Screen -------------------------------------------------------------------------------

void MoveMobile::Awake() { Match(scene().System<RenderSystem>().screenSize()); }

void MoveMobile::Update() {
    const Vec2 screen = scene().System<RenderSystem>().screenSize();
    // The scaler is matched again only when the size differs from the remembered one, as after a
    // window is resized.
    if (screen.x != width || screen.y != height) Match(screen);
}

void MoveMobile::Match(Vec2 screen) {
    width = screen.x;
    height = screen.y;
    CanvasScaler* scaler = gameObject().GetComponent<CanvasScaler>();
    canvasScaler = scaler ? scaler->SelfRef(scaler) : ComponentRef<CanvasScaler>{};
    // The size is stored before this exit, so an object without a scaler does not repeat the
    // lookup on every frame.
    if (!scaler) return;
    // Wider than 16:9 keeps the height, anything narrower the width.
    scaler->matchWidthOrHeight = width / height > 1.7777778f ? 1.0f : 0.0f;
}

}  // namespace jf
