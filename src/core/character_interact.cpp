/*
 * Casts short rays from marker objects to find what is ahead, above and below a character. The
 * face check only answers a question; the head and foot probes also act on what they hit, handling
 * an object once per call however many of the three rays find it. A probe without its marker
 * returns false. Up and down follow the gravity sign of the sibling CharacterMovement, so the
 * probes turn over with the character.
 */
#include "core/character_interact.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/character_movement.hpp"
#include "core/game_names.hpp"
#include "core/game_manager.hpp"
#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/physics/physics_world.hpp"

namespace jf {

CharacterMovement* CharacterInteract::Movement() {
    return movement.Get(*this);
}

float CharacterInteract::GravitySign() {
    CharacterMovement* m = Movement();
    // Without a movement component gravity counts as normal.
    return m ? m->GravitySign() : 1.0f;
}

bool CharacterInteract::IsGiant() const {
    Vec3 s = transform().localScale();
    auto near = [](float a, float b) { return std::fabs(a - b) <= 0.00001f; };
    // A giant is exactly scale (3, 3, 1) within a tiny tolerance; any other size is not.
    return near(s.x, 3.0f) && near(s.y, 3.0f) && near(s.z, 1.0f);
}

bool CharacterInteract::FaceCheck(bool right, eTypeFaceCheck type) {
    GameObject* check = bodyCheck.Get();
    if (!check) return false;
    Vec2 origin;
    Vec2 direction;
    float length = 0.0f;
    if (right) {
        origin = check->transform().position().xy();
        direction = {1, 0};
        length = 0.05f;
    } else {
        // The mirror image of the marker through the character's pivot, at the marker's height.
        Vec3 local = check->transform().localPosition();
        // Negating the whole local position also turns the height over, so only x is used from the
        // result. For an unrotated character of scale 1 at (10, 5) with a direct child marker at
        // local (0.4, 0.2), the ray starts at (9.6, 5.2).
        Vec3 mirrored = transform().TransformPoint(-local);
        origin = {mirrored.x, check->transform().position().y};
        direction = {-1, 0};
        length = 0.1f;
    }
    GameManager* gm = GameManager::Instance();
    // Without a game manager the mask is empty and the way counts as free.
    RaycastHit2D hit = scene().System<PhysicsWorld>().Raycast(origin, direction, length, gm ? gm->layerGround : LayerMask::Nothing());
    if (!hit) return false;
    // An enemy is not stopped by a mushroom, nor a mushroom by an enemy; other hits on the ground
    // layers block both.
    if (type == eTypeFaceCheck::Enemy) return !hit.gameObject->CompareTag(tags::kMushroom);
    return !hit.gameObject->CompareTag(tags::kEnemy);
}

bool CharacterInteract::HeadRaycast(GameObject* obj) {
    GameObject* check = headCheck.Get();
    if (!check) return false;
    GameManager* gm = GameManager::Instance();
    LayerMask mask = gm ? gm->layerObjectInteract : LayerMask::Nothing();
    float k = transform().localScale().x;
    float s = GravitySign();
    Vec3 head = check->transform().position();
    PhysicsWorld& physics = scene().System<PhysicsWorld>();
    bool hitObj = false;
    std::vector<ObjectRef> activated;
    for (int i = 0; i < 3; ++i) {
        // The rays start at -1, 0 and 1 times the spacing, widened by the scale: 0.295 becomes
        // 0.885 to each side at scale 3.
        Vec2 origin{head.x + groundCheckRadius * static_cast<float>(i - 1) * k, head.y};
        RaycastHit2D hit = physics.Raycast(origin, {0, s}, kHeadRayLength, mask);
        if (!hit) continue;
        GameObject* target = hit.gameObject;
        if (target == obj) hitObj = true;
        // A block wide enough to meet two rays would otherwise be activated twice by one hit.
        if (std::find(activated.begin(), activated.end(), target) != activated.end()) continue;
        activated.push_back(target->Self());
        if (auto* block = target->GetComponent<HeadActivation>()) block->Activation();
    }
    return hitObj;
}

bool CharacterInteract::FootRaycast(GameObject* obj, LayerMask layerMask) {
    GameObject* check = groundCheck.Get();
    if (!check) return false;
    float k = transform().localScale().x;
    float s = GravitySign();
    // Grows with the character, 0.3 at scale 3, unlike the head rays, whose length is fixed.
    float length = kFootRayLength * transform().localScale().y;
    bool giant = IsGiant();
    // Position, scale and gravity are read before the first ray, so an activation that changes the
    // character doesn't shift the remaining rays.
    Vec3 feet = check->transform().position();
    PhysicsWorld& physics = scene().System<PhysicsWorld>();
    bool hitObj = false;
    std::vector<ObjectRef> handled;
    for (int i = 0; i < 3; ++i) {
        Vec2 origin{feet.x + groundCheckRadius * static_cast<float>(i - 1) * k, feet.y};
        std::vector<RaycastHit2D> hits = physics.RaycastAll(origin, {0, -s}, length, layerMask);
        for (const RaycastHit2D& hit : hits) {
            // A handle rather than the raw pointer, because activations inside this loop can
            // invalidate later hits.
            ObjectRef target = hit.gameObject->Self();
            // An earlier activation may have destroyed or switched off what the ray found.
            if (!target) continue;
            // The ray may start inside the character's own collider, which must not count as
            // ground or be crushed.
            if (target.Get() == &gameObject()) continue;
            // Noted before the object is handled, so `obj` counts as hit even if it is switched
            // off just below.
            if (target.Get() == obj) hitObj = true;
            if (std::find(handled.begin(), handled.end(), target) != handled.end()) continue;
            handled.push_back(target);
            if (giant) {
                target->SetActive(false);  // a giant crushes whatever it stands on
            } else if (auto* thing = target->GetComponent<FootActivation>()) {
                thing->Activation();
            }
        }
    }
    return hitObj;
}

void RegisterCharacterInteract(Registry& r) {
    r.Component<CharacterInteract>("CharacterInteract")
        .Field("headCheck", &CharacterInteract::headCheck)
        .Field("groundCheck", &CharacterInteract::groundCheck)
        .Field("bodyCheck", &CharacterInteract::bodyCheck)
        .Field("groundCheckRadius", &CharacterInteract::groundCheckRadius);
}

}  // namespace jf
