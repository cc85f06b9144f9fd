#include "core/map_controller.hpp"

#include "core/game_registry.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/virtual_camera.hpp"

namespace jf {

void MapController::Start() {
    MapManager* maps = MapManager::Instance();
    if (CameraConfiner* confiner = maps ? maps->camConfiner.Get() : nullptr) {
        if (PolygonCollider2D* box = boxMap.Get()) {
            std::vector<Vec2> points;
            for (Vec2 p : box->points) points.push_back(p + box->offset);
            confiner->SetBoundingShape(std::move(points), box->gameObject().Self());
        }
    }
    VirtualCamera* camera = maps ? maps->camVirtual.Get() : nullptr;
    if (camera) camera->followOffset = offsetCam;
    if (PlayerController* player = PlayerController::Instance()) {
        player->transform().SetPosition(pointCharacter);
        player->OnStart();
    }
    if (camera) camera->SnapToTarget();
}

void RegisterMapController(Registry& r) {
    r.Component<MapController>("MapController")
        .Field("boxMap", &MapController::boxMap)
        .Field("offsetCam", &MapController::offsetCam)
        .Field("pointCharacter", &MapController::pointCharacter)
        .Field("pipelineTroll", &MapController::pipelineTroll)
        .Field("coinMustCollected", &MapController::coinMustCollected);
}

}  // namespace jf
