// Jestfall: starts a window, a headless run, a settings dump or a content check.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/game_content.hpp"
#include "core/game_registry.hpp"
#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "platform/anim/skeleton_data.hpp"
#include "platform/app/app.hpp"
#include "platform/app/command_line.hpp"
#include "platform/app/line_file.hpp"
#include "platform/app/process_stats.hpp"
#include "platform/app/stop_signals.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/content/content_check.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/json_file.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/content/template.hpp"
#include "platform/content/template_library.hpp"
#include "platform/input/replay_script.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/prefs/data_dir.hpp"
#include "platform/prefs/sqlite_prefs.hpp"
#include "platform/render/sprite_atlas.hpp"
#include "platform/render/window.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/remote_config.hpp"
#include "platform/services/house_ad_network.hpp"
#include "platform/services/link_opener.hpp"
#include "platform/ui/replay_player.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/lose_ui.hpp"
#include "screens/ui_manager.hpp"
#include "screens/win_ui.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf {
namespace {

const std::string kContentDir = JF_SOURCE_CONTENT_DIR;

/// The levels played in this run, and how the last one ended. The win and lose screens end a
/// level; from there the player goes on through their buttons, as in the game.
class Session {
public:
    Session(App& app, const CommandLine& options, TemplateLibrary& library)
        : app(app), options(options), library(library) {
        if (!options.traceFile.empty()) trace = std::make_unique<LineFile>(options.traceFile);
    }

    /// Called before every frame is drawn. A run started on a level never shows the home
    /// screen: it goes before the game scene's first picture, so the first frames read none of
    /// its art.
    void BeforeDraw() {
        if (!options.level || homeHidden) return;
        if (HomeUI* home = HomeUI::Current()) {
            home->gameObject().SetActive(false);
            homeHidden = true;
        }
    }

    /// Called after every frame; true when a headless run is over.
    bool AfterFrame() {
        if (!started) {
            // The game scene is up once its managers have registered and the player exists.
            if (MapManager::Registered() && PlayerController::Registered() && UserConfig::Instance()) {
                started = true;
                // Without --level the player starts at the home screen and the screens start
                // the levels; replays and recordings then begin with the home screen.
                if (options.level) StartLevel(*options.level);
                else StartInputFiles();
            }
            return false;
        }
        // A level started by the screens (a level button) is followed like one started here.
        // (A level left for the level selection keeps its outcome.)
        if (MapManager* maps = MapManager::Registered();
            maps && maps->currentMap.Get() && maps->currentMap.Get() != followedMap.Get())
            if (UserConfig* config = UserConfig::Instance()) FollowLevel(config->Level());
        if (levelStarted && !levelFramesFrom) {
            // This frame was the first one drawn of the level.
            firstLevelFrame = SecondsSinceProcessStart();
            levelFramesFrom = app.framesDrawn() > 0 ? app.framesDrawn() - 1 : 0;
            levelCpuFrom = ProcessCpuSeconds();
        }
        if (trace && levelStarted) WriteTrace();
        // A level ends when its win or lose screen has opened, and so has done its work: the
        // win stored and its keys paid, the death counted.
        if (UIManager* screens = UIManager::Registered()) {
            if (ScreenOpen(screens->winUI.Get())) Finish("won");
            else if (ScreenOpen(screens->loseUI.Get())) Finish("lost");
        }
        return options.level && outcome.has_value();
    }

    /// The JSON line of a headless run.
    std::string Report() const {
        nlohmann::json line;
        // No level is known when the game scene itself could not be loaded.
        if (level > 0) line["level"] = level;
        else line["level"] = nullptr;
        line["outcome"] = outcome.value_or(stopped ? "stopped" : "timeout");
        double seconds = (outcome ? outcomeAt : app.scene().time().time) - levelStart;
        line["seconds"] = std::round(seconds * 100.0) / 100.0;
        line["deaths"] = deaths;
        line["coins"] = coins;
        // The links the run kept instead of opening them (the store page behind the rate prompt).
        if (const auto* kept = dynamic_cast<const KeptLinks*>(app.scene().Service<LinkOpener>());
            kept && !kept->opened().empty())
            line["links"] = kept->opened();
        return line.dump();
    }

