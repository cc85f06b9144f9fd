// The blocks: hidden, breaking, fake, rising, splitting and gravity-switching ones, and what
// every block of the family shares.

#include "level_objects/head_hit_blocks.hpp"

#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "level_objects/block_actions.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/tween/transform_tweens.hpp"
#include "core/vfx_manager.hpp"

namespace jf {

namespace blocks {

// Takes a pointer to member, so callers can name a clip without holding the manager. The manager
// is looked up at each call, and without one the call does nothing.
void PlaySound(AudioClipRef SoundAndAudioManager::*clip) {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

// Returns null for a block without children, so callers have to test the result. The order of
// children matters: putting another child first would make that one the graphic.
GameObject* Graphic(const GameObject& block) {
    const Transform& t = block.transform();
    return t.childCount() > 0 ? &t.GetChild(0).gameObject() : nullptr;
}

Transform* MapPool() {
    MapManager* maps = MapManager::Instance();
    // Null covers two cases, no map manager and a manager whose `mapPool` is not set; callers see
    // no difference between them.
    GameObject* pool = maps ? maps->mapPool.Get() : nullptr;
    return pool ? &pool->transform() : nullptr;
}

// A block counts as gone when it is about to be destroyed, when it or a parent is inactive, or
// when it already waits in the pool.
bool Gone(const GameObject& go) {
    return go.destroyPending() || !go.activeInHierarchy() || go.scene().System<ObjectPool>().IsWaiting(go);
}

void Recycle(GameObject& go) { go.scene().System<ObjectPool>().Recycle(go); }

void BreakSequence(Component& block) {
    GameObject& go = block.gameObject();
    // Player and enemy can both reach the same block, and this test keeps a block that is already
    // gone from playing its sound and effect again or being recycled twice.
    if (Gone(go)) return;
    PlaySound(&SoundAndAudioManager::blockBreak);
    if (VFXManager* vfx = VFXManager::Instance()) vfx->SpawnVFX(vfx->prefabBoxBreak, nullptr, go.transform().position());
    if (GameObject* graphic = Graphic(go)) graphic->SetActive(false);
    // Recycling comes last because the steps above still read the block's position and its first
    // child.
    Recycle(go);
}

void ShowOpenedBox(GameObject& box) {
    GameObject* graphic = Graphic(box);
    SpriteRenderer* picture = graphic ? graphic->GetComponent<SpriteRenderer>() : nullptr;
    MapManager* maps = MapManager::Instance();
    // The picture is swapped only if the box has a graphic with a sprite renderer and a map
    // manager exists; otherwise it stays as it was.
    if (picture && maps) picture->sprite = maps->boxGiftOpen;
}

}  // namespace blocks

using blocks::BreakSequence;
using blocks::Graphic;
using blocks::PlaySound;
using S = SoundAndAudioManager;

// --- Hidden blocks ------------------------------------------------------------------------

void BoxHidden::Activation() {
    HeadActivation::Activation();
    PlaySound(&S::stoneBreak);
    // Clearing `isTrigger` turns the collider from one that only reports entry into one that stops
    // bodies.
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->isTrigger = false;
    if (GameObject* graphic = Graphic(gameObject())) graphic->SetActive(true);
}

// Nothing records that the block has already appeared, so a second call leaves the same state but
// plays the sound again.
void BoxHiddenItem::Activation() {
    if (GameObject* graphic = Graphic(gameObject())) graphic->SetActive(true);
    PlaySound(&S::stoneBreak);
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->isTrigger = false;
}

void BoxHiddenItem::EnemyActivation() { BreakSequence(*this); }

// Changes only what is seen; the collider is left as it is.
void BoxHiddenFoot::Activation() {
    if (GameObject* graphic = Graphic(gameObject())) graphic->SetActive(true);
}

// --- Breaking and fake blocks -------------------------------------------------------------

void BoxBreak::Activation() {
    // A deadly brick returns before the break, so it stays in place after killing the player.
    if (canKillPlayer) {
        if (PlayerController* player = PlayerController::Instance()) player->OnDie();
        return;
    }
    HeadActivation::Activation();
    BreakSequence(*this);
}

void BoxBreak::BodyActivation() {
    if (!canKillPlayer) return;
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

// `canKillPlayer` is not consulted, so an enemy breaks a deadly brick too.
void BoxBreak::EnemyActivation() { BreakSequence(*this); }

void BoxAutoBreak::Activation() {
    // Unlike the break sequence: the effect stays with the level, and the graphic is left alone.
    GameObject& go = gameObject();
    if (blocks::Gone(go)) return;
    PlaySound(&S::blockBreak);
    if (VFXManager* vfx = VFXManager::Instance()) {
        // Without a pool the effect gets a null parent, the same as in BreakSequence.
        Transform* pool = blocks::MapPool();
        vfx->SpawnVFX(vfx->prefabBoxBreak, pool ? &pool->gameObject() : nullptr, go.transform().position());
    }
    blocks::Recycle(go);
}

void BoxEnemyCollision::Activation() {
    HeadActivation::Activation();
    // The break follows the base call because it recycles the block.
    if (isCharacterBreak) BreakSequence(*this);
}

void BoxEnemyCollision::EnemyActivation() { BreakSequence(*this); }

// The player's touch removes the block without sound or effect; only an enemy goes through the
// full break sequence.
void BoxFake::Activation() { blocks::Recycle(gameObject()); }

void BoxFake::EnemyActivation() { BreakSequence(*this); }

// --- Moving and splitting blocks ----------------------------------------------------------

void BoxHigher::Activation() {
    PlaySound(&S::stoneBreak);
    // Ends a glide still under way, so two tweens never pull at the same position. A bump halfway
    // starts a new glide from there, and it again takes the full `duration` for the shorter way.
    DOKill(transform());
    DOMove(transform(), positionTarget, duration).SetEase(Ease::Linear);
}

void BoxSplit::Activation() { Split(); }

void BoxSplit::Troll() { Split(); }

void BoxSplit::Split() {
    // The block's object itself stays active; only its collider and whole picture go, so halves
    // placed under it can still show.
    if (auto* box = gameObject().GetComponent<BoxCollider2D>()) box->SetEnabled(false);
    if (GameObject* whole = boxCenter.Get()) whole->SetActive(false);
    // Targets are world positions taken from the block, not from the halves: a block at x = 10
    // sends them to 9.2 and 10.8. A missing half is skipped and the other still slides.
    const float x = transform().position().x;
    const struct {
        GameObject* half;
        float to;
    } halves[] = {{boxSplitLeft.Get(), x - 0.8f}, {boxSplitRight.Get(), x + 0.8f}};
    for (const auto& h : halves) {
        if (!h.half) continue;
        h.half->SetActive(true);
        DOMoveX(h.half->transform(), h.to, 0.2f).SetEase(Ease::Linear);
    }
}

// --- Gravity switches ---------------------------------------------------------------------

namespace {

// The flip shared by both switches. Switching `collider` off for a second is what keeps one
// touch from flipping twice: a probe or trigger entry that comes after it in the same step no
// longer finds it.
void FlipGravity(Component& block, ComponentRef<Collider2D>& collider) {
    Collider2D* c = collider.Get();
    PlaySound(&S::blockSwitch);
    if (c) c->SetEnabled(false);
    Transform& t = block.transform();
    // The exact comparison works because this function writes only 1 or -1. A block that starts
    // with another y scale, such as 0.5, goes to 1 on its first flip, and x and z are set to 1 as
    // well.
    t.SetLocalScale(t.localScale().y == 1.0f ? Vec3{1, -1, 1} : Vec3{1, 1, 1});
    if (PlayerController* player = PlayerController::Instance()) player->SwitchGravity();
}

}  // namespace

void BoxSwitch::Activation() {
    HeadActivation::Activation();
    FlipGravity(*this, collider);
    // FlipGravity only switches the collider off, so each caller must schedule the reset; without
    // it the switch would work once.
    Invoke("ResetCollider", 1.0f, [this] { ResetCollider(); });
}

void BoxSwitch::ResetCollider() {
    // The reference is resolved again here, since the collider may have gone during the second of
    // waiting.
    if (Collider2D* c = collider.Get()) c->SetEnabled(true);
}

void BoxSwitchItem::Activation() {
    FlipGravity(*this, collider);
    Invoke("ResetCollider", 1.0f, [this] { ResetCollider(); });
}

void BoxSwitchItem::ResetCollider() {
    if (Collider2D* c = collider.Get()) c->SetEnabled(true);
}

}  // namespace jf
