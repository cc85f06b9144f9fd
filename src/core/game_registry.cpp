#include "core/game_registry.hpp"

#include "core/character_input.hpp"
#include "core/character_interact.hpp"
#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/flag_goal.hpp"
#include "core/game_manager.hpp"
#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/user_config.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "screens/loading_ui.hpp"

namespace jf {

template <>
struct FieldCodec<DataAnimation> : StructCodec<DataAnimation> {};

void RegisterCore(Registry& r) {
    r.Component<UserConfig>("UserConfig");
    r.Component<GameManager>("GameManager")
        .Field("canDestroyOnLoad", &GameManager::canDestroyOnLoad)
        .Field("layerGround", &GameManager::layerGround)
        .Field("layerObjectInteract", &GameManager::layerObjectInteract);
    r.Component<MapManager>("MapManager")
        .Field("canDestroyOnLoad", &MapManager::canDestroyOnLoad)
        .Field("mapPool", &MapManager::mapPool)
        .Field("camConfiner", &MapManager::camConfiner)
        .Field("camVirtual", &MapManager::camVirtual)
        .Field("prefabMaps", &MapManager::prefabMaps);
    r.Component<MapController>("MapController")
        .Field("boxMap", &MapController::boxMap)
        .Field("offsetCam", &MapController::offsetCam)
        .Field("pointCharacter", &MapController::pointCharacter)
        .Field("coinMustCollected", &MapController::coinMustCollected);
    r.Component<PlayerController>("PlayerController")
        .Field("canDestroyOnLoad", &PlayerController::canDestroyOnLoad)
        .Field("foot", &PlayerController::foot)
        .Field("bullet", &PlayerController::bullet)
        .Field("bulletPosSpawn", &PlayerController::bulletPosSpawn)
        .Field("speed", &PlayerController::speed)
        .Field("isTestPcControl", &PlayerController::isTestPcControl);
    r.Component<CharacterMovement>("CharacterMovement")
        .Field("runSpeed", &CharacterMovement::runSpeed)
        .Field("jumpForce", &CharacterMovement::jumpForce)
        .Field("groundCheck", &CharacterMovement::groundCheck);
    r.Component<CharacterInteract>("CharacterInteract")
        .Field("headCheck", &CharacterInteract::headCheck)
        .Field("groundCheck", &CharacterInteract::groundCheck)
        .Field("bodyCheck", &CharacterInteract::bodyCheck)
        .Field("groundCheckRadius", &CharacterInteract::groundCheckRadius);
    r.Component<CharacterInput>("CharacterInput").Field("canJump", &CharacterInput::canJump);
    r.Enum<eStateCharacter>("eStateCharacter",
                            {{"Idle", 0}, {"Idle1", 1}, {"Run", 2}, {"Jump", 3}, {"Lose", 4}, {"Fall", 5}});
    r.Struct<DataAnimation>("DataAnimation")
        .Field("eStateCharacter", &DataAnimation::eStateCharacter)
        .Field("nameAnimation", &DataAnimation::nameAnimation);
    r.Component<CharacterView>("CharacterView")
        .Field("currentGraphic", &CharacterView::currentGraphic)
        .Field("graphics", &CharacterView::graphics)
        .Field("dataAnimations", &CharacterView::dataAnimations)
        .Field("isPlayer", &CharacterView::isPlayer);
    r.Component<FlagGoal>("FlagGoal");
}

void RegisterHazardsProjectilesSpawners(Registry& r) { r.Component<AreaDie>("AreaDie"); }

void RegisterScreens(Registry& r) {
    r.Component<LoadingUI>("LoadingUI")
        .Field("tips", &LoadingUI::tips)
        .Field("loadingImg", &LoadingUI::loadingImg)
        .Field("loadingTxt", &LoadingUI::loadingTxt);
}

void RegisterGameComponents(Registry& r) {
    RegisterCore(r);
    RegisterHazardsProjectilesSpawners(r);
    RegisterScreens(r);
}

}  // namespace jf
