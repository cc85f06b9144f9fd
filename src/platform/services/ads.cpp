/*
 * Turns the JSON text of the advertising settings into an `AdSettings`, or into a list of errors.
 * `ParseAdSettings` checks the JSON first and then has `ReadSetting` check each field by exact
 * length and allowed characters. Problems gather in a list local to the call, and the caller's
 * settings are replaced only when that list stays empty.
 */
#include "platform/services/ads.hpp"

#include <algorithm>
#include <cctype>

#include "platform/content/json_file.hpp"

namespace jf {
namespace {

// The cast keeps negative char values, such as UTF-8 bytes, out of `std::isalnum`, where they are
// undefined.
bool IsKeyCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Reads the text field `name` of `object` into `out` when it has `length` characters that
// all pass `allowed`; the error says what the value should look like, never what it is.
void ReadSetting(const Json& object, const char* name, std::size_t length, bool (*allowed)(char),
                 const char* form, const std::string& label, std::string& out, std::vector<ContentError>& errors) {
    auto it = object.find(name);
    if (it == object.end()) {
        errors.push_back({label, "", "", name, "missing; expected " + std::string(form)});
        return;
    }
    if (!it->is_string()) {
        errors.push_back({label, "", "", name, "expected a text of " + std::string(form)});
        return;
    }
    const std::string& value = it->get_ref<const std::string&>();
    // Both length and characters must fit: "ABCDEF0123456789" has 16 characters, yet its capitals
    // fail `IsLowerHex`.
    if (value.size() != length || !std::all_of(value.begin(), value.end(), allowed)) {
        errors.push_back({label, "", "", name, "expected " + std::string(form) + " (the value is not shown)"});
        return;
    }
    out = value;
}

}  // namespace

bool ParseAdSettings(std::string_view json, const std::string& label, AdSettings& out,
                     std::vector<ContentError>& errors) {
    // Kept apart from `errors`, which may already hold earlier entries that must not make this
    // text fail.
    std::vector<ContentError> found;
    std::optional<Json> parsed = ParseJsonText(json, label, found);
    if (parsed && !parsed->is_object()) found.push_back({label, "", "", "", "expected a JSON object"});
    AdSettings read;
    if (found.empty()) {
        // All three fields are read even after one fails, so one call reports every bad field.
        ReadSetting(*parsed, "sdkKey", 86, IsKeyCharacter, "86 letters, digits or underscores", label, read.sdkKey,
                    found);
        ReadSetting(*parsed, "interstitialAdUnitId", 16, IsLowerHex, "16 lowercase hexadecimal digits", label,
                    read.interstitialAdUnitId, found);
        ReadSetting(*parsed, "rewardedAdUnitId", 16, IsLowerHex, "16 lowercase hexadecimal digits", label,
                    read.rewardedAdUnitId, found);
    }
    if (!found.empty()) {
        errors.insert(errors.end(), found.begin(), found.end());
        return false;
    }
    out = std::move(read);
    return true;
}

}  // namespace jf
