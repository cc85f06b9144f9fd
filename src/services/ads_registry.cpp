// The designer fields of the ad manager, the cross-promotion banner and the publisher-services
// facade, as scene files name them.

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "services/analytics_manager.hpp"
#include "services/max_manager.hpp"
#include "services/promotion_manager.hpp"
#include "services/tarnel_bridge.hpp"

namespace jf {

void RegisterAdsAndFacade(Registry& r) {
    r.Component<MaxManager>("MaxManager").Field("startTime", &MaxManager::startTime);
    r.Component<PromotionManager>("PromotionManager");
    r.Component<TarnelBridge>("TarnelBridge")
        .Required("ads", &TarnelBridge::ads)
        .Required("analytics", &TarnelBridge::analytics)
        .Required("promo", &TarnelBridge::promo);
}

}  // namespace jf
