// The small things boxes release and levels scatter: coins, the money bag and the vanishing
// piece of ground.

#include "core/player_controller.hpp"
#include "level_objects/block_actions.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/engine/game_object.hpp"

namespace jf {

using S = SoundAndAudioManager;

void Coin::Init() {
    blocks::PlaySound(&S::getCoin);
    Invoke("RecycleCoin", 2.0f, [this] { RecycleCoin(); });
}

void Coin::RecycleCoin() { blocks::Recycle(gameObject()); }

void CoinMap::Activation() {
    // Collected already: a second collider of the player entering in the same step counts nothing.
    if (blocks::Gone(gameObject())) return;
    if (GameObject* still = sprite.Get()) still->SetActive(false);
    if (SkeletonAnimation* spin = skeletonAnimation.Get()) {
        // The spin outlives the coin, which goes at once: it stays with the level's spawned
        // objects, fades out by itself and goes with them at the next teardown.
        spin->transform().SetParent(blocks::MapPool(), true);
        spin->gameObject().SetActive(true);
        if (AnimationState* state = spin->state()) state->SetAnimation(0, "coin", false);
    }
    blocks::PlaySound(&S::getCoin);
    if (PlayerController* player = PlayerController::Instance()) ++player->coinCollected;
    blocks::Recycle(gameObject());
}

void MoneyBag::Init() { gameObject().SetActive(true); }

void MoneyBag::Activation() {
    if (GameObject* ground = groundHidden.Get()) ground->SetActive(false);
    if (GameObject* shown = coin.Get()) shown->SetActive(true);
    blocks::Recycle(gameObject());
}

void GroundGiftFake::Init() { gameObject().SetActive(false); }

}  // namespace jf
