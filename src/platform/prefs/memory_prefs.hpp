#pragma once
// A settings store that lives in memory only: for tests, and for runs that must not touch disk.

#include <functional>
#include <map>

#include "platform/prefs/prefs.hpp"

namespace jf {

/// A settings store held in memory; it starts empty and forgets everything when destroyed.
/// It never refuses a write.
class MemoryPrefs final : public Prefs {
public:
    /// An empty store.
    MemoryPrefs() = default;

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int def = 0) const override;
    float GetFloat(std::string_view key, float def = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view def = "") const override;
    bool SetInt(std::string_view key, int value) override;
    bool SetFloat(std::string_view key, float value) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    bool WriteAll(const std::vector<Entry>& entries) override;
    std::vector<Entry> All() const override;

private:
    bool Set(std::string_view key, PrefValue value);

    std::map<std::string, PrefValue, std::less<>> values;
};

}  // namespace jf
