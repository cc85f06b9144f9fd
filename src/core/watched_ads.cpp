#include "core/watched_ads.hpp"

#include "core/user_config.hpp"

namespace jf {

int CountWatchedAd(UserConfig& config) {
    int watched = config.WatchAds() + 1;
    config.SetWatchAds(watched);
    // Exact values: a counter that passed them long ago (or a character bought otherwise)
    // never unlocks twice.
    if (watched == kWatchedAdsForSkin2) config.UnlockSkin(2);
    else if (watched == kWatchedAdsForSkin1) config.UnlockSkin(1);
    return watched;
}

}  // namespace jf
