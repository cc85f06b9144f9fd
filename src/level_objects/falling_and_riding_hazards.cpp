// The hazards that ride, fly, roll and fall: the bomb and its countdown, birds, the iron ball,
// anvils and the dumbbell that drops one, apples, deadly areas and timed removal.

#include <cmath>
#include <string>

#include "core/game_names.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "core/vfx_manager.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "level_objects/hazards_shared.hpp"
#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "platform/ui/text.hpp"

namespace jf {

using hazards::KillPlayer;
using hazards::PlaySound;

// --- The riding bomb -------------------------------------------------------------------------

namespace {
// One tick of the bomb's countdown in seconds; TimeText relies on ten ticks making one second.
constexpr float kTick = 0.1f;
}

// Whole seconds drop the decimal: 30 ticks give "3", 25 give "2.5", 7 give "0.7" and 0 gives "0".
std::string Bomb::TimeText(int ticks) {
    std::string text = std::to_string(ticks / 10);
    if (ticks % 10 != 0) text += "." + std::to_string(ticks % 10);
    return text;
}

// A landing seats the player on the bomb. The first one starts the ride to targetX and the full
// countdown; a later one resumes the ride that Pause froze, and the countdown goes on from
// ticksLeft.
void Bomb::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->transform().SetParent(&transform(), true);
    if (isActive) {
        DOPlay(transform());
        PlaySound(&SoundAndAudioManager::bombActive);
    } else {
        isActive = true;
        DOMoveX(transform(), targetX, duration).SetEase(Ease::Linear);
        // Counted in whole tenths, so the countdown always ends at 0 on time.
        ticksLeft = std::max(0, static_cast<int>(std::lround(duration / kTick)));
        // A duration of 2.5 gives 25 ticks, so timeslap begins at 2.5. A negative duration is
        // clamped to 0 ticks, and Countdown then explodes without waiting.
        timeslap = static_cast<float>(ticksLeft) * kTick;
    }
    // Two countdowns must not run at once: a landing with no Pause before it would leave both
    // lowering the same ticksLeft, and the shown time would fall twice as fast.
    if (coActive) StopRoutine(coActive);
    coActive = {};
    coActive = StartRoutine(Countdown());
}

// Freezes the ride and ends the countdown routine but keeps isActive and ticksLeft, from which the
// next Activation resumes both. A tenth that was only partly waited is waited again in full.
void Bomb::Pause() {
    if (!isActiveAndEnabled()) return;
    DOPause(transform());
    if (GameObject* fx = fx_loop.Get()) fx->SetActive(false);
    if (Text* text = timeTxt.Get()) text->gameObject().SetActive(false);
    if (coActive) StopRoutine(coActive);
    coActive = {};
}

Routine Bomb::Countdown() {
    if (GameObject* fx = fx_loop.Get()) fx->SetActive(true);
    if (Text* text = timeTxt.Get()) text->gameObject().SetActive(true);
    // Copied before the loop because ticksLeft shrinks inside it: comparing i with ticksLeft would
    // end a countdown of 30 ticks after 15.
    const int start = ticksLeft;
    ShowTime();
    for (int i = 0; i < start; ++i) {
        co_await wait(kTick);
        --ticksLeft;
        timeslap = static_cast<float>(ticksLeft) * kTick;
        ShowTime();
    }
    Explode();
}

void Bomb::ShowTime() {
    if (Text* text = timeTxt.Get()) text->text = TimeText(ticksLeft);
}

void Bomb::Explode() {
    PlaySound(&SoundAndAudioManager::bombEnd);
    ObjectPool& pool = scene().System<ObjectPool>();
    if (fx_explode) {
        // Placed under the map pool and not under the bomb, so the effect does not leave with the
        // bomb recycled below.
        GameObject& fx = pool.Spawn(fx_explode, hazards::MapPool());
        fx.transform().SetPosition(transform().position());
    }
    // This runs from inside Countdown, so the handle is dropped, not stopped; the routine ends by
    // itself after this call.
    coActive = {};
    // The player riding the bomb is its child; the pool leaves it in the scene where it stands
    // (the player keeps itself when what holds it goes).
    pool.Recycle(gameObject());
}

void Bomb::OnDisable() {
    // Exploded or gone with the level: a bomb the pool hands out again starts at rest.
    DOKill(transform());
    coActive = {};
    // With isActive false, the next Activation starts a new ride and a full countdown instead of
    // resuming the old one.
    isActive = false;
    ticksLeft = 0;
    timeslap = 0.0f;
    if (GameObject* fx = fx_loop.Get()) fx->SetActive(false);
    if (Text* text = timeTxt.Get()) text->gameObject().SetActive(false);
}

// --- Birds -----------------------------------------------------------------------------------

void Bird::Start() {
    // Only x comes from startX: the bird keeps the local height it was placed at, and its z
    // becomes 0.
    const Vec3 at = transform().localPosition();
    transform().SetLocalPosition({startX, at.y, 0.0f});
    StartRoutine(Fly());
}

void Bird::Face(bool flipped) {
    if (SkeletonAnimation* s = skeletonAnimation.Get())
        if (Skeleton* pose = s->skeleton()) pose->flipX = flipped;
}

