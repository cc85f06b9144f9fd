/*
 * Reuses instances through two maps: a bucket for each template address lists the waiting objects,
 * and a record for each instance's anchor holds its template and whether it waits. Spawning pops
 * from a bucket and falls back to building; recycling switches the object off, moves it under the
 * shelf and pushes it back. The pool is not told when an object dies: its reference then reads as
 * empty, and such entries are skipped when met and swept out now and then.
 */
#include "platform/pool/object_pool.hpp"

#include <algorithm>
#include <stdexcept>

namespace jf {

ObjectPool::ObjectPool(Scene& scene_) : SceneSystem(scene_) {}

GameObject& ObjectPool::Spawn(const Prefab& prefab, Transform* parent) { return SpawnImpl(prefab, parent, nullptr, 0.0f); }

GameObject& ObjectPool::Spawn(const Prefab& prefab, Vec3 position, float rotation, Transform* parent) {
    return SpawnImpl(prefab, parent, &position, rotation);
}

GameObject& ObjectPool::Spawn(const PrefabRef& prefab, Transform* parent) {
    if (!prefab) throw std::invalid_argument("ObjectPool::Spawn: no template given");
    // The bucket shares ownership of the template, so the address used as its key stays valid for
    // as long as the pool lives.
    buckets[prefab.get()].keep = prefab;
    return SpawnImpl(*prefab, parent, nullptr, 0.0f);
}

GameObject& ObjectPool::Spawn(const PrefabRef& prefab, Vec3 position, float rotation, Transform* parent) {
    if (!prefab) throw std::invalid_argument("ObjectPool::Spawn: no template given");
    buckets[prefab.get()].keep = prefab;
    return SpawnImpl(*prefab, parent, &position, rotation);
}

GameObject& ObjectPool::SpawnImpl(const Prefab& prefab, Transform* parent, const Vec3* position, float rotation) {
    GameObject* go = TakeWaiting(prefab);
    if (!go) return Build(prefab, parent, position, rotation);
    // Cleared before the object is switched on: if OnEnable recycles it at once, a flag still set
    // would make Recycle return early.
    records[go->Anchor().get()].waiting = false;
    // Placed while still switched off, so that OnEnable sees the new parent and pose.
    go->transform().SetParent(parent, false);
    if (position) {
        go->transform().SetPosition(*position);
        go->transform().SetRotation(rotation);
    }
    go->SetActive(true);
    return *go;
}

// Takes from the back, so the instance recycled last is reused first. With A and B waiting and B
// destroyed, B is dropped and A returned; null tells SpawnImpl to build.
GameObject* ObjectPool::TakeWaiting(const Prefab& prefab) {
    auto it = buckets.find(&prefab);
    if (it == buckets.end()) return nullptr;
    auto& waiting = it->second.waiting;
    while (!waiting.empty()) {
        ObjectRef ref = waiting.back();
        waiting.pop_back();
        if (GameObject* go = ref.Get(); go && !go->destroyPending()) return go;
    }
    return nullptr;
}

GameObject& ObjectPool::Build(const Prefab& prefab, Transform* parent, const Vec3* position, float rotation) {
    GameObject& go = position ? scene().Instantiate(prefab, *position, rotation, parent) : scene().Instantiate(prefab, parent);
    ++built;
    if (records.size() >= sweepAt) ForgetDead();
    records[go.Anchor().get()] = Record{go.Self(), &prefab, false};
    return go;
}

void ObjectPool::Recycle(GameObject& go) {
    if (go.destroyPending()) return;
    auto it = records.find(go.Anchor().get());
    if (it == records.end()) {
        scene().Destroy(go);
        return;
    }
    Record& record = it->second;
    // A second push would list the object twice, and two spawns could then hand out the same
    // instance.
    if (record.waiting) return;
    scene().ReleaseKeptObjects(go);
    go.SetActive(false);
    // Its own handlers may have destroyed it while it switched off.
    if (!record.object || go.destroyPending()) return;
    go.transform().SetParent(&Shelf(), false);
    record.waiting = true;
    buckets[record.prefab].waiting.push_back(record.object);
}

void ObjectPool::Prewarm(const Prefab& prefab, int count) {
    // Counts up from the live instances already waiting: a count of 5 with 3 waiting builds 2, and
    // a count already reached builds none.
    for (int have = static_cast<int>(WaitingCount(prefab)); have < count; ++have) {
        GameObject& go = Build(prefab, &Shelf(), nullptr, 0.0f);
        // Switched off in its own right as well as through the shelf, so that leaving the shelf
        // does not activate it before SpawnImpl has set its pose.
        go.SetActive(false);
        records[go.Anchor().get()].waiting = true;
        buckets[&prefab].waiting.push_back(go.Self());
    }
}

void ObjectPool::Prewarm(const PrefabRef& prefab, int count) {
    if (!prefab) throw std::invalid_argument("ObjectPool::Prewarm: no template given");
    buckets[prefab.get()].keep = prefab;
    Prewarm(*prefab, count);
}

Transform& ObjectPool::Shelf() {
    // The shelf is an ordinary scene object that may be destroyed, so it is made on demand and
    // made again when gone.
    if (GameObject* s = shelf.Get(); s && !s->destroyPending()) return s->transform();
    GameObject& s = scene().CreateObject("ObjectPool");
    s.SetActive(false);
    shelf = s.Self();
    return s.transform();
}

// A record can outlast its object until the next sweep, so one with an empty reference counts as
// not found.
const ObjectPool::Record* ObjectPool::Find(const GameObject& go) const {
    auto it = records.find(go.Anchor().get());
    if (it == records.end() || !it->second.object) return nullptr;
    return &it->second;
}

bool ObjectPool::Owns(const GameObject& go) const { return Find(go) != nullptr; }

bool ObjectPool::IsWaiting(const GameObject& go) const {
    const Record* r = Find(go);
    return r && r->waiting;
}

std::size_t ObjectPool::WaitingCount(const Prefab& prefab) const {
    auto it = buckets.find(&prefab);
    if (it == buckets.end()) return 0;
    return static_cast<std::size_t>(std::count_if(it->second.waiting.begin(), it->second.waiting.end(),
                                                   [](const ObjectRef& r) { return r && !r->destroyPending(); }));
}

void ObjectPool::ForgetDead() {
    std::erase_if(records, [](const auto& entry) { return !entry.second.object; });
    for (auto& [prefab, bucket] : buckets)
        std::erase_if(bucket.waiting, [](const ObjectRef& r) { return !r; });
    // The next sweep waits until the records have doubled, which spreads its cost over many
    // builds: 100 left set the limit to 200, 10 leave it at 64.
    sweepAt = std::max<std::size_t>(64, records.size() * 2);
}

}  // namespace jf
