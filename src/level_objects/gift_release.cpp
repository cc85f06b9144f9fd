// The gift boxes and how a box releases its gift.

#include "level_objects/block_actions.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {
namespace blocks {

namespace {

// The class through which a gift released upwards with `type` is set up from the box, when the
// game does not have it yet, else nullptr. An upward-released enemy or mushroom gets the box's
// speed, direction, sizes and feature written into components of its own.
const char* MissingSetupClass(eTypeGift type) {
    switch (type) {
        case eTypeGift::Enemy: return "EnemyController";
        case eTypeGift::Mushroom: return "Mushroom";
        case eTypeGift::Coin:
        case eTypeGift::InvisibleCoat: return nullptr;
    }
    return nullptr;
}

std::string_view TypeName(eTypeGift type) {
    for (const auto& n : eTypeGiftNames)
        if (n.value == type) return n.name;
    return "?";
}

}  // namespace

std::string GiftProblem(const ObjectOrTemplate& entry, const GiftSetup& setup) {
    if (entry.empty()) return "no gift: the box would open empty";
    if (setup.isSpawn && !entry.prefab)
        return "isSpawn is on, so the gift is a template to spawn, not an object of the level";
    if (!setup.isSpawn && !entry.object)
        return "isSpawn is off, so the gift is an object placed hidden in the level, not a template";
    if (setup.isSpawn && setup.isSpawnUp)
        if (const char* missing = MissingSetupClass(setup.type))
            return "eTypeGift " + std::string(TypeName(setup.type)) + " sets the gift up through " + missing +
                   ", which the game does not have yet: the box would open empty";
    return "";
}

GameObject* ReleaseGift(Component& box, const ObjectOrTemplate& entry, const GiftSetup& setup,
                        const std::function<void()>& beforeInit) {
    if (!GiftProblem(entry, setup).empty()) return nullptr;
    GameObject* released = nullptr;
    if (setup.isSpawn) {
        Vec3 at = box.transform().position();
        at.y += setup.isSpawnUp ? 0.8f : -0.67f;
        // Guns and dumbbells, which an upward release sets up from the box, come with their own
        // classes; until then every spawned gift comes out as its template made it.
        released = &box.scene().System<ObjectPool>().Spawn(entry.prefab, at, 0.0f, MapPool());
    } else {
        released = entry.object.Get();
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