// Repeats without end: one leg to endX, one back to startX, each lasting `duration`, so a duration
// of 3 makes a round of 6 seconds. OnDie ends it by stopping the routines.
Routine Bird::Fly() {
    for (;;) {
        DOLocalMoveX(transform(), endX, duration).SetEase(Ease::Linear);
        Face(true);
        co_await wait(duration);
        DOLocalMoveX(transform(), startX, duration).SetEase(Ease::Linear);
        Face(false);
        co_await wait(duration);
    }
}

void Bird::Activation() {
    if (!isDead) KillPlayer();
}

void Bird::OnDie() {
    if (isDead) return;
    // Set first: from here Activation no longer kills the player, and a second call cannot restart
    // the fall from a lower point.
    isDead = true;
    DOKill(transform());
    if (auto* collider = gameObject().GetComponent<Collider2D>()) collider->SetEnabled(false);
    // Killing the tween is not enough: Fly would wake after its wait and start the next sideways
    // leg while the dead bird drops.
    StopAllRoutines();
    if (SkeletonAnimation* s = skeletonAnimation.Get())
        if (AnimationState* state = s->state()) state->SetAnimation(0, "die", false);
    // The drop is relative to where the bird died: from y 2 it ends at -5.5 one second later,
    // gaining speed on the way.
    DOMoveY(transform(), transform().position().y - 7.5f, 1.0f).SetEase(Ease::InSine);
}

// --- The iron ball ---------------------------------------------------------------------------

void IronBall::Troll() {
    // BodyActivation kills only while this is set. Stop does not clear it, so the ball stays
    // deadly after it has come to rest.
    canKillPlayer = true;
    AudioSource* rolling = audioSource.Get();
    if (UserConfig* config = UserConfig::Instance(); rolling && config && config->Sound() == 1) rolling->Play();
    DOMoveX(transform(), targetX, duration).SetEase(Ease::Linear).OnComplete([this] { Stop(); });
    // Both moves are linear and share one duration, so together they draw a straight slanted line
    // to the target.
    if (isMoveY) DOMoveY(transform(), targetY, duration).SetEase(Ease::Linear).OnComplete([this] { Stop(); });
    // Each one-second loop adds another 359 degrees to the last, so the ball keeps rolling until
    // Stop kills the tweens of its transform.
    DORotate(transform(), isClockwise ? 359.0f : -359.0f, 1.0f, RotateMode::FastBeyond360)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
}

void IronBall::Stop() {
    if (AudioSource* rolling = audioSource.Get()) rolling->Stop();
    DOKill(transform());
}

void IronBall::BodyActivation() {
    if (canKillPlayer) KillPlayer();
}

// --- Anvils and the dumbbell -----------------------------------------------------------------

void Anvil::Start() { PlaySound(&SoundAndAudioManager::anvilAppear); }

void Anvil::EnemyActivation() {
    PlaySound(&SoundAndAudioManager::blockBreak);
    if (VFXManager* vfx = VFXManager::Instance()) vfx->SpawnVFX(vfx->prefabBoxBreak, nullptr, transform().position());
    gameObject().SetActive(false);
    scene().System<ObjectPool>().Recycle(gameObject());
}

// The first matching case wins. Objects tagged as ground are switched off, so the anvil drops
// through them; the player dies only with killPlayer on; the tilemap makes the anvil's own
// collider solid, after which contacts arrive in OnCollisionEnter2D instead.
void Anvil::OnTriggerEnter2D(Collider2D& other) {
    GameObject& go = other.gameObject();
    if (go.CompareTag(tags::kGround)) {
        go.SetActive(false);
    } else if (killPlayer && go.CompareTag(tags::kPlayer)) {
        KillPlayer();
    } else if (go.name == names::kTilemap) {
        if (auto* own = gameObject().GetComponent<Collider2D>()) own->isTrigger = false;
    }
}

void Anvil::OnCollisionEnter2D(const Collision2D& collision) {
    if (killPlayer && collision.gameObject && collision.gameObject->CompareTag(tags::kPlayer)) KillPlayer();
}

void Dumbbell::Activation() {
    if (anvil) {
        // The anvil appears in the dumbbell's column but at the fixed height kDropHeight, however
        // high the dumbbell itself lies.
        const float x = transform().position().x;
        GameObject& go = scene().System<ObjectPool>().Spawn(anvil, {x, kDropHeight, 0.0f}, 0.0f, hazards::MapPool());
        // Set on the anvil that falls, not on the shared template: the pool hands anvils out
        // again as they were left, and every other dumbbell drops from the same template.
        if (auto* dropped = go.GetComponent<Anvil>()) dropped->killPlayer = dumbellKillPlayer;
    }
    // One activation uses the dumbbell up, even when it has no anvil to drop.
    scene().System<ObjectPool>().Recycle(gameObject());
}

// --- Apples, deadly areas, timed removal -----------------------------------------------------

void Apple::Activation() { KillPlayer(); }

void Apple::Troll() {
    // As a trigger the apple passes through what lies between it and targetposition instead of
    // bumping into it.
    if (auto* collider = gameObject().GetComponent<Collider2D>()) collider->isTrigger = true;
    DOMove(transform(), targetposition, duration).SetEase(Ease::InSine);
}

void AreaDie::Activation() { KillPlayer(); }

void AutoDestroy::Start() { Invoke("Destroy", timeDestroy, [this] { Destroy(); }); }

void AutoDestroy::Destroy() { scene().Destroy(gameObject()); }

}  // namespace jf
