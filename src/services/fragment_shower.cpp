/*
 * Moves a set of child pieces along arcs worked out from the time since the effect was switched
 * on. Awake records each piece's resting pose once; OnEnable restarts the clock, and Update places
 * the pieces until the lifetime ends and the object is recycled.
 */
#include "services/fragment_shower.hpp"

#include <algorithm>

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace jf {

void FragmentShower::Awake() {
    // The template's layout of the pieces is where every shower starts from.
    for (Transform* child : transform().children()) {
        GameObject& piece = child->gameObject();
        SpriteRenderer* sprite = piece.GetComponent<SpriteRenderer>();
        pieces.push_back({piece.Self(), sprite ? sprite->SelfRef(sprite) : ComponentRef<SpriteRenderer>{},
                          child->localPosition(), child->localRotation()});
    }
}

void FragmentShower::OnEnable() {
    startedAt = scene().time().time;
    // A reused effect still holds its last pose and alpha; placing at time 0 restores both before
    // the first Update.
    Place(0.0f);
}

float FragmentShower::elapsed() const { return static_cast<float>(scene().time().time - startedAt); }

void FragmentShower::Update() {
    float t = elapsed();
    if (t >= lifetime) {
        scene().System<ObjectPool>().Recycle(gameObject());
        return;
    }
    Place(t);
}

void FragmentShower::Place(float t) {
    // With the default 0.35 and 0.8, t = 0.575 gives fade 0.5 and alpha 0.5. The condition keeps
    // the divisor above zero.
    float fade = lifetime > fadeStart ? (t - fadeStart) / (lifetime - fadeStart) : 1.0f;
    float alpha = 1.0f - std::clamp(fade, 0.0f, 1.0f);
    for (Piece& p : pieces) {
        GameObject* piece = p.object.Get();
        if (!piece) continue;
        // A piece at home (-0.25, 0.25) starts at (-3, 10) with the defaults.
        Vec3 velocity{p.home.x * spread, kick + p.home.y * spread, 0.0f};
        piece->transform().SetLocalPosition(
            {p.home.x + velocity.x * t, p.home.y + velocity.y * t - 0.5f * gravity * t * t, p.home.z});
        piece->transform().SetLocalRotation(p.homeRotation + (p.home.x < 0.0f ? spin : -spin) * t);
        if (SpriteRenderer* sprite = p.sprite.Get()) sprite->color.a = alpha;
    }
}

}  // namespace jf
