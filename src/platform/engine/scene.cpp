/*
 * Runs the life of a scene: it creates objects, wakes and starts their components, steps them each
 * frame and destroys them. Components wake when their object is active and no construction scope
 * is open; Start then waits in a queue that Frame empties before the update passes. Destroy only
 * marks and queues, and FlushDestroyQueue frees the targets at the end of a fixed step or frame.
 * Since handlers may create, move or destroy nearly anything, the queues hold weak references and
 * are swapped out before they are walked. Delayed calls and routines belong to a component and are
 * dropped with it.
 */
#include "platform/engine/scene.hpp"

#include <algorithm>
#include <exception>

namespace jf {
namespace {
// Absorbs rounding in time comparisons: a call due at 2.0 still runs when the clock reads
// 1.9999995, instead of slipping a whole frame.
constexpr double kTimeEpsilon = 1e-6;

std::vector<Scene*>& LiveScenes() {
    // Built on first use, so the list exists even for a scene constructed during static
    // initialization.
    static std::vector<Scene*> scenes;
    return scenes;
}
}  // namespace

const std::vector<Scene*>& Scene::Loaded() { return LiveScenes(); }

Scene::Scene(std::uint32_t seed) : rng(seed) { LiveScenes().push_back(this); }

Scene::~Scene() {
    // Makes DestroyImmediate skip ReleaseKeptObjects, so kept objects die with their holder
    // instead of moving to the root.
    tearingDown = true;
    while (!rootObjects.empty()) DestroyImmediate(*rootObjects.back());
    for (auto& r : routines)
        if (r->handle) r->handle.destroy();
    routines.clear();
    // Systems go last, newest first, so that components could still reach them while dying.
    while (!systems.empty()) systems.pop_back();
    std::erase(LiveScenes(), this);
}

// --- Objects --------------------------------------------------------------------------------

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *go;
    // The object's slot in the store; DestroyTree relies on it to remove the object without a
    // search, so it must be updated whenever the object changes slot.
    ref.sceneIndex = objects.size();
    objects.push_back(std::move(go));
    if (parent) {
        ref.xform.parentT = parent;
        parent->kids.push_back(&ref.xform);
        ref.hierarchyActive = parent->gameObject().hierarchyActive;
    } else {
        rootObjects.push_back(&ref);
    }
    return ref;
}

GameObject& Scene::Instantiate(const Prefab& prefab, Vec3 position, float rotation, Transform* parent) {
    // The scope stays open until the return, so position and rotation are set before any Awake or
    // OnEnable of the new tree runs.
    ConstructionScope scope(*this);
    GameObject& root = prefab.Build(*this, parent);
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    return root;
}

GameObject& Scene::Instantiate(const Prefab& prefab, Transform* parent) {
    ConstructionScope scope(*this);
    return prefab.Build(*this, parent);
}

void Scene::EndConstruction() {
    // Scopes nest: a prefab that instantiates another while building takes the depth to 2, and the
    // inner end only brings it back to 1. Waking waits for the outermost end.
    if (--constructionDepth > 0) return;
    // Waking may build more objects; those wake at once since no scope is open any more.
    std::vector<ObjectRef> wake;
    // An object is listed once per component registered on it, so it may appear several times.
    // That does no harm, because WakeComponent checks awoken and live before it calls a handler.
    wake.swap(pendingWake);
    for (ObjectRef& ref : wake)
        if (GameObject* go = ref.Get(); go && go->hierarchyActive && !go->destroyQueued) WakeComponents(*go);
}

void Scene::RegisterComponent(Component& c) {
    c.sceneIndex = allComponents.size();
    allComponents.push_back(&c);
    GameObject& go = c.gameObject();
    if (!go.hierarchyActive) return;
    if (constructing()) {
        pendingWake.push_back(go.Self());
        return;
    }
    // Visits all components of the object, not just the new one; those already awake and live are
    // passed over by their flags.
    WakeComponents(go);
}

