#include "screens/loading_ui.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "core/game_registry.hpp"
#include "platform/app/app.hpp"
#include "platform/content/registry.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/engine/scene.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace jf {

void LoadingUI::Awake() {
    if (Application* app = scene().Service<Application>()) app->targetFrameRate = 60;
}

void LoadingUI::Start() {
    // Without tips there is nothing to pick, and the game loads all the same.
    if (!tips.empty()) {
        int a = scene().RandomRange(0, static_cast<int>(tips.size()));
        if (GameObject* tip = tips[static_cast<std::size_t>(a)].Get()) tip->SetActive(true);
    }
    LoadLevel(1);
}

void LoadingUI::LoadLevel(int sceneIndex) { StartRoutine(LoadAsyncGame(sceneIndex)); }

Routine LoadingUI::LoadAsyncGame(int sceneIndex) {
    std::shared_ptr<AsyncOperation> op = scene().System<SceneLoader>().LoadAsync(sceneIndex);
    op->allowSceneActivation = false;
    for (;;) {
        if (op->isDone()) {
            // The loader has printed the problems; the run shows them instead of the bar.
            if (op->failed())
                if (Application* app = scene().Service<Application>()) {
                    std::vector<std::string> problems;
                    for (const ContentError& e : op->errors()) problems.push_back(e.What());
                    app->Fail("The game cannot start: scene \"" + op->scene() + "\" has problems", std::move(problems));
                }
            co_return;
        }
        if (ShowProgress(op->progress())) op->allowSceneActivation = true;
        co_await nextFrame();
    }
}

bool LoadingUI::ShowProgress(float p) {
    if (Text* txt = loadingTxt.Get()) txt->text = std::to_string(static_cast<int>(std::lround(p * 100.0f))) + "%";
    if (Image* img = loadingImg.Get()) img->fillAmount = p;
    // The loader holds at 0.9 until it may switch to the game; a loader that stops a rounding
    // step above it holds just the same.
    if (p < kHeldProgress) return false;
    if (Image* img = loadingImg.Get()) img->fillAmount = 1.0f;
    return true;
}

void RegisterLoadingUI(Registry& r) {
    r.Component<LoadingUI>("LoadingUI")
        .Field("tips", &LoadingUI::tips)
        .Field("loadingImg", &LoadingUI::loadingImg)
        .Field("loadingTxt", &LoadingUI::loadingTxt);
}

}  // namespace jf
