// The designer fields of the ad manager and the publisher-services facade, as scene files name them.

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "services/max_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {

void RegisterAdsAndFacade(Registry& r) {
    r.Component<MaxManager>("MaxManager").Field("startTime", &MaxManager::startTime);
    r.Component<TarnelBridge>("TarnelBridge").Required("ads", &TarnelBridge::ads);
}

}  // namespace jf