void Scene::OnParentChanged(GameObject& go) {
    // An object is active in the hierarchy when its own switch is on and its parent is active; a
    // root counts as having an active parent. Handlers run only if this result changes, so
    // switching on a child of an inactive parent just stores the switch.
    bool parentActive = go.xform.parentT ? go.xform.parentT->gameObject().hierarchyActive : true;
    bool now = go.selfActive && parentActive;
    if (now == go.hierarchyActive) return;
    if (now) PropagateActivation(go);
    else PropagateDeactivation(go);
}

void Scene::SetObjectActive(GameObject& go, bool value) {
    if (go.selfActive == value) return;
    go.selfActive = value;
    OnParentChanged(go);
}

std::vector<ObjectRef> Scene::MarkSubtree(GameObject& root, bool active) {
    // Depth first, parents before children; switching on stops at children switched off
    // themselves, switching off at objects that already are.
    std::vector<ObjectRef> order;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (!active && !go->hierarchyActive) continue;
        go->hierarchyActive = active;
        order.push_back(go->Self());
        auto& kids = go->xform.kids;
        // Pushed in reverse because the stack pops the last entry first; children are thus visited
        // in sibling order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (!active || (*it)->owner->selfActive) stack.push_back((*it)->owner);
    }
    return order;
}

void Scene::PropagateActivation(GameObject& root) {
    // Flags first for the whole subtree, then the handlers, parents first, so every handler
    // sees the final state of the hierarchy.
    std::vector<ObjectRef> order = MarkSubtree(root, true);
    if (constructing()) {
        pendingWake.insert(pendingWake.end(), order.begin(), order.end());
        return;
    }
    for (ObjectRef& ref : order)
        if (GameObject* go = ref.Get(); go && go->hierarchyActive) WakeComponents(*go);
}

void Scene::PropagateDeactivation(GameObject& root) {
    std::vector<ObjectRef> order = MarkSubtree(root, false);
    for (ObjectRef& ref : order) {
        GameObject* go = ref.Get();
        if (!go) continue;
        for (std::size_t i = 0; i < go->comps.size(); ++i) {
            Component& c = *go->comps[i];
            // Deactivating an object ends the routines of its components for good; they do not
            // resume on reactivation. Delayed calls are left pending.
            StopRoutinesOf(c);
            if (c.live) {
                c.live = false;
                c.OnDisable();
            }
        }
    }
}

void Scene::WakeComponents(GameObject& go) {
    // Index loop: handlers may add components to their own object.
    for (std::size_t i = 0; i < go.comps.size(); ++i) {
        // Checked on each pass, since an Awake or OnEnable just run may have switched the object
        // off.
        if (!go.hierarchyActive) return;
        Component& c = *go.comps[i];
        if (c.destroyQueued) continue;
        WakeComponent(c);
    }
}

void Scene::WakeComponent(Component& c) {
    // Awake runs once in a component's life, even if the component is disabled, as long as its
    // object is active. The flag is set before the call so that a nested wake cannot run it again.
    if (!c.awoken) {
        c.awoken = true;
        c.Awake();
    }
    // Tested after Awake, which may itself have disabled the component or deactivated the object.
    // OnEnable and OnDisable alternate through the live flag.
    if (c.gameObject().hierarchyActive && c.enabledSelf && !c.live) {
        c.live = true;
        c.OnEnable();
        QueueStart(c);
    }
}

void Scene::SetComponentEnabled(Component& c, bool value) {
    if (c.enabledSelf == value) return;
    c.enabledSelf = value;
    GameObject& go = c.gameObject();
    if (value) {
        // Only the flag is stored here; activation of the object or the end of construction wakes
        // the component later.
        if (!go.hierarchyActive || constructing()) return;
        WakeComponent(c);
    } else if (c.live) {
        // Unlike deactivating the object, disabling a component here does not stop its routines or
        // cancel its delayed calls.
        c.live = false;
        c.OnDisable();
    }
}

void Scene::QueueStart(Component& c) {
    if (c.started || c.startQueued) return;
    c.startQueued = true;
    startQueue.push_back(c.SelfRef<Component>(&c));
}

