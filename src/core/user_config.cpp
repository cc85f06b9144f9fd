/*
 * Holds the player's progress and settings in memory and copies each change made through its
 * setters to a key-value store. On wake-up it registers itself, fills in absent first-run keys and
 * loads the fields; values the store refused are read from a temporary in-memory store that takes
 * precedence. Integer lists are stored as text: a tag byte and four bytes per number, wrapped in
 * Base64. Damaged lists are reported and read as empty.
 */
#include "core/user_config.hpp"

#include <array>
#include <cstdint>
#include <memory>

#include "core/game_registry.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/prefs/memory_prefs.hpp"

namespace jf {
namespace {

// A character's position is its six-bit value, for the encoder and the decoder alike, so
// reordering this string would make stored arrays unreadable.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// First byte of each encoded array. `Decode` refuses any other value, so changing it would make
// arrays already stored read as empty.
constexpr std::uint8_t kInt32ArrayTag = 1;

std::string Base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Every started group of three bytes takes four characters: 5 bytes need (5 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes missing from the last group stay zero and are marked by padding. The single byte 1
        // gives chunk 0x010000, so indexes 0 and 16, and the text "AQ==".
        std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
    }
    return out;
}

// Strict decoding: the standard alphabet, padded to a multiple of four, nothing else.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    // Empty text passes this test and yields no bytes; `Decode` then refuses it because the tag is
    // missing.
    if (text.size() % 4 != 0) return std::nullopt;
    std::array<int, 256> value{};
    // Characters outside the alphabet keep -1. That includes '=', so padding anywhere but the end
    // of the last group fails at the lookup below.
    value.fill(-1);
    // The cast to unsigned char keeps the index within 0 to 255 where plain char is signed.
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + static_cast<std::size_t>(k)];
            bool last = i + 4 == text.size();
            // Padding counts only as the third or fourth character of the final group. For "AQ=="
            // the values are 0, 16, 0, 0 with two pads, and only the top byte, 1, is output.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt;  // data after padding
            v[k] = value[static_cast<unsigned char>(c)];
            if (v[k] < 0) return std::nullopt;
        }
        std::uint32_t chunk = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                              (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
        out.push_back(static_cast<std::uint8_t>(chunk >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(chunk >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(chunk));
    }
    return out;
}

Ref<UserConfig> registered;

}  // namespace

namespace IntArrayFormat {

std::string Encode(const std::vector<int>& values) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(1 + 4 * values.size());
    bytes.push_back(kInt32ArrayTag);
    for (int v : values) {
        // Shifting the unsigned form stores the low byte first and keeps negative numbers intact:
        // 258 becomes 2, 1, 0, 0 and -1 becomes four bytes of 255.
        auto u = static_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * b)));
    }
    return Base64Encode(bytes);
}

// A valid empty array is the tag byte alone and returns an empty vector, which differs from the
// nullopt of damaged text. `problem` may be null and is written only on failure.
std::optional<std::vector<int>> Decode(std::string_view text, std::string_view key, std::string* problem) {
    auto bytes = Base64Decode(text);
    if (!bytes) {
        // Only the game writes these keys; text that is not Base64 is as damaged as a short array.
        if (problem) *problem = "Corrupt preference file for " + std::string(key);
        return std::nullopt;
    }
    // The length must be one tag plus whole groups of four: 9 bytes hold two numbers, 8 are
    // refused. The check comes before the tag is read, since there may be no first byte.
    if (bytes->empty() || (bytes->size() - 1) % 4 != 0) {
        if (problem) *problem = "Corrupt preference file for " + std::string(key);
        return std::nullopt;
    }
    if ((*bytes)[0] != kInt32ArrayTag) {
        if (problem) *problem = std::string(key) + " is not a Int32 array";
        return std::nullopt;
    }
    std::vector<int> values;
    for (std::size_t i = 1; i + 3 < bytes->size(); i += 4) {
        std::uint32_t u = 0;
        // Widening to 32 unsigned bits before the shift keeps a high top byte from being shifted
        // into the sign bit of an int.
        for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>((*bytes)[i + static_cast<std::size_t>(b)]) << (8 * b);
        values.push_back(static_cast<int>(u));
    }
    return values;
}

}  // namespace IntArrayFormat

