#pragma once
// The shipped house advertisements (config/ads.json) in their test mode, for tests that play the
// game scene with advertisements: each one closes by itself, and a rewarded one pays or is
// closed early as `autoplay` says.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_content.hpp"
#include "platform/content/content_error.hpp"
#include "platform/content/json_file.hpp"
#include "platform/engine/scene.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/house_ad_network.hpp"

namespace jf::testing {

/// Installs the house advertisements on `scene` (before its game scene is loaded); nullptr, with
/// a test failure, when the settings cannot be read.
inline HouseAdNetwork* InstallTestAds(Scene& scene, const GameContent& content,
                                      HouseAdAutoplay autoplay = HouseAdAutoplay::Reward) {
    std::string text, problem;
    if (!ReadContentFile(content.contentDir() + "/config/ads.json", text, problem)) {
        ADD_FAILURE() << problem;
        return nullptr;
    }
    std::vector<ContentError> errors;
    AdSettings keys;
    HouseAdSettings house;
    if (!ParseAdSettings(text, "ads.json", keys, errors) || !ParseHouseAdSettings(text, "ads.json", house, errors)) {
        ADD_FAILURE() << JoinErrors(errors);
        return nullptr;
    }
    house.UseTestMode(autoplay);
    return &HouseAdNetwork::Install(scene, keys, std::move(house));
}

}  // namespace jf::testing
