#pragma once
// The check of single rows of the settings database: what a bad row is, and how it is repaired
// or dropped. Private to the settings store.

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include "platform/prefs/prefs.hpp"

namespace jf::sqlite_rows {

/// `value` clamped into the int range.
inline int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

/// The float nearest to `value`; beyond the float range that is an infinity.
inline float ToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// One row of the settings table as SQLite holds it, before it is trusted.
struct RawRow {
    int keyType = SQLITE_NULL;
    std::string key;  // the key's bytes, text or blob
    int kindType = SQLITE_NULL;
    long long kind = 0;
    int valueType = SQLITE_NULL;
    long long integer = 0;
    double real = 0.0;
    std::string bytes;  // a text or blob value
};

// What the row check makes of one row of the settings table.
struct RowVerdict {
    enum class Action { Keep, Repair, Drop };
    Action action = Action::Keep;
    std::string key;   // the key the row is kept under
    PrefValue value;   // the value it is kept with
    std::string fault; // what was wrong with it, for the warning
};

/// Checks one row: its key must be text, its kind one of ours and its value of that kind and
/// range. A wrong row is repaired when its value still says what it was meant to be, else
/// dropped. `textKeys` are the keys stored as text, which win over the same bytes as a blob.
RowVerdict CheckRow(const RawRow& row, const std::set<std::string, std::less<>>& textKeys);

/// The verdict on every row that is not sound as stored.
std::vector<std::pair<RawRow, RowVerdict>> BadRows(const std::vector<RawRow>& rows);

/// The warning about one bad row; `inFile` tells whether the repair was stored in the file or
/// only made in this run's copy.
void WarnAboutRow(const std::string& path, const RawRow& row, const RowVerdict& verdict, bool inFile);

/// A key's bytes as printable text for messages.
std::string Printable(std::string_view bytes);

}  // namespace jf::sqlite_rows