    /// The JSON line of --frame-stats: frames drawn, the first frame of the level, the CPU time
    /// per frame since then and the resident memory.
    std::string FrameStats() const {
        nlohmann::json line;
        line["renderer"] = app.window().renderer().name();
        line["frames"] = app.framesDrawn();
        auto rounded = [](double v, double unit) { return std::round(v / unit) * unit; };
        if (firstLevelFrame) line["firstLevelFrame"] = rounded(*firstLevelFrame, 0.001);
        else line["firstLevelFrame"] = nullptr;
        std::uint64_t frames = levelFramesFrom ? app.framesDrawn() - *levelFramesFrom : 0;
        line["levelFrames"] = frames;
        if (frames > 0)
            line["levelCpuPerFrameMs"] = rounded((ProcessCpuSeconds() - levelCpuFrom) * 1000.0 / static_cast<double>(frames), 0.01);
        else line["levelCpuPerFrameMs"] = nullptr;
        ResidentMemory memory = ProcessResidentMemory();
        line["peakMemoryMiB"] = rounded(static_cast<double>(memory.peakKiB) / 1024.0, 0.1);
        line["residentMiB"] = rounded(static_cast<double>(memory.nowKiB) / 1024.0, 0.1);
        return line.dump();
    }

    bool failed() const { return broken; }
    /// The run was ended from outside (a stop signal) before its outcome.
    void MarkStopped() { stopped = true; }
    /// The run could not start its game scene: nothing was played.
    void MarkBroken() {
        broken = true;
        if (!outcome) {
            level = options.level.value_or(0);
            outcome = "broken";
        }
    }

private:
    template <class S>
    static bool ScreenOpen(const S* screen) { return screen && screen->gameObject().activeSelf(); }

    void StartLevel(int number) {
        MapManager* maps = MapManager::Registered();
        UserConfig* config = UserConfig::Instance();
        if (!maps || !config) return;
        if (number < 1 || number > maps->levelCount()) {
            Log::Error("there is no level " + std::to_string(number) + " (the game has " +
                       std::to_string(maps->levelCount()) + ")");
            broken = true;
            level = number;
            outcome = "missing";
            outcomeAt = app.scene().time().time;
            if (Application* application = app.scene().Service<Application>(); application && !application->headless)
                application->Fail("There is no level " + std::to_string(number),
                                  {"the game has " + std::to_string(maps->levelCount()) + " levels"});
            return;
        }
        if (!maps->prefabMaps[static_cast<std::size_t>(number - 1)]) {
            LevelBroken(number);
            return;
        }
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Registered()) sound->PlayIngameMusic();
        config->SetLevel(number);
        if (UIManager* screens = UIManager::Registered())
            if (InGameUI* hud = screens->ingameUI.Get()) hud->OnStart();
        if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(false);
        maps->OnStart(number - 1);
        FollowLevel(number);
        StartInputFiles();
    }

    // From now on the run's report, trace and outcome are those of level `number`.
    void FollowLevel(int number) {
        level = number;
        outcome.reset();
        levelStart = app.scene().time().time;
        levelStarted = true;
        UserConfig* config = UserConfig::Instance();
        deathsBefore = config ? config->AmountDie() : 0;
        deaths = 0;
        coins = 0;
        MapManager* maps = MapManager::Registered();
        followedMap = maps ? maps->currentMap : ComponentRef<MapController>{};
    }

    void StartInputFiles() {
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

    // A level whose map could not be loaded: a headless run or a window started on it ends
    // with its problems; a window that came to it from another level goes on to the next one.
    void LevelBroken(int number) {
        std::vector<std::string> problems = LevelProblems(number);
        std::string headline = "level " + std::to_string(number) + " could not be loaded";
        Log::Error(headline + (problems.empty() ? "" : ":"));
        for (const std::string& p : problems) Log::Error("  " + p);
        MapManager* maps = MapManager::Registered();
        if (!options.level && !app.scene().Service<Application>()->headless && maps) {
            for (int step = 1; step < maps->levelCount(); ++step) {
                int next = (number - 1 + step) % maps->levelCount() + 1;
                if (maps->prefabMaps[static_cast<std::size_t>(next - 1)]) {
                    Log::Error("going on with level " + std::to_string(next));
                    StartLevel(next);
                    return;
                }
            }
        }
        broken = true;
        level = number;
        outcome = "broken";
        outcomeAt = app.scene().time().time;
        if (problems.empty()) problems.push_back("the game scene has no map for it (prefabMaps of scenes/game.json)");
        if (Application* application = app.scene().Service<Application>(); application && !application->headless)
            application->Fail("Level " + std::to_string(number) + " could not be loaded", std::move(problems));
    }

    // What is wrong with the map file of level `number`, read again from the library, followed
    // by the problems of the templates it names as broken (a typo in a template shows there).
    std::vector<std::string> LevelProblems(int number) {
        std::vector<std::string> names = library.LevelNames();
        std::vector<std::string> out;
        if (number < 1 || number > static_cast<int>(names.size())) return out;
        std::vector<ContentError> errors;
        library.Get(names[static_cast<std::size_t>(number - 1)], &errors);
        const std::string opening = "template \"", closing = "\" has errors";
        std::set<std::string> looked;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            out.push_back(errors[i].What());
            const std::string message = errors[i].message;
            for (std::size_t at = message.find(opening); at != std::string::npos; at = message.find(opening, at + 1)) {
                std::size_t from = at + opening.size(), to = message.find(closing, from);
                if (to == std::string::npos) break;
                std::string name = message.substr(from, to - from);
                if (looked.insert(name).second) library.Get(name, &errors);
            }
        }
        return out;
    }

