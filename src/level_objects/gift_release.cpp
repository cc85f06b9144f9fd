// The gift boxes and how a box releases its gift.

#include "level_objects/block_actions.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace blocks {

const char* MissingSetupClass(eTypeGift type) {
    // An upward-released enemy or mushroom gets the box's speed, direction, sizes and feature
    // written into its own components, which the game does not have yet.
    switch (type) {
        case eTypeGift::Enemy: return "EnemyController";
        case eTypeGift::Mushroom: return "Mushroom";
        case eTypeGift::Coin:
        case eTypeGift::InvisibleCoat: return nullptr;
    }
    return nullptr;
}

GameObject* ReleaseGift(Component& box, const ObjectOrTemplate& entry, const GiftSetup& setup,
                        const std::function<void()>& beforeInit) {
    GameObject* released = nullptr;
    if (setup.isSpawn) {
        if (!entry.prefab) return nullptr;
        if (setup.isSpawnUp && MissingSetupClass(setup.type)) return nullptr;
        Vec3 at = box.transform().position();
        at.y += setup.isSpawnUp ? 0.8f : -0.67f;
        // Guns and dumbbells, which an upward release sets up from the box, come with their own
        // classes; until then every spawned gift comes out as its template made it.
        released = &box.scene().System<ObjectPool>().Spawn(entry.prefab, at, 0.0f, MapPool());
    } else {
        released = entry.object.Get();
        if (!released) return nullptr;
    }
    ObjectRef keep = released->Self();
    if (beforeInit) beforeInit();
    if (!keep) return nullptr;
    // The released object itself is shown: for a spawned gift that is the new instance, never
    // the template it came from.
    if (IGift* gift = released->GetComponent<IGift>()) gift->Init();
    else released->SetActive(true);
    return keep.Get();
}

}  // namespace blocks

using S = SoundAndAudioManager;

void BoxGift::Activation() {
    HeadActivation::Activation();
    ++amount;
    if (amount != maxAmountActive) return;
    blocks::PlaySound(&S::stoneBreak);
    if (spawnedGift) return;
    spawnedGift = true;
    blocks::ShowOpenedBox(gameObject());
    blocks::ReleaseGift(*this, gift, {isSpawn, isSpawnUp, eTypeGift}, nullptr);
}

void BoxGift::EnemyActivation() { blocks::BreakSequence(*this); }

void BoxGiftManyTIme::Activation() {
    HeadActivation::Activation();
    if (isActive) return;
    isActive = true;
    ++amount;
    Invoke("ResetActive", 0.2f, [this] { ResetActive(); });
    const long long count = static_cast<long long>(gift.size());
    if (amount == count) blocks::ShowOpenedBox(gameObject());
    // Past the end of the list, or before its start (a negative count): an empty entry.
    const long long index = static_cast<long long>(amount) - 1;
    if (index < 0 || index >= count || gift[static_cast<std::size_t>(index)].empty()) return;
    blocks::ReleaseGift(*this, gift[static_cast<std::size_t>(index)], {isSpawn, isSpawnUp, eTypeGift},
                        [] { blocks::PlaySound(&S::stoneBreak); });
}

}  // namespace jf
