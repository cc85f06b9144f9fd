#pragma once
// The device's key-value settings store: ints, floats and texts by key.
//
// Rules every store follows:
// - A key holds one value of one kind. Writing a value of another kind replaces the old one.
// - Reading a key of another kind (an int read with GetFloat or GetString, say) gives the
//   caller's default, exactly as if the key were absent; HasKey still answers true.
// - A write either is stored when the call returns true, or was refused and returns false;
//   the game may ignore a refusal, but a refused write is never reported as stored.
// - Keys are any bytes (outside input); texts are stored byte for byte.
// - Main thread only.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace jf {

/// The kind of a stored value. The numbers are the codes kept in the settings database.
enum class PrefKind : int { Int = 1, Float = 2, Text = 3 };

/// A stored value: the alternative held decides its kind.
using PrefValue = std::variant<int, float, std::string>;

/// The kind of the value `value` holds.
PrefKind KindOf(const PrefValue& value);

/// One key of the store with its value, as listed by `Prefs::All`.
struct PrefEntry {
    std::string key;  ///< The key, byte for byte.
    PrefValue value;  ///< The value; its alternative is the key's kind.

    /// The kind of this entry's value.
    PrefKind Kind() const { return KindOf(value); }

    bool operator==(const PrefEntry&) const = default;
};

/// The key-value settings store the game keeps its progress and settings in.
class Prefs {
public:
    using Entry = PrefEntry;

    virtual ~Prefs() = default;

    /// True when `key` holds a value of any kind.
    virtual bool HasKey(std::string_view key) const = 0;

    /// The int stored under `key`, or `def` when the key is absent or holds another kind.
    virtual int GetInt(std::string_view key, int def = 0) const = 0;

    /// The float stored under `key`, or `def` when the key is absent or holds another kind.
    virtual float GetFloat(std::string_view key, float def = 0.0f) const = 0;

    /// The text stored under `key`, or `def` when the key is absent or holds another kind.
    virtual std::string GetString(std::string_view key, std::string_view def = "") const = 0;

    /// Stores the int `value` under `key`, replacing any value of any kind; false if refused.
    virtual bool SetInt(std::string_view key, int value) = 0;

    /// Stores the float `value` under `key`, replacing any value of any kind; false if refused.
    /// Every float round-trips, infinities and NaN included.
    virtual bool SetFloat(std::string_view key, float value) = 0;

    /// Stores the text `value` under `key`, replacing any value of any kind; false if refused.
    virtual bool SetString(std::string_view key, std::string_view value) = 0;

    /// Removes `key` (nothing happens when it is absent); false if the store refused.
    virtual bool DeleteKey(std::string_view key) = 0;

    /// Removes every key; false if the store refused.
    virtual bool DeleteAll() = 0;

    /// Stores every entry, in order, as one change: on true all of them are stored, on false
    /// none is (a process killed meanwhile leaves the store as it was before the call). An
    /// entry replaces any value of any kind under its key; a later entry wins over an earlier
    /// one of the same key.
    virtual bool WriteAll(const std::vector<Entry>& entries) = 0;

    /// Every stored key with its value, in byte order of the keys.
    virtual std::vector<Entry> All() const = 0;

protected:
    Prefs() = default;
    Prefs(const Prefs&) = default;
    Prefs& operator=(const Prefs&) = default;
};

/// The whole store as one JSON object: ints and floats as numbers, texts as strings. A NaN or
/// infinite float has no JSON number and prints as null; bytes of a key or text that are not
/// UTF-8 print as U+FFFD.
std::string PrefsToJson(const Prefs& prefs);

}  // namespace jf
