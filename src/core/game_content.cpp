/*
 * Assembles a content folder into asset sources, a component registry and a template library, then
 * hands them to scenes. The constructor fills them in order, Provide passes them to a scene as
 * services, and LoadSceneNow builds a scene from the library. ReadAhead calls the same library
 * earlier, from a second thread.
 */
#include "core/game_content.hpp"

#include "core/game_registry.hpp"
#include "platform/anim/skeleton_data.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/content/scene_loader.hpp"
#include "platform/content/template.hpp"
#include "platform/content/template_library.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/sprite_atlas.hpp"

namespace jf {

GameContent::GameContent(std::string contentDir, std::string builtDir) : dir(std::move(contentDir)) {
    assets.sprites = std::make_shared<Sprites>(builtDir + "/atlases");
    assets.clips = std::make_shared<AudioClips>(builtDir);
    assets.skeletons = std::make_shared<SkeletonLibrary>(dir + "/skeletons");
    LayersLoadResult loaded = Layers::Load(dir + "/config/physics_layers.json");
    if (!loaded.error.empty()) Log::Error(loaded.error);
    layerTable = loaded.layers;
    reg = std::make_unique<Registry>();
    RegisterEngineComponents(*reg, assets, layerTable);
    RegisterGameComponents(*reg);
    // Both registrations run first, so the library is built on a registry that already holds the
    // engine's and the game's components.
    templates = std::make_shared<TemplateLibrary>(*reg, dir);
    const std::string storeFile = dir + "/config/" + std::string(kStorePageFileName);
    std::vector<ContentError> storeErrors;
    // A failed load is logged but does not stop construction; `store` still points to the page its
    // member initialiser made.
    if (!LoadStorePage(storeFile, storeFile, *store, storeErrors)) {
        for (const ContentError& e : storeErrors) Log::Error(e.What());
        Log::Error("the rate prompt opens no store page");
    }
}

GameContent::~GameContent() = default;

void GameContent::ReadAhead(const std::string& name) {
    // Waits for an earlier read, so two never overlap; without this the new thread would start
    // before the assignment joined the old one.
    if (readingAhead.joinable()) readingAhead.join();
    readingAhead = std::jthread([library = templates, name] {
        // What is wrong is said once, by the scene's own load; the scene itself is read again there.
        std::vector<ContentError> problems, levelProblems;
        library->LoadScene(name, problems, {}, &levelProblems);
    });
}

void GameContent::Provide(Scene& scene) const {
    scene.SetService<Sprites>(assets.sprites);
    scene.SetService<AudioClips>(assets.clips);
    scene.SetService<SkeletonLibrary>(assets.skeletons);
    scene.SetService<TemplateLibrary>(templates);
    scene.SetService<StorePage>(store);
    scene.System<PhysicsWorld>().SetLayers(layerTable);
    scene.System<SceneLoader>().SetBuildScenes({"loading", "game"});
}

bool GameContent::LoadSceneNow(Scene& scene, const std::string& name, std::vector<ContentError>& errors) const {
    std::shared_ptr<const Template> parsed = templates->LoadScene(name, errors);
    if (!parsed) return false;
    // Unloading waits until the parse has succeeded, so a failure leaves the current scene
    // standing.
    scene.UnloadAllExceptSurvivors();
    parsed->BuildAll(scene);
    return true;
}

}  // namespace jf
