#include "core/map_manager.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "core/enemy_controller.hpp"
#include "core/flag_goal.hpp"
#include "core/game_registry.hpp"
#include "core/hud_link.hpp"
#include "core/map_controller.hpp"
#include "core/user_config.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/virtual_camera.hpp"
#include "platform/services/analytics.hpp"

namespace jf {

const char* CharacterPlayEvent(int skinUsing) {
    switch (skinUsing) {
        case 0: return "play_character_gorvin";
        case 1: return "play_character_nekoshi";
        case 2: return "play_character_bruk";
        case 3: return "play_character_panda";
        default: return "";
    }
}

LevelRules MapManager::CheckRules(const Registry& registry) {
    // Every kind of goal a level can be won at; a new kind of goal adds its component here
    // (level objects by their registered names: the goal pipe).
    const std::type_index goals[] = {typeid(FlagGoal)};
    const std::string_view goalObjects[] = {"Pipeline"};
    // The deadly areas are level objects, which the core names by their registered names.
    const std::string_view deadlyAreas[] = {"AreaDie"};
    LevelRules rules;
    rules.listScene = "game";
    rules.listComponent = registry.FindComponent(typeid(MapManager));
    rules.listField = "prefabMaps";
    for (std::type_index t : goals)
        if (const ComponentType* c = registry.FindComponent(t)) rules.goals.push_back(c);
    for (std::string_view name : goalObjects)
        if (const ComponentType* c = registry.FindComponent(name)) rules.goals.push_back(c);
    for (std::string_view name : deadlyAreas)
        if (const ComponentType* c = registry.FindComponent(name)) rules.deadlyAreas.push_back(c);
    // Every level object shows up in some level, and the gift boxes give every kind of gift. The
    // canvas scaler of the movers' family works on the screens' canvas, never in a level.
    for (const ComponentType* c : registry.Group(kLevelObjectGroup))
        if (c->name != "MoveMobile") rules.placedClasses.push_back(c);
    PlacedValues gifts{"gift type", {}, "eTypeGift"};
    for (std::string_view name : {"BoxGift", "BoxGiftManyTIme"})
        if (const ComponentType* c = registry.FindComponent(name)) gifts.components.push_back(c);
    rules.placedValues.push_back(std::move(gifts));
    // Two classes come into play from the game scene: the boss bar's break block on the HUD,
    // with an enemy that makes it solid, and the player's bullets, with a gun to pick up.
    const ComponentType* breakHp = registry.FindComponent("BreakHp");
    const ComponentType* gun = registry.FindComponent("Gun");
    const ComponentType* bullet = registry.FindComponent("Bullet");
    rules.brings = [&registry, breakHp, gun, bullet](const Component& c, const std::function<void(const ComponentType*)>& use) {
        if (const auto* enemy = dynamic_cast<const EnemyController*>(&c); enemy && enemy->isBreakHp && breakHp) use(breakHp);
        if (gun && bullet && registry.FindComponent(std::type_index(typeid(c))) == gun) use(bullet);
    };
    return rules;
}

void MapManager::OnStart(int level) {
    DestroyCurrentMap();
    if (HudLink* hud = HudLink::Find()) hud->HideBossUI();
    if (level < 0 || level >= levelCount() || !prefabMaps[static_cast<std::size_t>(level)]) return;
    GameObject& map = scene().System<ObjectPool>().Spawn(prefabMaps[static_cast<std::size_t>(level)], Vec3{}, 0.0f);
    MapController* controller = map.GetComponent<MapController>();
    currentMap = controller ? controller->SelfRef(controller) : ComponentRef<MapController>{};
    if (AnalyticsService* analytics = scene().Service<AnalyticsService>()) {
        analytics->SetLevel(level + 1);
        analytics->LogEvent("game_play_level_" + std::to_string(level + 1));
        UserConfig* config = UserConfig::Instance();
        std::string character = CharacterPlayEvent(config ? config->SkinUsing() : 0);
        if (!character.empty()) analytics->LogEvent(character);
    }
}

void MapManager::DestroyCurrentMap() {
    if (HudLink* hud = HudLink::Find()) hud->DestroyLineHpBoss();
    // Events from now on belong to no level, until the next one starts.
    if (AnalyticsService* analytics = scene().Service<AnalyticsService>()) analytics->SetLevel(0);
    if (MapController* map = currentMap.Get()) scene().Destroy(map->gameObject());
    if (GameObject* pool = mapPool.Get()) {
        // Collect first, destroy afterwards, so the walk over the children is not disturbed.
        std::vector<ObjectRef> children;
        for (Transform* child : pool->transform().children()) children.push_back(child->gameObject().Self());
        for (ObjectRef& child : children)
            if (child) scene().Destroy(*child);
    }
}

void RegisterMapManager(Registry& r) {
    r.Component<MapManager>("MapManager")
        .Field("canDestroyOnLoad", &MapManager::canDestroyOnLoad)
        .Field("mapPool", &MapManager::mapPool)
        .Field("boxGiftOpen", &MapManager::boxGiftOpen)
        .Field("camConfiner", &MapManager::camConfiner)
        .Field("camVirtual", &MapManager::camVirtual)
        .Field("prefabMaps", &MapManager::prefabMaps);
}

}  // namespace jf
