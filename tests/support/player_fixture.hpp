#pragma once
// A headless scene for the character tests: the managers and a player built in code like the
// one in the game scene (so a test can leave a part out), ground to stand on, and helpers to
// step time and press keys. Level-object tests use the shipped scene instead (level_fixture.hpp).

#include <memory>

#include "core/character_input.hpp"
#include "core/character_interact.hpp"
#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/game_manager.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "platform/events/event_bus.hpp"

namespace jf::testing {

/// Layers of the default table.
inline constexpr int kGround = 1;
inline constexpr int kObjectInteract = 2;
inline constexpr int kPlayer = 3;

struct PlayerFixture {
    /// What the player is built with.
    struct Build {
        bool bodyCollider = true;   ///< the capsule the body stands and collides with
    };

    std::shared_ptr<MemoryPrefs> prefs = std::make_shared<MemoryPrefs>();
    Scene scene;
    PlayerController* player = nullptr;
    CharacterMovement* movement = nullptr;
    CharacterInteract* interact = nullptr;
    CharacterInput* input = nullptr;
    CharacterView* view = nullptr;
    Rigidbody2D* body = nullptr;

    PlayerFixture() : PlayerFixture(Build{}) {}
    explicit PlayerFixture(Build build) {
        scene.SetService<Prefs>(prefs);
        scene.CreateObject("UserConfig").AddComponent<UserConfig>();
        auto& gm = scene.CreateObject("GameManager").AddComponent<GameManager>();
        gm.layerGround = LayerMask::Of(kGround) | LayerMask::Of(kObjectInteract);
        gm.layerObjectInteract = LayerMask::Of(kObjectInteract);
        scene.CreateObject("MapManager").AddComponent<MapManager>();
        BuildPlayer(build);
    }
    ~PlayerFixture() { Log::SetDiagnosticsEnabled(true); }

    void BuildPlayer(const Build& build) {
        Scene::ConstructionScope scope(scene);
        GameObject& go = scene.CreateObject("Player");
        go.tag = "Player";
        go.layer = kPlayer;
        body = &go.AddComponent<Rigidbody2D>();
        body->mass = 1.5f;
        body->gravityScale = 3.0f;
        body->freezeRotation = true;
        CapsuleCollider2D* capsule = nullptr;
        if (build.bodyCollider) {
            capsule = &go.AddComponent<CapsuleCollider2D>();
            capsule->size = {0.6f, 0.95f};
            capsule->offset = {0.0f, 0.48f};
            capsule->material.friction = 0.0f;
        }
        GameObject& graphics = scene.CreateObject("Graphics", &go.transform());
        (void)graphics;
        GameObject& feet = scene.CreateObject("GroundCheck", &go.transform());
        feet.transform().SetLocalPosition({0.0f, 0.02f, 0.0f});
        GameObject& head = scene.CreateObject("HeadCheck", &go.transform());
        head.transform().SetLocalPosition({0.0f, 0.93f, 0.0f});
        GameObject& front = scene.CreateObject("BodyCheck", &go.transform());
        front.transform().SetLocalPosition({0.31f, 0.4f, 0.0f});
        movement = &go.AddComponent<CharacterMovement>();
        movement->groundCheck = feet.Self();
        interact = &go.AddComponent<CharacterInteract>();
        interact->headCheck = head.Self();
        interact->groundCheck = feet.Self();
        interact->bodyCheck = front.Self();
        input = &go.AddComponent<CharacterInput>();
        view = &go.AddComponent<CharacterView>();
        view->isPlayer = true;
        player = &go.AddComponent<PlayerController>();
        if (capsule) player->foot = capsule->SelfRef(capsule);
    }

    /// A static box on `layer` with its centre at (x, y).
    GameObject& Box(const char* name, float x, float y, float w, float h, int layer = kGround, bool trigger = false) {
        GameObject& go = scene.CreateObject(name);
        go.layer = layer;
        go.transform().SetPosition({x, y, 0});
        auto& box = go.AddComponent<BoxCollider2D>();
        box.size = {w, h};
        box.isTrigger = trigger;
        return go;
    }

    /// Starts the player at (x, y) as a level start does.
    void StartAt(float x, float y) {
        scene.Frame(0.02f);  // the player's first frame hides it
        player->transform().SetPosition({x, y, 0});
        player->OnStart();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.Frame(0.02f);
    }
    void Press(Key k) { scene.System<Input>().Inject(InputEvent::KeyDown(k)); }
    void Release(Key k) { scene.System<Input>().Inject(InputEvent::KeyUp(k)); }
};

}  // namespace jf::testing
