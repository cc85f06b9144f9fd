/*
 * Maps a stored value to its kind and prints a store as one JSON object, using only the store's
 * All().
 */
#include "platform/prefs/prefs.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace jf {
namespace {

// The double that prints as the shortest text that reads back as `value`, so 0.1f shows as
// 0.1 instead of 0.10000000149011612.
double ShortestDouble(float value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

}  // namespace

PrefKind KindOf(const PrefValue& value) {
    // The cases follow the order of the alternatives in PrefValue, so reordering the variant would
    // change the kinds reported here.
    switch (value.index()) {
        case 0: return PrefKind::Int;
        case 1: return PrefKind::Float;
        default: return PrefKind::Text;
    }
}

std::string PrefsToJson(const Prefs& prefs) {
    nlohmann::json object = nlohmann::json::object();
    for (const PrefEntry& entry : prefs.All()) {
        nlohmann::json& slot = object[entry.key];
        if (const int* i = std::get_if<int>(&entry.value)) {
            slot = *i;
        } else if (const float* f = std::get_if<float>(&entry.value)) {
            slot = std::isfinite(*f) ? nlohmann::json(ShortestDouble(*f)) : nlohmann::json(nullptr);
        } else {
            slot = std::get<std::string>(entry.value);
        }
    }
    // An indent of -1 keeps the output on one line; the replace handler keeps dump from throwing
    // on bytes that are not UTF-8.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace jf
