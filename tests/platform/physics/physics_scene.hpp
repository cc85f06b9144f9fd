#pragma once
// Small builders and a callback journal shared by the physics tests.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace jf::test {

/// Runs `steps` physics steps (one per frame).
inline void Steps(Scene& scene, int steps) {
    for (int i = 0; i < steps; ++i) scene.Frame(scene.time().fixedDeltaTime);
}

/// An object with a box collider at `pos`; with a body of `type` when `withBody` is set.
inline GameObject& MakeBox(Scene& scene, const std::string& name, Vec2 pos, Vec2 size, bool withBody = false,
                           RigidbodyType2D type = RigidbodyType2D::Dynamic, Transform* parent = nullptr) {
    GameObject& go = scene.CreateObject(name, parent);
    go.transform().SetPosition(Vec3(pos));
    if (withBody) {
        auto& rb = go.AddComponent<Rigidbody2D>();
        rb.bodyType = type;
    }
    auto& box = go.AddComponent<BoxCollider2D>();
    box.size = size;
    return go;
}

/// Every callback in the order delivered, as "receiver:Kind:other".
struct Journal {
    std::vector<std::string> lines;
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }
    std::vector<std::string> Without(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(":" + kind + ":") == std::string::npos) out.push_back(l);
        return out;
    }
};

/// Writes every physics callback of its object into a journal; optional hooks run after.
class Recorder final : public Component {
public:
    explicit Recorder(Journal& j) : journal(j) {}
    Journal& journal;
    std::function<void(const Collision2D&)> onCollisionEnter;
    std::function<void(Collider2D&)> onTriggerEnter;
    /// What an enter callback carried (its contact span is valid during the callback only).
    struct EnterInfo {
        Collider2D* collider;
        Collider2D* otherCollider;
        GameObject* gameObject;
        Rigidbody2D* rigidbody;
        Rigidbody2D* otherRigidbody;
        std::vector<ContactPoint2D> contacts;
        Vec2 relativeVelocity;
    };
    std::vector<EnterInfo> enters;

    void OnCollisionEnter2D(const Collision2D& c) override {
        Add("Enter", c.gameObject->name);
        enters.push_back({c.collider, c.otherCollider, c.gameObject, c.rigidbody, c.otherRigidbody,
                          std::vector<ContactPoint2D>(c.contacts.begin(), c.contacts.end()), c.relativeVelocity});
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionStay2D(const Collision2D& c) override { Add("Stay", c.gameObject->name); }
    void OnCollisionExit2D(const Collision2D& c) override { Add("Exit", c.gameObject->name); }
    void OnTriggerEnter2D(Collider2D& other) override {
        Add("TriggerEnter", other.gameObject().name);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerStay2D(Collider2D& other) override { Add("TriggerStay", other.gameObject().name); }
    void OnTriggerExit2D(Collider2D& other) override { Add("TriggerExit", other.gameObject().name); }

private:
    void Add(const std::string& kind, const std::string& other) { journal.lines.push_back(gameObject().name + ":" + kind + ":" + other); }
};

/// Moves its object by `delta` every physics step (what a tween or a mover does to a transform).
class Mover final : public Component {
public:
    Vec2 delta;
    int steps = -1;   // -1: forever
protected:
    void FixedUpdate() override {
        if (steps == 0) return;
        if (steps > 0) --steps;
        transform().SetPosition(transform().position() + Vec3(delta));
    }
};

}  // namespace jf::test
