/*
 * Judges rows of the settings table one at a time and words the warnings about them. BadRows first
 * gathers the keys stored as text, then runs CheckRow on each row and returns those whose verdict
 * is Repair or Drop. CheckRow settles the key, then the kind, then the value, adding a note to the
 * verdict for each thing it has to mend. WarnAboutRow turns such a verdict into one log line.
 * Nothing here writes to the database; the verdict carries the key and value to use instead.
 */
#include "platform/prefs/sqlite_prefs_rows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/log/log.hpp"

namespace jf::sqlite_rows {

namespace {

const char* KindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int: return "an int";
        case PrefKind::Float: return "a float";
        default: return "a text";
    }
}

std::string NumberText(double value) {
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // That is at most 24 characters, as in -1.7976931348623157e+308, so the buffer cannot run out
    // and the error code is not looked at.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// What a row's value is, for a message.
std::string DescribeValue(const RawRow& row) {
    switch (row.valueType) {
        case SQLITE_INTEGER: return "the whole number " + std::to_string(row.integer);
        case SQLITE_FLOAT: return "the number " + NumberText(row.real);
        case SQLITE_TEXT: {
            constexpr size_t kShown = 40;
            // The cut comes before the escaping, so it counts stored bytes: 40 control bytes are
            // shown in full, as 160 characters.
            std::string shown = Printable(std::string_view(row.bytes).substr(0, kShown));
            return "the text \"" + shown + (row.bytes.size() > kShown ? "...\"" : "\"");
        }
        case SQLITE_BLOB: return std::to_string(row.bytes.size()) + " bytes of no kind";
        default: return "no value";
    }
}

std::string DescribeStored(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "the int " + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        // The float is widened first, so the message shows the value really held: 0.1f appears as
        // 0.10000000149011612.
        return std::isnan(*f) ? std::string("a float that is not a number")
                              : "the float " + NumberText(static_cast<double>(*f));
    }
    return "the text \"" + Printable(std::get<std::string>(value)) + "\"";
}

