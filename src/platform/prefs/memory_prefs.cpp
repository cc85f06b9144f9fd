/*
 * Keeps settings in a sorted map from key to variant, where the alternative held is the value's
 * kind. The typed setters and WriteAll end in Set, which replaces or inserts; the typed getters
 * look the key up and check its kind. No write is refused, so the writing calls return true.
 */
#include "platform/prefs/memory_prefs.hpp"

namespace jf {

bool MemoryPrefs::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

int MemoryPrefs::GetInt(std::string_view key, int def) const {
    const auto found = values.find(key);
    if (found == values.end()) return def;
    // Null when the key holds another kind: an int read of a stored float gives def, with no
    // conversion.
    const int* value = std::get_if<int>(&found->second);
    return value ? *value : def;
}

float MemoryPrefs::GetFloat(std::string_view key, float def) const {
    const auto found = values.find(key);
    if (found == values.end()) return def;
    const float* value = std::get_if<float>(&found->second);
    return value ? *value : def;
}

std::string MemoryPrefs::GetString(std::string_view key, std::string_view def) const {
    const auto found = values.find(key);
    if (found == values.end()) return std::string(def);
    const std::string* value = std::get_if<std::string>(&found->second);
    return value ? *value : std::string(def);
}

bool MemoryPrefs::SetInt(std::string_view key, int value) { return Set(key, value); }

bool MemoryPrefs::SetFloat(std::string_view key, float value) { return Set(key, value); }

bool MemoryPrefs::SetString(std::string_view key, std::string_view value) {
    return Set(key, std::string(value));
}

bool MemoryPrefs::DeleteKey(std::string_view key) {
    const auto found = values.find(key);
    if (found != values.end()) values.erase(found);
    return true;
}

bool MemoryPrefs::DeleteAll() {
    values.clear();
    return true;
}

bool MemoryPrefs::WriteAll(const std::vector<Entry>& entries) {
    // Written in order, so the later of two entries with the same key wins.
    for (const Entry& entry : entries) Set(entry.key, entry.value);
    return true;
}

std::vector<Prefs::Entry> MemoryPrefs::All() const {
    std::vector<Entry> entries;
    entries.reserve(values.size());
    // The map iterates in byte order of the keys, the order Prefs::All promises.
    for (const auto& [key, value] : values) entries.push_back(Entry{key, value});
    return entries;
}

bool MemoryPrefs::Set(std::string_view key, PrefValue value) {
    // The map's std::less<> lets find take the view directly; a std::string key is built only on
    // insertion.
    const auto found = values.find(key);
    if (found != values.end()) {
        found->second = std::move(value);
    } else {
        values.emplace(std::string(key), std::move(value));
    }
    return true;
}

}  // namespace jf
