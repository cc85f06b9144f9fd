#pragma once
// The single-instance base of the game's managers.

#include "platform/engine/scene.hpp"
#include "platform/engine/type_name.hpp"

namespace jf {

/// A component of which the game keeps one instance per type, reached through `Instance()`.
/// Registration happens when the component is created: a second one destroys its own scene
/// object; the first one (also when a lookup found it before its wake-up) may be marked to
/// survive scene loads.
template <class T>
class Singleton : public Component {
public:
    /// Designer-set: false marks the object to survive the loading of another scene.
    bool canDestroyOnLoad = false;

    /// The one T: the registered instance, else the first active T in the loaded scenes, else a
    /// new scene object named after T carrying a fresh T. Nullptr only when no scene exists.
    static T* Instance() {
        if (T* t = instance.Get()) return t;
        for (Scene* scene : Scene::Loaded()) {
            if (T* found = scene->template FindObjectOfType<T>()) {
                instance = found->SelfRef(found);
                return found;
            }
        }
        if (Scene::Loaded().empty()) return nullptr;
        Scene& scene = *Scene::Loaded().back();
        T& created = scene.CreateObject(TypeNameOf<T>()).template AddComponent<T>();
        if (!instance) instance = created.SelfRef(&created);
        return &created;
    }

    /// The registered instance if there is one, without searching or creating.
    static T* Registered() { return instance.Get(); }

protected:
    void Awake() final {
        T* self = static_cast<T*>(this);
        // A lookup before this wake-up may already have registered this very component; only
        // another registered instance makes this one the spare.
        if (instance && instance.Get() != self) {
            scene().Destroy(gameObject());
            return;
        }
        instance = self->SelfRef(self);
        if (!canDestroyOnLoad) gameObject().DontDestroyOnLoad();
        OnRegistered();
    }

    /// Called once when this component has become the registered instance (in place of Awake,
    /// which the registration owns).
    virtual void OnRegistered() {}

private:
    static inline Ref<T> instance;
};

}  // namespace jf