// The whole of `text` as a number of type T, or nothing; a number out of T's range is nothing
// with `outOfRange` set.
template <typename T>
std::optional<T> ParseWhole(const std::string& text, bool* outOfRange = nullptr) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Checked before the range, so that only a text that is a number to its last byte can set
    // `outOfRange`. "12abc" stops at the a, and " 5" and "+5" do not parse, as from_chars skips no
    // spaces and takes no plus sign. "99999999999999999999" is read to its end and goes on to the
    // range check.
    if (ptr != end || text.empty()) return std::nullopt;
    if (ec == std::errc::result_out_of_range && outOfRange) *outOfRange = true;
    if (ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

// Bytes of a key or text fit for a one-line message: control bytes are shown as \xHH.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes;
        // the cast lets UTF-8 letters through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            // High half first, then low: a newline, 0x0a, gives digits 0 and a, so \x0a.
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Checks one row: its key must be text, its kind one of ours and its value of that kind and
// range. A row that is wrong is repaired when its value still says what it was meant to be
// (an int stored as a text of digits, say), and dropped otherwise. `textKeys` are the keys of
// the rows stored as text, which win over a key of the same bytes stored as a blob.
RowVerdict CheckRow(const RawRow& row, const std::set<std::string, std::less<>>& textKeys) {
    RowVerdict verdict;
    // Ends the check. The fault replaces notes made so far, since repairs no longer matter once
    // the row goes.
    auto drop = [&](std::string fault) {
        verdict.action = RowVerdict::Action::Drop;
        verdict.fault = std::move(fault);
        return verdict;
    };
    // Records a repair and lets the check go on. Several faults in one row are joined with "and",
    // and the verdict stays Keep only if this is never called.
    auto note = [&](const std::string& fault) {
        verdict.action = RowVerdict::Action::Repair;
        if (!verdict.fault.empty()) verdict.fault += " and ";
        verdict.fault += fault;
    };
    if (row.keyType == SQLITE_NULL) return drop("has no key");
    verdict.key = row.key;
    if (row.keyType != SQLITE_TEXT) {
        // Turning this blob key into text would make two rows with the same key, so the row that
        // already has the text key wins.
        if (textKeys.contains(row.key)) return drop("is stored a second time, as bytes instead of text");
        note("is stored as bytes instead of text");
    }

    std::optional<PrefKind> kind;
    // The range check must come before the cast, which would accept any number.
    if (row.kindType == SQLITE_INTEGER && row.kind >= 1 && row.kind <= 3) {
        kind = static_cast<PrefKind>(row.kind);
    } else {
        const std::string unknown = row.kindType == SQLITE_INTEGER ? "the unknown kind " + std::to_string(row.kind)
                                                                  : std::string("no kind");
        // With no usable kind, the value's own storage type decides: kind 7 with the value 12
        // becomes an int. A blob or a NULL points to no kind, so that row is dropped.
        switch (row.valueType) {
            case SQLITE_INTEGER: kind = PrefKind::Int; break;
            case SQLITE_FLOAT: kind = PrefKind::Float; break;
            case SQLITE_TEXT: kind = PrefKind::Text; break;
            default: return drop("has " + unknown + " and " + DescribeValue(row));
        }
        note("has " + unknown);
    }

    // Both phrases are built up front because the branches below share them: `holds` starts the
    // range faults, `misfit` the faults of type.
    const std::string holds = "holds " + DescribeValue(row);
    const std::string misfit = holds + " where " + KindName(*kind) + " belongs";
    switch (*kind) {
        case PrefKind::Int: {
            long long whole = 0;
            if (row.valueType == SQLITE_INTEGER) {
                whole = row.integer;
                // An int too large is brought to the nearest limit, not dropped: 3000000000
                // becomes 2147483647 at the clamp below.
                if (whole != ClampToInt(whole)) note(holds + ", which does not fit in an int");
            } else if (row.valueType == SQLITE_FLOAT && std::isfinite(row.real) && std::trunc(row.real) == row.real) {
                // Casting a double beyond the long long range is undefined, so from 9.0e18 on,
                // just under the limit of about 9.22e18, the sign alone picks an end of the range.
                // The clamp to int makes the result the same.
                whole = std::fabs(row.real) < 9.0e18 ? static_cast<long long>(row.real)
                                                     : (row.real < 0 ? std::numeric_limits<long long>::min()
                                                                     : std::numeric_limits<long long>::max());
                note(misfit);
            } else if (row.valueType == SQLITE_TEXT) {
                bool outOfRange = false;
                const std::optional<long long> parsed = ParseWhole<long long>(row.bytes, &outOfRange);
                // Digits too large for a long long still say which way they overflow, so they are
                // kept and go to the limit on their side. Text that is no whole number, such as
                // "1.5", is dropped.
                if (!parsed && !outOfRange) return drop(misfit);
                whole = parsed ? *parsed
                               : (row.bytes.starts_with('-') ? std::numeric_limits<long long>::min()
                                                             : std::numeric_limits<long long>::max());
                note(misfit);
            } else {
                return drop(misfit);
            }
            verdict.value = ClampToInt(whole);
            break;
        }
        case PrefKind::Float: {
            std::optional<double> number;
            if (row.valueType == SQLITE_NULL) {
                // SQLite stores a NaN as NULL, so under the float kind a NULL is a sound value and
                // gets no note.
                number = std::numeric_limits<double>::quiet_NaN();
            } else if (row.valueType == SQLITE_FLOAT) {
                number = row.real;
            } else if (row.valueType == SQLITE_INTEGER) {
                number = static_cast<double>(row.integer);
                note(misfit);
            } else if (row.valueType == SQLITE_TEXT) {
                number = ParseWhole<double>(row.bytes);
                if (!number) return drop(misfit);
                note(misfit);
            } else {
                return drop(misfit);
            }
            verdict.value = std::isnan(*number) ? std::numeric_limits<float>::quiet_NaN() : ToFloat(*number);
            // Tells an overflow from a stored infinity: 1e300 is finite but becomes infinite as a
            // float, so it is noted, while an infinity is kept silently.
            if (std::isfinite(*number) && std::isinf(std::get<float>(verdict.value))) {
                note(holds + ", which does not fit in a float");
            }
            break;
        }
        case PrefKind::Text: {
            if (row.valueType == SQLITE_TEXT) {
                verdict.value = row.bytes;
            } else if (row.valueType == SQLITE_INTEGER) {
                verdict.value = std::to_string(row.integer);
                note(misfit);
            } else if (row.valueType == SQLITE_FLOAT) {
                verdict.value = NumberText(row.real);
                note(misfit);
            } else if (row.valueType == SQLITE_BLOB) {
                // The bytes are taken over unchanged; only their type becomes text.
                verdict.value = row.bytes;
                note(misfit);
            } else {
                return drop(misfit);
            }
            break;
        }
    }
    return verdict;
}

// The verdict on every row that is not sound as stored.
std::vector<std::pair<RawRow, RowVerdict>> BadRows(const std::vector<RawRow>& rows) {
    std::set<std::string, std::less<>> textKeys;
    // A pass of its own, because a blob key may come before the text key that beats it.
    for (const RawRow& row : rows) {
        if (row.keyType == SQLITE_TEXT) textKeys.insert(row.key);
    }
    std::vector<std::pair<RawRow, RowVerdict>> bad;
    for (const RawRow& row : rows) {
        RowVerdict verdict = CheckRow(row, textKeys);
        if (verdict.action != RowVerdict::Action::Keep) bad.emplace_back(row, std::move(verdict));
    }
    return bad;
}

// The warning about one bad row; `inFile` tells whether the repair was stored in the file or
// only made in this run's copy.
void WarnAboutRow(const std::string& path, const RawRow& row, const RowVerdict& verdict, bool inFile) {
    std::string text = "settings database " + path + ": ";
    // Uses the key as stored, made printable so that a line break in it cannot split the log line.
    text += row.keyType == SQLITE_NULL ? std::string("a row") : "key \"" + Printable(row.key) + "\"";
    text += " " + verdict.fault + "; ";
    if (verdict.action == RowVerdict::Action::Drop) {
        text += inFile ? "dropped that row, the other settings are kept" : "this run leaves that row out";
    } else {
        text += (inFile ? "stored it as " : "this run reads it as ") + DescribeStored(verdict.value);
    }
    Log::Warning(text);
}

}  // namespace jf::sqlite_rows
