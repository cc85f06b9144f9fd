// The gift boxes and how a box releases its gift.

#include "level_objects/block_actions.hpp"
#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "core/mushroom.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace blocks {

namespace {

}  // namespace

// isSpawn decides which half of the entry has to be filled, the template or the placed object.
// ReleaseGift uses the same test, so what the content check accepts is what a box will release.
std::string GiftProblem(const ObjectOrTemplate& entry, const GiftSetup& setup) {
    if (entry.empty()) return "no gift: the box would open empty";
    if (setup.isSpawn && !entry.prefab)
        return "isSpawn is on, so the gift is a template to spawn, not an object of the level";
    if (!setup.isSpawn && !entry.object)
        return "isSpawn is off, so the gift is an object placed hidden in the level, not a template";
    return "";
}

GameObject* ReleaseGift(Component& box, const ObjectOrTemplate& entry, const GiftSetup& setup,
                        const std::function<void()>& beforeInit) {
    // Past this line the half of the entry that is used below is known to be set.
    if (!GiftProblem(entry, setup).empty()) return nullptr;
    GameObject* released = nullptr;
    if (setup.isSpawn) {
        Vec3 at = box.transform().position();
        // A box at y 3 releases its gift at 3.8 upwards or at 2.33 downwards.
        at.y += setup.isSpawnUp ? 0.8f : -0.67f;
        released = &box.scene().System<ObjectPool>().Spawn(entry.prefab, at, 0.0f, MapPool());
        // Only what comes out upwards is set up from the box; below it, as the template made it.
        if (setup.isSpawnUp && setup.configure) setup.configure(*released);
    } else {
        released = entry.object.Get();
    }
    // beforeInit is the caller's code and could make the object go, so a reference that notices
    // this is held across the call.
    ObjectRef keep = released->Self();
    if (beforeInit) beforeInit();
    if (!keep) return nullptr;
    // The released object itself is shown: for a spawned gift that is the new instance, never
    // the template it came from.
    if (IGift* gift = released->GetComponent<IGift>()) gift->Init();
    else released->SetActive(true);
    // Init may also end the object's life, so the result is read from the reference and not from
    // the raw pointer.
    return keep.Get();
}

void SetUpMushroom(GameObject& go, bool right, float scaleEnemy, float scalePlayer, eFeatureMushroom feature) {
    Mushroom* mushroom = go.GetComponent<Mushroom>();
    // A box set to release mushrooms may hold something else; such a gift is left as it is.
    if (!mushroom) return;
    mushroom->horizontalSpeed = right;
    mushroom->scaleEnemy = scaleEnemy;
    mushroom->scalePlayer = scalePlayer;
    mushroom->eFeatureMushroom = feature;
}

}  // namespace blocks

void BoxGiftManyTIme::SetUp(GameObject& go) const {
    // Inside the class the member eTypeGift hides the type of the same name, hence the jf:: before
    // the enumerators.
    if (eTypeGift == jf::eTypeGift::Mushroom) {
        blocks::SetUpMushroom(go, horizontalMove, scaleEnemy, scalePlayer, eFeatureMushroom);
    } else if (eTypeGift == jf::eTypeGift::Enemy) {
        if (auto* enemy = go.GetComponent<EnemyController>()) enemy->horizontalSpeed = horizontalMove;
    }
}

using S = SoundAndAudioManager;

// Each hit is counted, but only the one that brings amount to maxAmountActive opens the box: with
// 3, the first two hits run just the base activation, the third releases the gift and a fourth
// does nothing more.
void BoxGift::Activation() {
    HeadActivation::Activation();
    ++amount;
    if (amount != maxAmountActive) return;
    blocks::PlaySound(&S::stoneBreak);
    // Tracked apart from amount, so the gift comes out once even if the counter should meet the
    // maximum again.
    if (spawnedGift) return;
    spawnedGift = true;
    blocks::ShowOpenedBox(gameObject());
    blocks::ReleaseGift(*this, gift, {isSpawn, isSpawnUp, eTypeGift, [this](GameObject& go) { SetUp(go); }}, nullptr);
}

// Reached through the `configure` callback of ReleaseGift, which runs before the gift's Init, so
// Init already finds these fields set. The bullet count goes to a gun whatever eTypeGift says.
void BoxGift::SetUp(GameObject& go) const {
    if (auto* gun = go.GetComponent<Gun>()) gun->numBullet = numBullet;
    if (eTypeGift == jf::eTypeGift::Mushroom) {
        blocks::SetUpMushroom(go, horizontalMove, scaleEnemy, scalePlayer, eFeatureMushroom);
    } else if (eTypeGift == jf::eTypeGift::Enemy) {
        if (auto* m = go.GetComponent<CharacterMovement>()) m->runSpeed *= speed;
        if (auto* enemy = go.GetComponent<EnemyController>()) {
            enemy->horizontalSpeed = horizontalMove;
            enemy->canDieByStomp = enemyCanDieByStomp;
        }
    }
}

void BoxGift::EnemyActivation() { blocks::BreakSequence(*this); }

void BoxGiftManyTIme::Activation() {
    HeadActivation::Activation();
    // The base activation above still runs for such a hit, but while isActive is on it is not
    // counted and releases nothing, so hits in quick succession do not use up several gifts.
    if (isActive) return;
    isActive = true;
    ++amount;
    Invoke("ResetActive", 0.2f, [this] { ResetActive(); });
    const long long count = static_cast<long long>(gift.size());
    // With three gifts, hits 1 to 3 take indexes 0 to 2, and the opened picture appears on hit 3
    // just before the last gift. Hit 4 gives index 3 and releases nothing. An empty entry still
    // uses up its hit.
    if (amount == count) blocks::ShowOpenedBox(gameObject());
    // Past the end of the list, or before its start (a negative count): an empty entry.
    const long long index = static_cast<long long>(amount) - 1;
    if (index < 0 || index >= count || gift[static_cast<std::size_t>(index)].empty()) return;
    // The break sound is handed over as beforeInit, so it is heard only when a gift really comes
    // out, and ahead of anything the gift's Init plays.
    blocks::ReleaseGift(*this, gift[static_cast<std::size_t>(index)],
                        {isSpawn, isSpawnUp, eTypeGift, [this](GameObject& go) { SetUp(go); }},
                        [] { blocks::PlaySound(&S::stoneBreak); });
}

}  // namespace jf
