/*
 * Prepares a level when its map starts, and checks the level's troll pipe as content. Start hands
 * the level's bounds and camera offset to the camera objects that MapManager refers to, then
 * places and starts the player. The check walks the map's object tree for pipes that show the
 * troll button and compares them with the one the level names.
 */
#include "core/map_controller.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/game_registry.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/virtual_camera.hpp"

namespace jf {

void MapController::Start() {
    MapManager* maps = MapManager::Instance();
    if (CameraConfiner* confiner = maps ? maps->camConfiner.Get() : nullptr) {
        if (PolygonCollider2D* box = boxMap.Get()) {
            std::vector<Vec2> points;
            // Adds the collider's offset to each point: (2, 3) with offset (1, 0) reaches the
            // confiner as (3, 3).
            for (Vec2 p : box->points) points.push_back(p + box->offset);
            confiner->SetBoundingShape(std::move(points), box->gameObject().Self());
        }
    }
    VirtualCamera* camera = maps ? maps->camVirtual.Get() : nullptr;
    if (camera) camera->followOffset = offsetCam;
    if (PlayerController* player = PlayerController::Instance()) {
        // The position is set before OnStart, so the player starts from this level's point and not
        // from where it stood before.
        player->transform().SetPosition(pointCharacter);
        player->OnStart();
    }
    // Snapping comes last because it depends on the offset and the player position set above.
    if (camera) camera->SnapToTarget();
}

namespace {

// Every trick pipe in the tree of `go` that shows the troll button, with its path below the level.
void TrollButtonPipes(const GameObject& go, const std::string& path,
                      std::vector<std::pair<const ITrollButtonPipe*, std::string>>& out) {
    for (const auto& owned : go.components())
        if (auto* pipe = dynamic_cast<const ITrollButtonPipe*>(owned.get()); pipe && pipe->ShowsTrollBtn())
            out.emplace_back(pipe, path);
    // The root's path is empty, so its children get no leading slash: B under A under the root
    // gives "A/B".
    for (const Transform* child : go.transform().children())
        TrollButtonPipes(child->gameObject(), path.empty() ? child->gameObject().name : path + "/" + child->gameObject().name,
                         out);
}

// The HUD's troll button, shown by a trick pipe, works the pipe the level names: the two must be
// the same one.
void CheckMapController(const MapController& map, const ContentProblem& problem) {
    std::vector<std::pair<const ITrollButtonPipe*, std::string>> pipes;
    TrollButtonPipes(map.gameObject(), "", pipes);
    const ITrollButtonPipe* named = map.pipelineTroll.Get();
    // With no pipe named, `named` is null and each collected pipe is reported; with two collected,
    // at least one is.
    for (const auto& [pipe, path] : pipes)
        if (pipe != named)
            problem("pipelineTroll", "the trick pipe \"" + path +
                                         "\" shows the troll button, but the button works only the pipe named here");
    // The loop cannot catch this case, since a pipe that does not show the button is never
    // collected.
    if (named && !named->ShowsTrollBtn())
        problem("pipelineTroll", "the pipe named here never shows the troll button (its isShowBtn is off)");
}

}  // namespace

void RegisterMapController(Registry& r) {
    r.Component<MapController>("MapController")
        .Field("boxMap", &MapController::boxMap)
        .Field("offsetCam", &MapController::offsetCam)
        .Field("pointCharacter", &MapController::pointCharacter)
        .Field("pipelineTroll", &MapController::pipelineTroll)
        .Field("coinMustCollected", &MapController::coinMustCollected)
        .Check(CheckMapController);
}

}  // namespace jf
