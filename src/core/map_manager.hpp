#pragma once
// Creates and destroys the playable level maps.

#include <vector>

#include "core/singleton.hpp"
#include "platform/content/content_check.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/scene.hpp"
#include "platform/render/sprite.hpp"

namespace jf {

class CameraConfiner;
class MapController;
class VirtualCamera;

/// Starts a level by spawning its map template, and tears the level in play down.
class MapManager final : public Singleton<MapManager> {
public:
    // Designer-set.
    /// Parent of what level objects spawn during play; emptied at every teardown.
    ObjectRef mapPool;
    /// The opened-box picture that gift boxes show once they have released their gift.
    SpriteRef boxGiftOpen;
    /// The camera's confiner, whose shape each level sets.
    ComponentRef<CameraConfiner> camConfiner;
    /// The camera that follows the player, whose offset each level sets.
    ComponentRef<VirtualCamera> camVirtual;
    /// Level map templates: entry i is level number i + 1.
    std::vector<PrefabRef> prefabMaps;

    /// The root of the level map in play (empty before the first level).
    ComponentRef<MapController> currentMap;

    /// Starts the level with template index `level` (level number - 1); an empty entry (a
    /// level that could not be loaded) starts nothing.
    void OnStart(int level);
    /// Tears down the level in play and empties `mapPool`.
    void DestroyCurrentMap();
    /// Number of level maps.
    int levelCount() const { return static_cast<int>(prefabMaps.size()); }

    /// What the content check asks of the levels: the game scene's MapManager lists them in
    /// `prefabMaps`, each holds a goal, and deadly areas close its pits.
    static LevelRules CheckRules(const Registry& registry);
};

/// The analytics event of the character in use at a level start, or "" for none.
const char* CharacterPlayEvent(int skinUsing);

}  // namespace jf