// Unlike `Singleton::Instance`, this neither searches nor creates, so it is null until a
// `UserConfig` has woken and callers must check.
UserConfig* UserConfig::Instance() { return registered.Get(); }

// Looks the store up on first use and remembers it, so a read or write does not depend on `Awake`
// having run.
Prefs& UserConfig::Store() {
    if (!store) {
        store = scene().Service<Prefs>();
        if (!store) {
            // A scene without a settings store (a test, a tool) keeps progress in memory.
            auto memory = std::make_shared<MemoryPrefs>();
            // `store` is only a plain pointer, so the scene's service entry has to keep this
            // object alive after the local shared pointer goes.
            scene().SetService<Prefs>(memory);
            store = memory.get();
        }
    }
    return *store;
}

void UserConfig::Awake() {
    // The first one to wake keeps the slot. A later one still loads its own fields but is not what
    // `Instance` returns.
    if (!registered) registered = SelfRef(this);
    Log::SetDiagnosticsEnabled(false);

    Prefs& prefs = Store();
    // Stays empty when the store accepted the first-run values. It is needed only until `Load` has
    // filled the fields, so it can end with this function.
    MemoryPrefs unsaved;
    unsaved.WriteAll(SetUpFirstRun(prefs));
    Load(prefs, unsaved);
}

// Gives every first-run key that is absent its first-run value, all in one write, so a run
// killed meanwhile leaves either all of them or none. Keys already stored are never touched:
// a lost "IsFirstPlay" must not reset the progress beside it, and a store that lost some of
// the others (a first run cut short by an older version) gets them back. Returns the values
// the store refused, which this run plays with unsaved.
std::vector<PrefEntry> UserConfig::SetUpFirstRun(Prefs& prefs) {
    // Integer settings whose starting value is 0, such as `key` or `amountDie`, need no entry,
    // because `Load` reads an absent integer as 0.
    const std::vector<PrefEntry> firstRun = {
        {std::string(GameplayVariables::isFirstPlay), 1},
        {std::string(GameplayVariables::levelPlay), 1},
        {std::string(GameplayVariables::music), 1},
        {std::string(GameplayVariables::soundfx), 1},
        {std::string(GameplayVariables::skinUnlock), IntArrayFormat::Encode({0})},
        {std::string(GameplayVariables::levelUnlock), IntArrayFormat::Encode({1})},
        {std::string(GameplayVariables::levelWin), IntArrayFormat::Encode({})},
    };
    std::vector<PrefEntry> missing;
    std::string names;
    for (const PrefEntry& entry : firstRun) {
        // The marker holds no progress: any value that does not read as a later run is replaced.
        const bool absent = entry.key == GameplayVariables::isFirstPlay
                                ? prefs.GetInt(GameplayVariables::isFirstPlay, 0) == 0
                                : !prefs.HasKey(entry.key);
        if (!absent) continue;
        missing.push_back(entry);
        names += (names.empty() ? "" : ", ") + entry.key;
    }
    if (missing.empty()) return {};
    // All seven missing is an ordinary first run and stays quiet; a partial loss is worth a
    // warning.
    if (missing.size() != firstRun.size()) {
        Log::Warning("stored settings: " + names + (missing.size() == 1 ? " was" : " were") +
                     " missing; stored the first-run value of each and kept the rest");
    }
    // An empty result tells `Awake` that there is nothing to lay over the store.
    if (prefs.WriteAll(missing)) return {};
    Log::Warning("stored settings: the store refused the first-run values; this run plays with them unsaved");
    return missing;
}

void UserConfig::Load(const Prefs& prefs, const Prefs& unsaved) {
    // The choice is made key by key, so refused first-run values mix with whatever the store does
    // hold.
    auto source = [&](std::string_view k) -> const Prefs& { return unsaved.HasKey(k) ? unsaved : prefs; };
    auto readInt = [&](std::string_view k) { return source(k).GetInt(k, 0); };
    level = readInt(GameplayVariables::levelPlay);
    key = readInt(GameplayVariables::key);
    sound = readInt(GameplayVariables::soundfx);
    music = readInt(GameplayVariables::music);
    skinUsing = readInt(GameplayVariables::skinUsing);
    skinUnlock = ReadArray(source(GameplayVariables::skinUnlock), GameplayVariables::skinUnlock);
    levelUnlock = ReadArray(source(GameplayVariables::levelUnlock), GameplayVariables::levelUnlock);
    levelWin = ReadArray(source(GameplayVariables::levelWin), GameplayVariables::levelWin);
    rate = readInt(GameplayVariables::haveRate);
    watchAds = readInt(GameplayVariables::watchAds);
    amountDie = readInt(GameplayVariables::amountDie);
    hideTouchControls = readInt(GameplayVariables::hideTouchControls);
}

