/*
 * Ties an object to its scene, which carries out activation and component registration.
 */
#include "platform/engine/game_object.hpp"

#include "platform/engine/scene.hpp"

namespace jf {

GameObject::GameObject(Scene& scene_, std::string name_) : name(std::move(name_)), owner(&scene_), xform(*this) {}

GameObject::~GameObject() { anchor->alive = false; }

void GameObject::SetActive(bool value) { owner->SetObjectActive(*this, value); }

void GameObject::KeepWhenHolderGoes() {
    // Keeps the object from being listed twice in the scene.
    if (keptFromHolder) return;
    keptFromHolder = true;
    owner->keptObjects.push_back(Self());
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Owner and storage come before registration, which may already wake the component.
    ref.owner = this;
    comps.push_back(std::move(c));
    owner->RegisterComponent(ref);
}

}  // namespace jf
