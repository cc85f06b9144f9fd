#pragma once
// The shipped game scene for benchmarks, loaded as a run loads it, with the settings in memory.
// Besides the shipped levels it plays the benchmark maps of bench/content/levels/, which the
// game never ships: the busiest scenes a player could meet, built of the shipped templates.

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/user_config.hpp"
#include "platform/content/template_library.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "screens/home_ui.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf::bench {

/// The folder of the benchmark content (its levels/ use the shipped tilesets).
inline const std::string kBenchContentDir = JF_SOURCE_CONTENT_DIR "/../bench/content";

struct GameScene {
    GameContent content;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(1);

    GameScene() {
        scene->SetService<Prefs>(std::make_shared<MemoryPrefs>());
        content.Provide(*scene);
        std::vector<ContentError> errors;
        if (!content.LoadSceneNow(*scene, "game", errors)) throw std::runtime_error(JoinErrors(errors));
        scene->Frame(0.02f);
    }
    /// Starts level `number` the way the screens do, with every key of an earlier run let go:
    /// the home screen is hidden, so a drawn frame shows what a player sees in the level.
    void Start(int number) {
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            scene->System<Input>().Inject(InputEvent::KeyUp(static_cast<Key>(k)));
        scene->Frame(0.02f);
        UserConfig::Instance()->SetLevel(number);
        if (InGameUI* hud = UIManager::Instance()->ingameUI.Get()) hud->OnStart();
        if (HomeUI* home = HomeUI::Current()) home->gameObject().SetActive(false);
        MapManager::Instance()->OnStart(number - 1);
        scene->Frame(0.02f);
    }
    /// Adds benchmark map `name` (bench/content/levels/NAME.tmj) after the shipped levels and
    /// returns its level number, for `Start`; throws when it does not load.
    int AddBenchLevel(const std::string& name) {
        const std::string path = kBenchContentDir + "/levels/" + name + ".tmj";
        std::ifstream in(path);
        if (!in) throw std::runtime_error("cannot read " + path);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<ContentError> errors;
        PrefabRef map = content.library()->AddLevel(name, text.str(), path, errors);
        if (!map) throw std::runtime_error(JoinErrors(errors));
        MapManager* maps = MapManager::Instance();
        maps->prefabMaps.push_back(map);
        return maps->levelCount();
    }
};

}  // namespace jf::bench
