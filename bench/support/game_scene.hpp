#pragma once
// The shipped game scene for benchmarks, loaded as a run loads it, with the settings in memory.

#include <memory>
#include <stdexcept>
#include <vector>

#include "core/game_content.hpp"
#include "core/map_manager.hpp"
#include "core/user_config.hpp"
#include "platform/engine/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/memory_prefs.hpp"
#include "screens/in_game_ui.hpp"
#include "screens/ui_manager.hpp"

namespace jf::bench {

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
    /// Starts level `number` the way the screens do, with every key of an earlier run let go.
    void Start(int number) {
        for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            scene->System<Input>().Inject(InputEvent::KeyUp(static_cast<Key>(k)));
        scene->Frame(0.02f);
        UserConfig::Instance()->SetLevel(number);
        if (InGameUI* hud = UIManager::Instance()->ingameUI.Get()) hud->OnStart();
        MapManager::Instance()->OnStart(number - 1);
        scene->Frame(0.02f);
    }
};

}  // namespace jf::bench
