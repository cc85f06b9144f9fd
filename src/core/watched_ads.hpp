#pragma once
// The characters earned by watching rewarded advertisements: the one rule that the win
// screen's bonus, the lose screen's skip, the free key and the character cards share.

namespace jf {

class UserConfig;

/// The watch counter's value that unlocks character 1.
inline constexpr int kWatchedAdsForSkin1 = 1;
/// The watch counter's value that unlocks character 2.
inline constexpr int kWatchedAdsForSkin2 = 10;

/// Counts one more completed rewarded advertisement (stored at once). The counter only grows;
/// reaching exactly 1 unlocks character 1 and exactly 10 character 2. Returns the new count.
int CountWatchedAd(UserConfig& config);

}  // namespace jf
