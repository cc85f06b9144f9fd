#pragma once
// The test ground of level objects: the shipped game scene (its managers, the player as the
// game builds it, the camera) in a headless scene, in which a test places shipped templates or
// small ones written inline, starts the player somewhere, plays scripted input and then looks
// at what a player would see: a level won or lost, a death counted, a block moved or gone.
//
//   LevelFixture f;
//   f.Ground({0, -0.5f}, {20, 1});             // a floor whose top is at y = 0
//   f.Spawn("flag_goal", {4, 2});               // a template of content/prefabs/
//   f.StartAt({0, 0});                          // the player's feet, as a level start puts them
//   f.Play("0.00 down Right");                  // replay text, times in seconds from now
//   EXPECT_TRUE(f.RunUntil([&] { return f.won(); }, 3.0f));
//
// A template that does not load or a replay that cannot be read throws, naming the problem,
// which fails the test with that message.

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/content/template_library.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/input.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/ui/replay_player.hpp"
#include "support/game_fixture.hpp"

namespace jf::testing {

/// The game scene with no level in it: a test builds the few objects it needs.
struct LevelFixture : GameFixture {
    /// The length of a frame (one physics step), as in headless runs.
    static constexpr float kFrame = 0.02f;


    /// Loads the game scene with character `skin` in use; throws when it does not load.
    explicit LevelFixture(int skin = 0) : GameFixture(skin) {
        if (!loaded) throw std::runtime_error("the game scene does not load: " + JoinErrors(errors));
        // The home screen is the first screen of the game; a level test plays without it.
        if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(false);
    }

    // --- Building ---------------------------------------------------------------------------

    /// An instance of the shipped template `name` with its origin at `at`.
    GameObject& Spawn(std::string_view name, Vec2 at) {
        std::vector<ContentError> problems;
        std::shared_ptr<const Template> t = content.library()->Get(name, &problems);
        if (!t) throw std::runtime_error("template \"" + std::string(name) + "\" does not load: " + JoinErrors(problems));
        return scene->Instantiate(*t, {at.x, at.y, 0.0f}, 0.0f);
    }

    /// An instance of a template written inline (the JSON of a template file, as described in
    /// content/README.md; it may nest shipped templates) with its origin at `at`.
    GameObject& SpawnJson(std::string_view json, Vec2 at = {}) {
        const std::string name = "inline_" + std::to_string(++inlineTemplates);
        std::vector<ContentError> problems;
        std::shared_ptr<const Template> t = content.library()->AddTemplate(name, json, name + ".json", problems);
        if (!t) throw std::runtime_error("inline template does not load: " + JoinErrors(problems));
        return scene->Instantiate(*t, {at.x, at.y, 0.0f}, 0.0f);
    }

    /// A solid block of ground (tag "Ground" on layer Ground) with its centre at `centre`.
    GameObject& Ground(Vec2 centre, Vec2 size) {
        Scene::ConstructionScope building(*scene);
        GameObject& go = scene->CreateObject("Ground");
        go.tag = "Ground";
        go.layer = Layer("Ground");
        go.transform().SetPosition({centre.x, centre.y, 0.0f});
        go.AddComponent<BoxCollider2D>().size = size;
        return go;
    }

    /// The number of the layer named `name` in the game's layer table.
    int Layer(std::string_view name) const {
        int layer = content.layers().NameToLayer(name);
        if (layer < 0) throw std::runtime_error("no layer \"" + std::string(name) + "\"");
        return layer;
    }

    // --- The player -------------------------------------------------------------------------

    /// Starts the player with its feet at `feet`, as a level start does.
    void StartAt(Vec2 feet) {
        player().transform().SetPosition({feet.x, feet.y, 0.0f});
        player().OnStart();
    }
    /// Where the player's feet are.
    Vec2 feet() { return player().transform().position().xy(); }
    /// The player's rigid body.
    Rigidbody2D& body() { return *player().gameObject().GetComponent<Rigidbody2D>(); }
    /// Deaths counted in the progress store.
    int deaths() { return UserConfig::Instance()->AmountDie(); }
    /// True while the win screen is open.
    bool won() const { return WinScreenOpen(); }
    /// True while the lose screen is open.
    bool lost() const { return LoseScreenOpen(); }
    /// Win and lose screens open (an open screen takes no second opening).
    int wins() const { return won() ? 1 : 0; }
    int loses() const { return lost() ? 1 : 0; }

    // --- Time and input ---------------------------------------------------------------------

    /// Runs frames for `seconds` of game time.
    void Seconds(float seconds) { Step(Frames(seconds)); }
    /// Runs frames until `done` holds (looked at before each frame and at the end) or `seconds`
    /// have passed; true when it held.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = Frames(seconds); i > 0; --i) {
            if (done()) return true;
            scene->Frame(kFrame);
        }
        return done();
    }
    /// Holds a key down (from the next frame on).
    void Press(Key key) { scene->System<Input>().Inject(InputEvent::KeyDown(key)); }
    /// Lets a key go.
    void Release(Key key) { scene->System<Input>().Inject(InputEvent::KeyUp(key)); }
    /// Plays replay text (one step a line: "0.20 down Right", "0.50 tap Space", "1.00 up Right";
    /// times in seconds from now) frame by frame until its last step has been played.
    void Play(std::string_view script) {
        ReplayPlayer replay(ReplayScript::Parse(script, "inline replay"));
        for (int frame = 0; !replay.finished(); ++frame) {
            replay.Advance(frame * static_cast<double>(kFrame), *scene);
            scene->Frame(kFrame);
        }
        if (!replay.errors().empty()) throw std::runtime_error(replay.errors().front());
    }

    /// Frames in `seconds` of game time.
    static int Frames(float seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

private:
    int inlineTemplates = 0;
};

}  // namespace jf::testing
