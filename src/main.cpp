// Jestfall: starts a window, a headless run, a settings dump or a content check.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/game_content.hpp"
#include "core/game_registry.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/anim/skeleton_data.hpp"
#include "platform/app/app.hpp"
#include "platform/app/command_line.hpp"
#include "platform/app/line_file.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/content/content_check.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/content/template.hpp"
#include "platform/content/template_library.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/prefs/data_dir.hpp"
#include "platform/prefs/sqlite_prefs.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/services/analytics.hpp"
#include "platform/ui/replay_player.hpp"
#include "services/sound_and_audio_manager.hpp"

namespace jf {
namespace {

const std::string kContentDir = JF_SOURCE_CONTENT_DIR;

/// The levels played in this run, and how the last one ended. Until the screens exist, a
/// finished level leads straight into the next start: a win into the next level, a loss into
/// the same one again.
class Session {
public:
    Session(App& app, const CommandLine& options) : app(app), options(options) {
        if (!options.traceFile.empty()) trace = std::make_unique<LineFile>(options.traceFile);
        EventBus& bus = app.scene().System<EventBus>();
        wonSub = bus.Subscribe(std::string(PlayerController::kWinEvent), [this](const EventValue&) { Finish("won"); });
        lostSub = bus.Subscribe(std::string(PlayerController::kLoseEvent), [this](const EventValue&) { Finish("lost"); });
    }

    /// Called after every frame; true when a headless run is over.
    bool AfterFrame() {
        Scene& scene = app.scene();
        if (!started) {
            // The game scene is up once its managers have registered and the player exists.
            if (MapManager::Registered() && PlayerController::Registered() && UserConfig::Instance()) {
                started = true;
                // A stored level the game no longer has starts the nearest one that exists.
                UserConfig* config = UserConfig::Instance();
                int level = options.level.value_or(config->ValidLevel(MapManager::Registered()->levelCount()));
                StartLevel(level);
            }
            return false;
        }
        if (trace && levelStarted) WriteTrace();
        if (pendingRestart && scene.time().time >= restartAt) {
            pendingRestart = false;
            StartLevel(nextLevel);
        }
        return options.level && outcome.has_value();
    }

    /// The JSON line of a headless run.
    std::string Report() const {
        nlohmann::json line;
        line["level"] = level;
        line["outcome"] = outcome.value_or("timeout");
        double seconds = (outcome ? outcomeAt : app.scene().time().time) - levelStart;
        line["seconds"] = std::round(seconds * 100.0) / 100.0;
        line["deaths"] = deaths;
        line["coins"] = coins;
        return line.dump();
    }

    bool failed() const { return broken; }

private:
    void StartLevel(int number) {
        MapManager* maps = MapManager::Registered();
        UserConfig* config = UserConfig::Instance();
        if (!maps || !config) return;
        if (number < 1 || number > maps->levelCount()) {
            Log::Error("there is no level " + std::to_string(number) + " (the game has " +
                       std::to_string(maps->levelCount()) + ")");
            broken = true;
            outcome = "missing";
            outcomeAt = app.scene().time().time;
            return;
        }
        level = number;
        outcome.reset();
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Registered()) sound->PlayIngameMusic();
        config->SetLevel(number);
        maps->OnStart(number - 1);
        levelStart = app.scene().time().time;
        levelStarted = true;
        deathsBefore = config->AmountDie();
        if (!options.replayFile.empty() && !replayStarted) {
            replayStarted = true;
            try {
                app.SetReplay(std::make_unique<ReplayPlayer>(ReplayScript::Load(options.replayFile)));
            } catch (const std::exception& e) {
                Log::Error(e.what());
                broken = true;
            }
        }
        if (!options.recordFile.empty() && !recordStarted) {
            recordStarted = true;
            app.SetRecording(options.recordFile);
        }
    }

    void Finish(const char* how) {
        if (!levelStarted || outcome) return;
        outcome = how;
        outcomeAt = app.scene().time().time;
        UserConfig* config = UserConfig::Instance();
        deaths = config ? config->AmountDie() - deathsBefore : 0;
        PlayerController* player = PlayerController::Registered();
        coins = player ? player->coinCollected : 0;
        if (options.level) return;  // a run of one level ends here
        // Without screens, the next attempt follows at once.
        pendingRestart = true;
        restartAt = outcomeAt + 1.0;
        MapManager* maps = MapManager::Registered();
        int count = maps ? maps->levelCount() : 1;
        nextLevel = std::string(how) == "won" ? (level % std::max(1, count)) + 1 : level;
    }

