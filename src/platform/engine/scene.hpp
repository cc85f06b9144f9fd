#pragma once
// The scene: owns scene objects and components, runs their lifecycle and the frame loop, and
// holds the engine systems (physics, tweens, rendering...) and services the game reaches.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/routine.hpp"

namespace jf {

class Scene;

/// Game time and frame time. During a physics step `time` reads the step's time and
/// `deltaTime` the step length, as per-step handlers expect.
struct Time {
    double time = 0.0;              ///< game time in seconds (scaled)
    double fixedTime = 0.0;         ///< time of the last physics step
    double unscaledTime = 0.0;      ///< real time since start, ignoring `timeScale`
    float deltaTime = 0.0f;         ///< length of this frame (or of the step, inside one)
    float unscaledDeltaTime = 0.0f; ///< length of this frame ignoring `timeScale`
    float fixedDeltaTime = 0.02f;   ///< the physics step
    float timeScale = 1.0f;         ///< game speed; 0 pauses game time and physics
    float maximumDeltaTime = 0.25f; ///< longer frames are cut to this, so physics never spirals
    std::uint64_t frameCount = 0;   ///< frames run so far
    bool inFixedStep = false;       ///< true inside a physics step
};

/// An engine system owned by a scene (physics world, tween runner, renderer...). The scene
/// calls its hooks at fixed points of the frame; systems are created on first use with
/// `Scene::System<T>()` and destroyed after every scene object.
class SceneSystem {
public:
    explicit SceneSystem(Scene& scene_) : owner(scene_) {}
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;
    virtual ~SceneSystem() = default;

    /// At the start of every frame, before any physics step (input is read here).
    virtual void BeginFrame() {}
    /// In every physics step, after every component's `FixedUpdate` and before the destroy queue.
    virtual void FixedStep(float dt) { (void)dt; }
    /// Every frame after `Update`, delayed calls and routines, before `LateUpdate` (tweens run here).
    virtual void AfterUpdate(float dt) { (void)dt; }
    /// Every frame after `LateUpdate` and the destroy queue.
    virtual void EndFrame() {}
    /// Systems run their hooks in ascending order, then in order of creation.
    virtual int Order() const { return 0; }

    /// The owning scene.
    Scene& scene() const { return owner; }

private:
    Scene& owner;
};

/// A template of scene objects (a prefab): builds a fresh object tree into a scene.
class Prefab {
public:
    virtual ~Prefab() = default;
    /// The template's name, for messages.
    virtual const std::string& name() const = 0;
    /// Builds the tree under `parent` (nullptr: at the root) and returns its root. Called by
    /// `Scene::Instantiate` inside a construction scope, so nothing is awake yet.
    virtual GameObject& Build(Scene& scene, Transform* parent) const = 0;
};
/// A shared reference to a template.
using PrefabRef = std::shared_ptr<const Prefab>;

/// A scene of objects with its clock, systems and services.
class Scene {
public:
    /// A scene whose random numbers start from `seed` (fixed in headless runs).
    explicit Scene(std::uint32_t seed = 1);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    /// Every scene alive in the process, oldest first (the game has one; tests make many in turn).
    static const std::vector<Scene*>& Loaded();

    // --- Objects ---------------------------------------------------------------------------

    /// Creates an active, empty scene object under `parent` (nullptr: at the root).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Builds an instance of `prefab` at a world pose under `parent`; its components wake
    /// (Awake, OnEnable) only when the whole tree is built and placed.
    GameObject& Instantiate(const Prefab& prefab, Vec3 position, float rotation, Transform* parent = nullptr);
    /// Builds an instance of `prefab` keeping the template's own local pose.
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);

    /// While a construction scope is open, new objects and components are not woken; closing
    /// the outermost scope wakes everything built inside it, parents first. Loaders use it so
    /// that `Awake` sees every field and every sibling set.
    class ConstructionScope {
    public:
        explicit ConstructionScope(Scene& s) : scene(&s) { ++scene->constructionDepth; }
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;
        ~ConstructionScope() { scene->EndConstruction(); }
    private:
        Scene* scene;
    };
    /// True while a construction scope is open.
    bool constructing() const { return constructionDepth > 0; }

    /// Destroys `go` and its children at the end of the current physics step or frame (after
    /// `delay` seconds when given). Until then it still answers calls and callbacks. Objects
    /// below it marked `KeepWhenHolderGoes` are moved to the root first and live on.
    void Destroy(GameObject& go, float delay = 0.0f);
    /// Removes one component at the end of the current step or frame.
    void Destroy(Component& c);
    /// Destroys `go` and its children now. Never call it from inside that object's own handlers.
    void DestroyImmediate(GameObject& go);
    /// Destroys every root object not marked to survive scene loads (the scene is being replaced).
    void UnloadAllExceptSurvivors();
    /// Moves every object below `holder` that is marked with `GameObject::KeepWhenHolderGoes`
    /// to the scene root, keeping its world pose. Destroying an object does it first, and so
    /// does the object pool before it takes an object back; nothing else needs to call it.
    void ReleaseKeptObjects(GameObject& holder);