// Clamps without changing `level` or the store. With 10 levels, a stored 0 starts level 1 and a
// stored 12 starts level 10, each with a warning; with no levels at all it returns 1 silently.
int UserConfig::ValidLevel(int levelCount) const {
    if (levelCount < 1) return 1;
    if (level >= 1 && level <= levelCount) return level;
    const int valid = level < 1 ? 1 : levelCount;
    Log::Warning("stored settings: LevelPlay is " + std::to_string(level) + " but the game has levels 1 to " +
                 std::to_string(levelCount) + "; starting level " + std::to_string(valid));
    return valid;
}

void UserConfig::WriteInt(std::string_view k, int value) { Store().SetInt(k, value); }

void UserConfig::WriteArray(std::string_view k, const std::vector<int>& values) {
    // A refused write is ignored: the array in memory is already replaced.
    Store().SetString(k, IntArrayFormat::Encode(values));
}

// An absent key is normal and gives an empty array without a warning; only text that fails to
// decode is reported.
std::vector<int> UserConfig::ReadArray(const Prefs& prefs, std::string_view k) {
    if (!prefs.HasKey(k)) return {};
    std::string problem;
    auto values = IntArrayFormat::Decode(prefs.GetString(k), k, &problem);
    if (!values) {
        // Damaged progress must be seen even with the diagnostic log off; the text stays stored.
        Log::Warning("stored settings: " + problem + "; it reads as an empty array");
        return {};
    }
    return *values;
}

// The member is replaced only once the longer copy is complete. Ids are not compared, so adding 1
// to {1} gives {1, 1}.
void UserConfig::Append(std::vector<int>& array, int id) {
    std::vector<int> grown(array);
    grown.push_back(id);
    array = std::move(grown);
}

// Each setter updates the field before writing, so the rest of this run sees the new value
// whatever the store does with it.
void UserConfig::SetLevel(int value) { level = value; WriteInt(GameplayVariables::levelPlay, value); }
void UserConfig::SetKey(int value) { key = value; WriteInt(GameplayVariables::key, value); }
void UserConfig::SetHideTouchControls(int value) {
    hideTouchControls = value;
    WriteInt(GameplayVariables::hideTouchControls, value);
}

void UserConfig::SetSound(int value) { sound = value; WriteInt(GameplayVariables::soundfx, value); }
void UserConfig::SetMusic(int value) { music = value; WriteInt(GameplayVariables::music, value); }
void UserConfig::SetSkinUsing(int value) { skinUsing = value; WriteInt(GameplayVariables::skinUsing, value); }
void UserConfig::SetWatchAds(int value) { watchAds = value; WriteInt(GameplayVariables::watchAds, value); }
void UserConfig::SetRate(int value) { rate = value; WriteInt(GameplayVariables::haveRate, value); }
void UserConfig::SetAmountDie(int value) { amountDie = value; WriteInt(GameplayVariables::amountDie, value); }

// These three rewrite the whole array each time: unlocking level 2 after {1} stores 9 bytes as 12
// characters. The append must come first, as the write encodes the member.
void UserConfig::UnlockSkin(int id) { Append(skinUnlock, id); WriteArray(GameplayVariables::skinUnlock, skinUnlock); }
void UserConfig::UnlockLevel(int id) { Append(levelUnlock, id); WriteArray(GameplayVariables::levelUnlock, levelUnlock); }
void UserConfig::WinLevel(int id) { Append(levelWin, id); WriteArray(GameplayVariables::levelWin, levelWin); }

// No fields are registered for scene data here; the settings come from the store in `Awake`.
void RegisterUserConfig(Registry& r) { r.Component<UserConfig>("UserConfig"); }

}  // namespace jf