void Scene::RunPendingStarts() {
    // Repeats until the queue stays empty, so a component that a Start handler creates and makes
    // live gets its own Start in this same phase, before the next update pass.
    while (!startQueue.empty()) {
        std::vector<ComponentRef<Component>> batch;
        batch.swap(startQueue);
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared before the live test, so that a component skipped as not live can be queued
            // again by QueueStart.
            c->startQueued = false;
            if (c->started) continue;
            if (!c->live) continue;  // queued again at its next OnEnable
            c->started = true;
            c->Start();
        }
    }
}

// --- Destroy --------------------------------------------------------------------------------

void Scene::Destroy(GameObject& go, float delay) {
    if (delay > 0.0f) {
        // The object is not marked yet and stays fully in use until then: a delay of 2 given at
        // time 3 queues it in the delayed-call phase of the first frame that reaches time 5.
        timedDestroys.push_back({go.Self(), clock.time + delay});
        return;
    }
    if (go.destroyQueued) return;
    go.destroyQueued = true;
    destroyQueue.push_back(go.Self());
}

void Scene::Destroy(Component& c) {
    if (c.destroyQueued) return;
    c.destroyQueued = true;
    componentDestroyQueue.push_back(c.SelfRef<Component>(&c));
}

void Scene::FlushDestroyQueue() {
    // OnDisable and OnDestroy handlers may queue further targets, hence the loop. An entry may
    // already be gone, for example a child queued together with its parent, and its weak reference
    // then tests false.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        std::vector<ComponentRef<Component>> comps;
        comps.swap(componentDestroyQueue);
        for (auto& ref : comps)
            if (Component* c = ref.Get()) DestroyComponentNow(*c);
        std::vector<ObjectRef> objs;
        objs.swap(destroyQueue);
        for (auto& ref : objs)
            if (GameObject* go = ref.Get()) DestroyImmediate(*go);
    }
}

void Scene::DestroyImmediate(GameObject& go) {
    ObjectRef self = go.Self();
    if (!tearingDown) ReleaseKeptObjects(go);
    go.destroyQueued = true;
    // Sends OnDisable through the whole subtree before the first OnDestroy, while the hierarchy is
    // still intact.
    if (go.hierarchyActive) PropagateDeactivation(go);
    if (!self) return;  // a handler destroyed it already
    DestroyTree(go);
}

void Scene::DestroyTree(GameObject& go) {
    // Children first, so that a parent's OnDestroy still finds nothing half-gone above it.
    while (!go.xform.kids.empty()) DestroyTree(*go.xform.kids.back()->owner);
    for (auto& c : go.comps) {
        c->destroyQueued = true;
        // Calls and routines go before OnDestroy, so none of them can fire on a component that has
        // begun to die.
        DropComponentState(*c);
        if (c->awoken) c->OnDestroy();
    }
    // Detach from the hierarchy.
    if (Transform* p = go.xform.parentT) {
        auto& sib = p->kids;
        sib.erase(std::remove(sib.begin(), sib.end(), &go.xform), sib.end());
    } else {
        rootObjects.erase(std::remove(rootObjects.begin(), rootObjects.end(), &go), rootObjects.end());
    }
    go.xform.parentT = nullptr;
    for (auto& c : go.comps) {
        if (allComponents[c->sceneIndex] == c.get()) {
            // The slot is emptied, not erased: ForEachLive may be walking the list, and the stored
            // indices of the other components must stay valid. Compact closes the gaps later.
            allComponents[c->sceneIndex] = nullptr;
            ++nullComponentSlots;
        }
        c->anchor->alive = false;
    }
    // Cleared before the memory is freed, so weak references already test false while the
    // destructors run.
    go.anchor->alive = false;
    // Free the object: swap it to the back of the store.
    std::size_t index = go.sceneIndex;
    if (index < objects.size() && objects[index].get() == &go) {
        // Removal without shifting: with five objects, freeing slot 1 moves the object from slot 4
        // there and gives it index 1. The store therefore keeps no order.
        std::swap(objects[index], objects.back());
        objects[index]->sceneIndex = index;
        // Moved out before pop_back, so the store is already consistent when the object's
        // destructor runs.
        std::unique_ptr<GameObject> dying = std::move(objects.back());
        objects.pop_back();
        dying.reset();
    }
}