    void Finish(const char* how) {
        if (!levelStarted || outcome) return;
        outcome = how;
        outcomeAt = app.scene().time().time;
        UserConfig* config = UserConfig::Instance();
        deaths = config ? config->AmountDie() - deathsBefore : 0;
        PlayerController* player = PlayerController::Registered();
        coins = player ? player->coinCollected : 0;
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
    TemplateLibrary& library;
    std::unique_ptr<LineFile> trace;
    ComponentRef<MapController> followedMap;
    bool started = false;
    bool levelStarted = false;
    bool replayStarted = false;
    bool recordStarted = false;
    bool broken = false;
    bool stopped = false;
    int level = 0;
    double levelStart = 0.0;
    std::optional<std::string> outcome;
    double outcomeAt = 0.0;
    std::optional<double> firstLevelFrame;
    bool homeHidden = false;
    std::optional<std::uint64_t> levelFramesFrom;
    double levelCpuFrom = 0.0;
    int deathsBefore = 0;
    int deaths = 0;
    int coins = 0;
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

// Gives the run its advertising service: the house-ad network with the publisher's settings of
// config/ads.json, behaving as --ads (or JESTFALL_ADS) asks; a headless run uses the test mode
// unless told otherwise. A file with problems is reported
// and the game plays on without advertisements.
void InstallAds(Scene& scene, const GameContent& content, const CommandLine& options) {
    std::string path = content.contentDir() + "/config/ads.json";
    std::string text, problem;
    if (!ReadContentFile(path, text, problem)) {
        Log::Error(path + ": " + problem + "; the game plays without advertisements");
        return;
    }
    AdSettings keys;
    HouseAdSettings house;
    std::vector<ContentError> errors;
    bool ok = ParseAdSettings(text, path, keys, errors);
    ok = ParseHouseAdSettings(text, path, house, errors) && ok;
    if (!ok) {
        for (const ContentError& e : errors) Log::Error(e.What());
        Log::Error("the game plays without advertisements");
        return;
    }
    std::string mode = options.adsMode;
    if (mode.empty())
        if (const char* env = std::getenv("JESTFALL_ADS"); env && *env) mode = env;
    // Nobody closes an advertisement in a headless run: unless told otherwise they close by themselves.
    if (mode.empty() && options.mode == CommandLine::Mode::Headless) mode = "test";
    if (!mode.empty()) {
        bool test = false;
        std::optional<HouseAdAutoplay> autoplay = HouseAdModeFromName(mode, &test);
        if (!autoplay) Log::Error("JESTFALL_ADS=" + mode + " is none of normal, test and test-closed; using normal");
        else if (test) house.UseTestMode(*autoplay);
    }
    HouseAdNetwork::Install(scene, keys, std::move(house));
}

int CheckContentCommand(const CommandLine& options) {
    GameContent content(options.contentDir.empty() ? kContentDir : options.contentDir);
    return RunContentCheck(content.contentDir(), content.registry(), MapManager::CheckRules(content.registry()), std::cout);
}

std::vector<std::string> Messages(const std::vector<ContentError>& errors) {
    std::vector<std::string> out;
    for (const ContentError& e : errors) out.push_back(e.What());
    return out;
}

int Play(const CommandLine& options) {
    bool headless = options.mode == CommandLine::Mode::Headless;
    // Before SDL starts, so that Ctrl+C and SIGTERM end the run through its normal exit.
    StopSignals::Install();
    std::string dataDir = ResolveDataDir(options.dataDir);
    std::shared_ptr<Prefs> prefs = SqlitePrefs::Open(SettingsPath(dataDir));
    auto analytics = std::make_shared<JsonLinesAnalytics>(dataDir + "/analytics.jsonl");

    // The content outlives the run: the scene loader may still be reading files when it ends.
    GameContent content(options.contentDir.empty() ? kContentDir : options.contentDir);
    // The game scene's levels and templates are read while the window opens.
    content.ReadAhead("game");
    RemoteConfigSource remoteSource;
    remoteSource.contentFile = content.contentDir() + "/config/" + std::string(kRemoteConfigFileName);
    remoteSource.dataDirFile = dataDir + "/" + std::string(kRemoteConfigFileName);
    remoteSource.url = options.remoteConfigUrl;
    auto remoteConfig = std::make_shared<LocalRemoteConfig>(std::move(remoteSource));
    AppSettings settings;
    settings.headless = headless;
    settings.fullscreen = options.fullscreen;
    settings.mute = options.mute || headless;
    settings.width = options.width;
    settings.height = options.height;
    settings.renderer = options.renderer == "gl"         ? RendererKind::Default
                        : options.renderer == "software" ? RendererKind::Software
                                                         : RendererKind::Auto;
    // A headless run keeps its fixed seed; a player sees another loading tip each time.
    if (!headless) settings.seed = std::random_device{}();
    std::string error;
    std::unique_ptr<App> app = App::Open(settings, &error);
    if (!app) {
        std::cerr << "jestfall: " << error << "\n";
        return 1;
    }
    Scene& scene = app->scene();
    scene.SetService<Prefs>(prefs);
    scene.SetService<AnalyticsService>(analytics);
    scene.SetService<RemoteConfigService>(remoteConfig);
    // A headless run never starts a browser: it keeps the links it would open.
    if (headless) scene.SetService<LinkOpener>(std::make_shared<KeptLinks>());
    else scene.SetService<LinkOpener>(std::make_shared<SystemLinkOpener>());
    content.Provide(scene);
    InstallAds(scene, content, options);
    if (options.fps) ShowFrameRate(scene, content);
    std::shared_ptr<AsyncOperation> first = scene.System<SceneLoader>().LoadAsync(0);

    if (!options.screenshotFile.empty()) app->ScheduleScreenshot(options.screenshotFile, options.screenshotAt);
    Session session(*app, options, *content.library());
    // A headless picture ends the run once taken, unless a replay or a time limit asks for more.
    bool stopAfterPicture = headless && !options.screenshotFile.empty() && options.replayFile.empty() &&
                            !options.maxSecondsGiven;
    double limit = (headless || options.maxSecondsGiven) ? options.maxSeconds : 0.0;
    Application* application = scene.Service<Application>();
    app->SetBeforeDraw([&] { session.BeforeDraw(); });
    RunEnd end = app->Run(limit, [&] {
        if (first->failed()) {
            application->Fail("The game cannot start: scene \"" + first->scene() + "\" could not be loaded",
                              Messages(first->errors()));
            return true;
        }
        bool over = session.AfterFrame();
        if (stopAfterPicture && !app->screenshotPending()) return true;
        return over || session.failed();
    });

    int status = 0;
    if (const RunFailure* failed = app->failure()) {
        // The problems themselves were printed as they were found.
        std::cerr << "jestfall: " << failed->title << " (" << failed->problems.size()
                  << (failed->problems.size() == 1 ? " problem" : " problems") << ")\n";
        session.MarkBroken();
        status = 1;
    }
    if (end == RunEnd::Signalled) session.MarkStopped();
    if (app->screenshotPending() && end != RunEnd::Signalled && !app->failure()) {
        std::cerr << "jestfall: the run ended at " << app->runTime() << " s, before the screenshot at --at "
                  << options.screenshotAt << " s; no picture was written\n";
        status = 1;
    }
    if (headless) std::cout << session.Report() << std::endl;
    if (options.frameStats) std::cout << session.FrameStats() << std::endl;
    if (!app->lastError().empty() || session.failed()) status = 1;
    if (end == RunEnd::Signalled) return StopSignals::ExitStatus(StopSignals::Received());
    return status;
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
