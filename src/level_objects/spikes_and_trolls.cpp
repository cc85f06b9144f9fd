// The spikes, the sun and the clouds with their bolts, the troll face, the troll area and the
// invisibility cloak.

#include "level_objects/spikes_and_trolls.hpp"

#include "core/character_movement.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/tween/transform_tweens.hpp"

namespace jf {

namespace {

using S = SoundAndAudioManager;

void PlaySound(AudioClipRef S::*clip) {
    if (S* sound = S::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

void KillPlayer() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

void Recycle(GameObject& go) { go.scene().System<ObjectPool>().Recycle(go); }

void PlayOnTrack0(SkeletonAnimation* figure, std::string_view name, bool loop) {
    if (!figure) return;
    if (AnimationState* state = figure->state()) state->SetAnimation(0, name, loop);
}

}  // namespace

// --- Spikes --------------------------------------------------------------------------------

void Punji::Activation() { KillPlayer(); }

void Punji::Init() {
    // A spike hidden in a box shows as it comes out.
    gameObject().SetActive(true);
    KillPlayer();
}

void PunjiAnim::Activation() {
    if (SkeletonAnimation* board = skeletonAnimation.Get()) {
        // Cleared first, so that the same name starts again from its beginning.
        board->SetAnimationName("");
        board->SetAnimationName("animation");
    }
    CancelInvoke("setNameAnim");
    Invoke("setNameAnim", resertTimeAnim, [this] { setNameAnim(); });
    if (PlayerController* player = PlayerController::Instance())
        if (CharacterMovement* movement = player->Movement()) movement->JumpPunji(0.0f, false, eDirection::Up, true);
}

void PunjiAnim::setNameAnim() {
    if (SkeletonAnimation* board = skeletonAnimation.Get()) board->SetAnimationName("");
}

void PunjiMachine::Troll() { DOMoveX(transform(), targetX, duration).SetEase(Ease::Linear); }

void PunjiMachine::OnTriggerEnter2D(Collider2D& other) {
    // Blocks and hidden spikes are not dynamic, like the machine: the world finds these overlaps
    // itself each step and reports them here as trigger entries.
    if (auto* breakable = other.gameObject().GetComponent<IEnemyCollision>()) breakable->EnemyActivation();
}

void PunjiMove::Start() {
    if (ETypePunjiMove != eTypePunjiMove::MoveOnStart || path.empty()) return;
    Tween move = DOPath(transform(), path, duration, PathType::Linear).SetEase(Ease::Linear);
    if (isLoop) move.SetLoops(-1, LoopType::Yoyo).SetDelay(delay);
}

void FunjiHidden::Activation() {
    if (transform().childCount() > 0) transform().GetChild(0).gameObject().SetActive(true);
    KillPlayer();
}

void FunjiHidden::EnemyActivation() {
    if (!gameObject().activeSelf()) return;  // already broken in this step
    PlaySound(&S::blockBreak);
    gameObject().SetActive(false);
    Recycle(gameObject());
}

// --- Sky trolls ----------------------------------------------------------------------------

void Sun::Activation() { KillPlayer(); }

void Sun::Init() {
    // A sun placed hidden in a box comes out into view.
    gameObject().SetActive(true);
    Descend();
}

void Sun::Troll() { Descend(); }

void Sun::Descend() {
    PlayOnTrack0(skeletonAnimation.Get(), "troll 1", false);
    DOMove(transform(), targetposition, duration).SetEase(Ease::InSine);
}

void CloudDark::Activation() {
    PlayOnTrack0(dark.Get(), "troll 2", true);
    KillPlayer();
}

void CloudFlash::Activation() {
    if (isActivation) return;
    isActivation = true;
    PlayOnTrack0(skeletonAnimation.Get(), "troll 2", true);
    PlaySound(&S::thunderAppear);
    if (!flash) return;
    MapManager* maps = MapManager::Instance();
    GameObject* poolParent = maps ? maps->mapPool.Get() : nullptr;
    Transform* parent = poolParent ? &poolParent->transform() : nullptr;
    for (int k = -2; k <= amount - 3; ++k) {
        const Vec3 at{posSpawn.x + 0.5f + 0.6f * static_cast<float>(k), posSpawn.y, 0.0f};
        GameObject& bolt = scene().System<ObjectPool>().Spawn(flash, at, 0.0f, parent);
        if (Flash* f = bolt.GetComponent<Flash>()) f->Active();
    }
}

void Flash::Activation() { KillPlayer(); }

void Flash::Active() {
    // A bolt the pool hands out again strikes from where it was spawned, nothing older.
    DOKill(transform());
    DOMoveY(transform(), transform().position().y - 10.0f, 0.5f).SetEase(Ease::InSine);
}

void FaceTroll::Troll() { gameObject().SetActive(true); }

// --- Troll area and cloak ------------------------------------------------------------------

void AreaTroll::Activation() {
    if (isTroll) return;
    isTroll = true;
    if (ItemActivation* first = itemActivation.Get()) first->Troll();
    if (ItemActivation* second = itemActivation2.Get()) second->Troll();
}

void InvisibleCoat::BodyActivation() {
    PlaySound(&S::getItem);
    Recycle(gameObject());
}

}  // namespace jf