void Scene::DestroyComponentNow(Component& c) {
    GameObject& go = c.gameObject();
    DropComponentState(c);
    if (c.live) {
        c.live = false;
        c.OnDisable();
    }
    if (c.awoken) c.OnDestroy();
    if (allComponents[c.sceneIndex] == &c) {
        allComponents[c.sceneIndex] = nullptr;
        ++nullComponentSlots;
    }
    // Searched only now, because the handlers above may have added or removed components and
    // shifted positions.
    auto it = std::find_if(go.comps.begin(), go.comps.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != go.comps.end()) go.comps.erase(it);
}

void Scene::DropComponentState(Component& c) {
    CancelCalls(c, {}, true);
    StopRoutinesOf(c);
}

void Scene::ReleaseKeptObjects(GameObject& holder) {
    if (keptObjects.empty()) return;
    std::erase_if(keptObjects, [](const ObjectRef& r) { return !r; });
    // Copied: moving an object may run handlers that mark or destroy others.
    const std::vector<ObjectRef> kept = keptObjects;
    for (const ObjectRef& ref : kept) {
        GameObject* go = ref.Get();
        // Only descendants of the holder that are not themselves queued for destruction are moved
        // to the root, which takes them out of the tree about to be destroyed.
        if (go && go != &holder && !go->destroyQueued && go->xform.IsChildOf(holder.xform))
            go->xform.SetParent(nullptr, true);
    }
}

void Scene::UnloadAllExceptSurvivors() {
    // Collected first, since destroying a root changes rootObjects. Only the roots' own
    // survivesLoad flag is looked at here.
    std::vector<ObjectRef> doomed;
    for (GameObject* go : rootObjects)
        if (!go->survivesLoad) doomed.push_back(go->Self());
    for (auto& ref : doomed)
        if (GameObject* go = ref.Get()) DestroyImmediate(*go);
}

GameObject* Scene::Find(std::string_view name) const {
    std::vector<GameObject*> stack(rootObjects.rbegin(), rootObjects.rend());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // An inactive object hides its whole subtree from the search. Among equal names the first
        // in depth-first order wins.
        if (!go->hierarchyActive) continue;
        if (go->name == name) return go;
        auto& kids = go->xform.kids;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->owner);
    }
    return nullptr;
}

// --- Frame loop -----------------------------------------------------------------------------

void Scene::ForEachLive(void (*call)(Component&)) {
    // A nonzero depth keeps Compact from moving slots under this loop.
    ++iterationDepth;
    // Components added during the pass wait for the next one; removed ones leave a null slot.
    std::size_t n = allComponents.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = allComponents[i];
        if (c && c->live && c->started && !c->destroyQueued) call(*c);
    }
    --iterationDepth;
}