    void WriteTrace() {
        PlayerController* player = PlayerController::Registered();
        if (!player) return;
        nlohmann::json line;
        line["t"] = std::round((app.scene().time().time - levelStart) * 1000.0) / 1000.0;
        Vec3 p = player->transform().position();
        line["x"] = std::round(p.x * 1000.0) / 1000.0;
        line["y"] = std::round(p.y * 1000.0) / 1000.0;
        if (CharacterMovement* m = player->Movement()) {
            if (Rigidbody2D* rb = m->Body()) {
                line["vx"] = std::round(rb->velocity.x * 1000.0) / 1000.0;
                line["vy"] = std::round(rb->velocity.y * 1000.0) / 1000.0;
            }
            line["jumping"] = m->isJumping;
        }
        if (CharacterView* v = player->View()) line["state"] = static_cast<int>(v->eStateCharacter);
        line["control"] = player->playerHasControl;
        line["visible"] = player->gameObject().activeSelf();
        trace->Write(line.dump());
    }

    App& app;
    const CommandLine& options;
    std::unique_ptr<LineFile> trace;
    Subscription wonSub;
    Subscription lostSub;
    bool started = false;
    bool levelStarted = false;
    bool replayStarted = false;
    bool recordStarted = false;
    bool broken = false;
    int level = 0;
    double levelStart = 0.0;
    std::optional<std::string> outcome;
    double outcomeAt = 0.0;
    int deathsBefore = 0;
    int deaths = 0;
    int coins = 0;
    bool pendingRestart = false;
    double restartAt = 0.0;
    int nextLevel = 1;
};

// Prints the stored settings as JSON; only reads: nothing on disk is made, moved or repaired.
int PrintPrefs(const CommandLine& options) {
    std::string error;
    auto prefs = SqlitePrefs::OpenReadOnly(SettingsPath(ResolveDataDir(options.dataDir)), error);
    if (!prefs) {
        std::cerr << "jestfall: " << error << "\n";
        return 1;
    }
    std::cout << PrefsToJson(*prefs) << "\n";
    return 0;
}

// Puts the frame-rate overlay over every scene of the run.
void ShowFrameRate(Scene& scene, const GameContent& content) {
    std::vector<ContentError> errors;
    std::shared_ptr<const Template> overlay = content.library()->Get("show_fps", &errors);
    if (!overlay) {
        for (const ContentError& e : errors) Log::Error(e.What());
        return;
    }
    scene.Instantiate(*overlay).DontDestroyOnLoad();
}

int CheckContentCommand(const CommandLine& options) {
    GameContent content(options.contentDir.empty() ? kContentDir : options.contentDir);
    return RunContentCheck(content.contentDir(), content.registry(), MapManager::CheckRules(content.registry()), std::cout);
}

int Play(const CommandLine& options) {
    bool headless = options.mode == CommandLine::Mode::Headless;
    std::string dataDir = ResolveDataDir(options.dataDir);
    std::shared_ptr<Prefs> prefs = SqlitePrefs::Open(SettingsPath(dataDir));
    auto analytics = std::make_shared<JsonLinesAnalytics>(dataDir + "/analytics.jsonl");

    // The content outlives the run: the scene loader may still be reading files when it ends.
    GameContent content(kContentDir);
    AppSettings settings;
    settings.headless = headless;
    settings.fullscreen = options.fullscreen;
    settings.mute = options.mute || headless;
    std::string error;
    std::unique_ptr<App> app = App::Open(settings, &error);
    if (!app) {
        std::cerr << "jestfall: " << error << "\n";
        return 1;
    }
    Scene& scene = app->scene();
    scene.SetService<Prefs>(prefs);
    scene.SetService<AnalyticsService>(analytics);
    content.Provide(scene);
    if (options.fps) ShowFrameRate(scene, content);
    std::shared_ptr<AsyncOperation> first = scene.System<SceneLoader>().LoadAsync(0);

    if (!options.screenshotFile.empty()) app->ScheduleScreenshot(options.screenshotFile, options.screenshotAt);
    Session session(*app, options);
    bool screenshotOnly = headless && !options.screenshotFile.empty() && !options.level;
    double limit = (headless || options.maxSecondsGiven) ? options.maxSeconds : 0.0;
    app->Run(limit, [&] {
        if (first->failed()) return true;
        bool over = session.AfterFrame();
        if (screenshotOnly && app->runTime() >= options.screenshotAt) return true;
        return over || session.failed();
    });
    if (first->failed()) {
        for (const ContentError& e : first->errors()) std::cerr << "jestfall: " << e.What() << "\n";
        return 1;
    }
    if (headless) std::cout << session.Report() << std::endl;
    if (!app->lastError().empty()) return 1;
    return session.failed() ? 1 : 0;
}

}  // namespace
}  // namespace jf

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    jf::CommandLineResult parsed = jf::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "jestfall: " << parsed.error << "\n";
        return 2;
    }
    switch (parsed.options.mode) {
        case jf::CommandLine::Mode::Help: std::cout << jf::CommandLineHelp(); return 0;
        case jf::CommandLine::Mode::PrintPrefs: return jf::PrintPrefs(parsed.options);
        case jf::CommandLine::Mode::CheckContent: return jf::CheckContentCommand(parsed.options);
        default: return jf::Play(parsed.options);
    }
}
