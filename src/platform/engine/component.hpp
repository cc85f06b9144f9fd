#pragma once
// Components: the behaviour attached to scene objects, with the lifecycle the scene drives.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"

namespace jf {

class GameObject;
class Transform;
class Scene;
class Collider2D;
struct Collision2D;

/// Base of every component. The scene calls the lifecycle handlers in this order:
/// `Awake` once, when the object is first active in the hierarchy; `OnEnable` each time the
/// component becomes active and enabled; `Start` once, before its first `FixedUpdate` or
/// `Update`; `FixedUpdate` every physics step (0.02 s); `Update` and `LateUpdate` every frame;
/// `OnDisable` when it stops being active and enabled; `OnDestroy` when it is destroyed (only
/// if it was awake). Handlers of an inactive object or a disabled component do not run.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    /// The scene object this component is attached to.
    GameObject& gameObject() const { return *owner; }
    /// The transform of the scene object.
    Transform& transform() const;
    /// The scene that owns the scene object.
    Scene& scene() const;

    /// Whether the component itself is enabled (its object may still be inactive).
    bool enabled() const { return enabledSelf; }
    /// Enables or disables the component; calls `OnEnable`/`OnDisable` as needed.
    void SetEnabled(bool value);
    /// True when the component is enabled and its object is active in the hierarchy.
    bool isActiveAndEnabled() const { return live; }

    /// Calls `action` after `delay` seconds of game time under the delayed-call `name`. Delayed
    /// calls belong to this component: they are dropped when it is destroyed (not when its
    /// object is deactivated). A delay of 0 runs at the next frame's delayed-call phase.
    void Invoke(std::string_view name, float delay, std::function<void()> action);
    /// Like `Invoke`, then again every `interval` seconds until cancelled.
    void InvokeRepeating(std::string_view name, float delay, float interval, std::function<void()> action);
    /// Drops every pending delayed call named `name`.
    void CancelInvoke(std::string_view name);
    /// Drops every pending delayed call of this component.
    void CancelInvoke();
    /// True while a delayed call named `name` is pending.
    bool IsInvoking(std::string_view name) const;

    /// Starts a routine that belongs to this component. It runs at once until its first wait,
    /// then resumes in the frame's routine phase. Deactivating the object, `StopAllRoutines` and
    /// destroying the component stop it.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops one routine of this component (nothing if it has ended already).
    void StopRoutine(RoutineHandle handle);
    /// Stops every routine of this component.
    void StopAllRoutines();

    /// A weak reference to this component as type T (this must be a T).
    template <class T>
    Ref<T> SelfRef(T* asT) const { return Ref<T>(asT, anchor); }
    /// The liveness record shared by every weak reference to this component.
    const std::shared_ptr<detail::Anchor>& Anchor() const { return anchor; }

protected:
    /// Called once when the object is first active; fields are set, siblings exist.
    virtual void Awake() {}
    /// Called when the component becomes active and enabled.
    virtual void OnEnable() {}
    /// Called once before the first `FixedUpdate` or `Update` of the component.
    virtual void Start() {}
    /// Called every physics step while active and enabled.
    virtual void FixedUpdate() {}
    /// Called every frame while active and enabled.
    virtual void Update() {}
    /// Called every frame after `Update`, delayed calls, routines and tweens.
    virtual void LateUpdate() {}
    /// Called when the component stops being active and enabled.
    virtual void OnDisable() {}
    /// Called when the component is destroyed, if it was ever awake.
    virtual void OnDestroy() {}

public:
    /// Collision callbacks, delivered after the physics step to every component of both objects.
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    /// Every step while two solid colliders keep touching.
    virtual void OnCollisionStay2D(const Collision2D&) {}
    /// When two solid colliders stop touching (also when one is disabled, deactivated or destroyed).
    virtual void OnCollisionExit2D(const Collision2D&) {}
    /// When this object's collider enters the trigger `other` (or another collider enters this trigger).
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    /// Every step while inside a trigger.
    virtual void OnTriggerStay2D(Collider2D& other) { (void)other; }
    /// When a trigger overlap ends.
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }

private:
    friend class GameObject;
    friend class Scene;

    GameObject* owner = nullptr;
    std::shared_ptr<detail::Anchor> anchor = std::make_shared<detail::Anchor>();
    bool enabledSelf = true;
    bool awoken = false;
    bool started = false;
    bool live = false;          // OnEnable called and not yet matched by OnDisable
    bool startQueued = false;
    bool destroyQueued = false;
    std::size_t sceneIndex = 0;
};

}  // namespace jf