void Scene::Frame(float dt) {
    dt = std::max(0.0f, dt);
    // Raised before anything runs, so calls scheduled and routines suspended during this frame
    // carry its stamp and wait for the next one.
    ++frameStamp;
    clock.unscaledDeltaTime = dt;
    clock.unscaledTime += dt;
    // Caps the step after a stall before scaling: dt 0.5 with a maximum of 0.1 and a time scale of
    // 0.5 advances game time by 0.05, while the unscaled time gains the full 0.5.
    float scaled = std::min(dt, clock.maximumDeltaTime) * clock.timeScale;
    double frameTime = clock.time + scaled;

    for (std::size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->BeginFrame();

    // Physics steps owed up to the new frame time.
    const float step = clock.fixedDeltaTime;
    // With a step of 0.02, fixedTime at 0.98 and a frame time of 1.03, two steps run, to 1.00 and
    // 1.02; the remaining 0.01 counts towards a later frame. During a step, time and deltaTime
    // show the fixed values and are set back to the frame's afterwards.
    while (step > 0.0f && clock.fixedTime + step <= frameTime + kTimeEpsilon) {
        clock.fixedTime += step;
        clock.time = clock.fixedTime;
        clock.deltaTime = step;
        clock.inFixedStep = true;
        RunPendingStarts();
        ForEachLive([](Component& c) { c.FixedUpdate(); });
        for (std::size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->FixedStep(step);
        FlushDestroyQueue();
        clock.inFixedStep = false;
    }

    clock.time = frameTime;
    clock.deltaTime = scaled;
    RunPendingStarts();
    ForEachLive([](Component& c) { c.Update(); });
    RunDelayedCalls();
    RunRoutines();
    for (std::size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->AfterUpdate(scaled);
    RunPendingStarts();
    ForEachLive([](Component& c) { c.LateUpdate(); });
    FlushDestroyQueue();
    for (std::size_t i = 0; i < systemOrder.size(); ++i) systemOrder[i]->EndFrame();
    ++clock.frameCount;
    Compact();
}

void Scene::Compact() {
    // Waits until at least 64 slots and a quarter of the list are empty: of 300 slots, 75 must be.
    // This keeps the cost of the rewrite rare.
    if (iterationDepth > 0 || nullComponentSlots < 64 || nullComponentSlots * 4 < allComponents.size()) return;
    std::size_t out = 0;
    for (Component* c : allComponents) {
        if (!c) continue;
        c->sceneIndex = out;
        allComponents[out++] = c;
    }
    allComponents.resize(out);
    nullComponentSlots = 0;
}

// --- Delayed calls --------------------------------------------------------------------------

std::uint64_t Scene::ScheduleCall(Component& owner, std::string_view name, float delay, float interval,
                                  std::function<void()> action) {
    std::uint64_t id = nextId++;
    // A negative delay counts as zero. A negative interval marks a one-time call; zero or more
    // makes it repeat.
    delayedCalls.push_back({id, &owner, std::string(name), clock.time + std::max(0.0f, delay), interval,
                            frameStamp, std::move(action)});
    return id;
}

void Scene::CancelCalls(const Component& owner, std::string_view name, bool allNames) {
    std::erase_if(delayedCalls, [&](const DelayedCall& d) { return d.owner == &owner && (allNames || d.name == name); });
}

bool Scene::HasCall(const Component& owner, std::string_view name) const {
    return std::any_of(delayedCalls.begin(), delayedCalls.end(),
                       [&](const DelayedCall& d) { return d.owner == &owner && d.name == name; });
}

void Scene::RunDelayedCalls() {
    // Timed destroys share this phase.
    if (!timedDestroys.empty()) {
        std::vector<TimedDestroy> due;
        std::erase_if(timedDestroys, [&](TimedDestroy& t) {
            if (!t.target) return true;
            if (t.due > clock.time + kTimeEpsilon) return false;
            due.push_back(t);
            return true;
        });
        for (auto& t : due)
            if (GameObject* go = t.target.Get()) Destroy(*go);
    }
    if (delayedCalls.empty()) return;

    // Collect the due calls in order of due time, then of scheduling; each runs only if it is
    // still pending when its turn comes (an earlier call may have cancelled it). A call never
    // runs in the frame that scheduled it, so a zero delay means "next frame".
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const DelayedCall& d : delayedCalls)
        if (d.scheduledFrame < frameStamp && d.due <= clock.time + kTimeEpsilon) due.push_back({d.due, d.id});
    std::sort(due.begin(), due.end());
    for (const auto& entry : due) {
        std::uint64_t id = entry.second;
        auto it = std::find_if(delayedCalls.begin(), delayedCalls.end(), [id](const DelayedCall& d) { return d.id == id; });
        if (it == delayedCalls.end()) continue;
        // Copied because the action may cancel itself or schedule more calls, either of which can
        // move or free the stored entry.
        std::function<void()> action = it->action;
        if (it->interval >= 0.0f) {
            // Counts from the previous due time, so repeats do not drift: due at 1.0 with interval
            // 0.5 and run at 1.03, the next is due at 1.5. A late call runs at most once per
            // frame, and the minimum keeps the due time advancing.
            it->due += std::max(it->interval, 1e-4f);
            it->scheduledFrame = frameStamp;
        } else {
            delayedCalls.erase(it);
        }
        if (action) action();
    }
}

// --- Routines -------------------------------------------------------------------------------

RoutineHandle Scene::StartRoutineFor(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.gameObject().hierarchyActive) {
        // Routines cannot start on an inactive object.
        h.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId++;
    entry->owner = &owner;
    entry->handle = h;
    // Must be set before the first resume, because a wait reads this clock to compute its resume
    // time and would otherwise count from zero.
    h.promise().clock = &clock.time;
    RoutineEntry& ref = *entry;
    routines.push_back(std::move(entry));
    RoutineHandle handle{ref.id};
    // Runs the routine up to its first wait before returning. If it throws there, the exception
    // reaches the caller and no handle is returned.
    ResumeRoutine(ref);
    return handle;
}

void Scene::ResumeRoutine(RoutineEntry& entry) {
    // While set, StopRoutinesOf only marks this entry. Without it, a routine that destroys its own
    // component would free the frame it is executing in.
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    entry.suspendedFrame = frameStamp;
    if (auto error = entry.handle.promise().error) {
        // Marked before the rethrow, so the failed routine is never resumed and a later sweep
        // frees its frame.
        entry.stopped = true;
        entry.handle.promise().error = nullptr;
        std::rethrow_exception(error);
    }
    if (entry.handle.done()) entry.stopped = true;
}

void Scene::StopRoutineFor(const Component& owner, RoutineHandle handle) {
    for (auto& r : routines)
        if (r->id == handle.id && r->owner == &owner) r->stopped = true;
}

void Scene::StopRoutinesOf(const Component& owner) {
    for (auto& r : routines)
        if (r->owner == &owner) r->stopped = true;
    // Frames of stopped routines that are not running are freed at once, so nothing in them
    // can touch a component that is about to go.
    std::erase_if(routines, [](std::unique_ptr<RoutineEntry>& r) {
        if (!r->stopped || r->running) return false;
        r->handle.destroy();
        return true;
    });
}

void Scene::RunRoutines() {
    std::size_t n = routines.size();
    std::vector<std::uint64_t> ids;
    ids.reserve(n);
    // Ids are taken instead of pointers, because a resumed routine may start others or cause
    // entries to be freed. Those started during this pass are not in the list.
    for (std::size_t i = 0; i < n; ++i) ids.push_back(routines[i]->id);
    for (std::uint64_t id : ids) {
        auto it = std::find_if(routines.begin(), routines.end(), [id](const auto& r) { return r->id == id; });
        if (it == routines.end()) continue;
        RoutineEntry& r = **it;
        // A routine that already ran this frame, such as one started in Update, waits for the
        // next.
        if (r.stopped || r.suspendedFrame >= frameStamp) continue;
        auto& p = r.handle.promise();
        bool due = false;
        switch (p.kind) {
            case Routine::WaitKind::NextFrame: due = true; break;
            case Routine::WaitKind::Seconds: due = clock.time + kTimeEpsilon >= p.resumeAt; break;
            case Routine::WaitKind::Until: due = !p.until || p.until(); break;
        }
        if (due && !r.stopped) ResumeRoutine(r);
    }
    std::erase_if(routines, [](std::unique_ptr<RoutineEntry>& r) {
        if (!r->stopped || r->running) return false;
        r->handle.destroy();
        return true;
    });
}

// --- Systems and random numbers -------------------------------------------------------------

void Scene::AddSystem(std::type_index type, std::unique_ptr<SceneSystem> sys) {
    SceneSystem* raw = sys.get();
    systems.push_back(std::move(sys));
    systemIndex[type] = raw;
    systemOrder.push_back(raw);
    // Stable, so systems of equal order keep the order in which they were added; an order of -100
    // comes ahead of 0.
    std::stable_sort(systemOrder.begin(), systemOrder.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->Order() < b->Order(); });
}

int Scene::RandomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: a range of 0 to 3 yields 0, 1 or
    // 2. An empty range returned above without drawing, which leaves the random sequence where it
    // was.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(rng);
}

float Scene::RandomRange(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> dist(minInclusive, maxInclusive);
    return dist(rng);
}

}  // namespace jf