    /// Root objects in order.
    const std::vector<GameObject*>& roots() const { return rootObjects; }
    /// Number of live scene objects.
    std::size_t objectCount() const { return objects.size(); }
    /// The first active object named `name` (roots first, then depth first), or nullptr.
    GameObject* Find(std::string_view name) const;
    /// The first component of type T on an active object, in order of creation, or nullptr.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : allComponents)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    /// Every component of type T on active objects, in order of creation.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : allComponents)
            if (c && (includeInactive || c->gameObject().activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // --- Frame loop ------------------------------------------------------------------------

    /// Runs one frame of `dt` seconds: input, the physics steps owed, `Update`, delayed calls,
    /// routines, tweens, `LateUpdate`, the destroy queue. Drawing is the caller's next step.
    void Frame(float dt);
    /// The clock.
    const Time& time() const { return clock; }
    /// The clock, for setting `timeScale` or the physics step.
    Time& mutableTime() { return clock; }

    // --- Systems and services --------------------------------------------------------------

    /// The system of type T, created on first use as T(Scene&).
    template <class T>
    T& System() {
        auto it = systemIndex.find(typeid(T));
        if (it != systemIndex.end()) return static_cast<T&>(*it->second);
        auto sys = std::make_unique<T>(*this);
        T& ref = *sys;
        AddSystem(typeid(T), std::move(sys));
        return ref;
    }
    /// The system of type T if it exists, else nullptr.
    template <class T>
    T* FindSystem() const {
        auto it = systemIndex.find(typeid(T));
        return it == systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// Provides a service (settings store, analytics, advertising...) to the scene's components.
    template <class T>
    void SetService(std::shared_ptr<T> service) { services[typeid(T)] = std::move(service); }
    /// The service of type T, or nullptr when none was provided.
    template <class T>
    T* Service() const {
        auto it = services.find(typeid(T));
        return it == services.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    /// The scene's random generator (seeded, so headless runs repeat).
    std::mt19937& random() { return rng; }
    /// A random integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int RandomRange(int minInclusive, int maxExclusive);
    /// A random float in [minInclusive, maxInclusive].
    float RandomRange(float minInclusive, float maxInclusive);

private:
    friend class Component;
    friend class GameObject;
    friend class Transform;

    struct DelayedCall {
        std::uint64_t id;
        Component* owner;
        std::string name;
        double due;
        float interval;   // < 0: once
        std::uint64_t scheduledFrame;
        std::function<void()> action;
    };
    struct RoutineEntry {
        std::uint64_t id;
        Component* owner;
        Routine::Handle handle;
        std::uint64_t suspendedFrame;
        bool running = false;
        bool stopped = false;
    };
    struct TimedDestroy {
        ObjectRef target;
        double due;
    };

    void AddSystem(std::type_index type, std::unique_ptr<SceneSystem> sys);
    void EndConstruction();
    void RegisterComponent(Component& c);
    void OnParentChanged(GameObject& go);
    void SetObjectActive(GameObject& go, bool value);
    void PropagateActivation(GameObject& go);
    void PropagateDeactivation(GameObject& go);
    std::vector<ObjectRef> MarkSubtree(GameObject& root, bool active);
    void WakeComponents(GameObject& go);
    void WakeComponent(Component& c);
    void SetComponentEnabled(Component& c, bool value);
    void QueueStart(Component& c);
    void RunPendingStarts();
    void RunDelayedCalls();
    void RunRoutines();
    void FlushDestroyQueue();
    void DestroyTree(GameObject& go);
    void DestroyComponentNow(Component& c);
    void DropComponentState(Component& c);
    void ForEachLive(void (*call)(Component&));
    void Compact();

    std::uint64_t ScheduleCall(Component& owner, std::string_view name, float delay, float interval,
                               std::function<void()> action);
    void CancelCalls(const Component& owner, std::string_view name, bool allNames);
    bool HasCall(const Component& owner, std::string_view name) const;
    RoutineHandle StartRoutineFor(Component& owner, Routine routine);
    void StopRoutineFor(const Component& owner, RoutineHandle handle);
    void StopRoutinesOf(const Component& owner);
    void ResumeRoutine(RoutineEntry& entry);

    Time clock;
    std::mt19937 rng;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> rootObjects;
    std::vector<Component*> allComponents;   // creation order; null slots until compaction
    std::size_t nullComponentSlots = 0;
    int constructionDepth = 0;
    std::vector<ObjectRef> pendingWake;
    std::vector<ComponentRef<Component>> startQueue;
    std::vector<ObjectRef> destroyQueue;
    std::vector<ObjectRef> keptObjects;   // marked with KeepWhenHolderGoes
    std::vector<ComponentRef<Component>> componentDestroyQueue;
    std::vector<TimedDestroy> timedDestroys;
    std::vector<DelayedCall> delayedCalls;
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::uint64_t nextId = 1;
    std::uint64_t frameStamp = 0;   // counts frames begun: work scheduled in or before stamp N runs from frame N+1
    int iterationDepth = 0;
    bool tearingDown = false;
    std::vector<std::unique_ptr<SceneSystem>> systems;   // in order of creation
    std::vector<SceneSystem*> systemOrder;               // sorted by Order()
    std::unordered_map<std::type_index, SceneSystem*> systemIndex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services;
};

}  // namespace jf
