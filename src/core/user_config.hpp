#pragma once
// The player's progress and settings, kept in the device's settings store.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"

namespace jf {

class Prefs;
struct PrefEntry;

/// The stored keys of the game.
struct GameplayVariables {
    static constexpr std::string_view levelPlay = "LevelPlay";
    static constexpr std::string_view key = "Key";
    static constexpr std::string_view soundfx = "SoundFx";
    static constexpr std::string_view music = "Music";
    static constexpr std::string_view skinUsing = "SkinUsing";
    static constexpr std::string_view watchAds = "WatchAds";
    static constexpr std::string_view haveRate = "HaveRate";
    static constexpr std::string_view amountDie = "AmountDie";
    static constexpr std::string_view skinUnlock = "SkinUnlock";
    static constexpr std::string_view levelUnlock = "LevelUnlock";
    static constexpr std::string_view levelWin = "LevelWin";
    static constexpr std::string_view isFirstPlay = "IsFirstPlay";
    /// 1: the on-screen controls stay hidden while no touch has been seen (keyboard and controller play).
    static constexpr std::string_view hideTouchControls = "HideTouchControls";
};

/// The stored text form of an integer array: Base64 of the tag byte 1 followed by each element
/// as a little-endian signed 32-bit integer.
namespace IntArrayFormat {
/// Encodes `values` ("AQ==" for the empty array).
std::string Encode(const std::vector<int>& values);
/// Decodes `text`; nullopt with `problem` set when the text is damaged.
std::optional<std::vector<int>> Decode(std::string_view text, std::string_view key, std::string* problem);
}  // namespace IntArrayFormat

/// The progress record: every other part of the game reads and writes progress through
/// `UserConfig::Instance`, and every change is written to the settings store at once.
class UserConfig final : public Component {
public:
    /// The first UserConfig created.
    static UserConfig* Instance();

    int Level() const { return level; }
    void SetLevel(int value);
    int Key() const { return key; }
    void SetKey(int value);
    int Sound() const { return sound; }
    void SetSound(int value);
    int Music() const { return music; }
    void SetMusic(int value);
    int SkinUsing() const { return skinUsing; }
    void SetSkinUsing(int value);
    int WatchAds() const { return watchAds; }
    void SetWatchAds(int value);
    int Rate() const { return rate; }
    void SetRate(int value);
    int AmountDie() const { return amountDie; }
    void SetAmountDie(int value);
    int HideTouchControls() const { return hideTouchControls; }
    void SetHideTouchControls(int value);

    /// Appends `id` to the unlocked skins and stores the array.
    void UnlockSkin(int id);
    /// Appends `id` to the unlocked levels and stores the array.
    void UnlockLevel(int id);
    /// Appends `id` to the won levels and stores the array.
    void WinLevel(int id);

    /// The stored level when it is one of the `levelCount` levels of the game, else the nearest
    /// one (1 or `levelCount`) with a warning; 1 when there are no levels. Stores nothing: the
    /// start that plays it stores it.
    int ValidLevel(int levelCount) const;

    std::vector<int> skinUnlock;
    std::vector<int> levelUnlock;
    std::vector<int> levelWin;
    /// Which in-game track the next level start plays (not stored).
    bool soundIngame = false;

protected:
    void Awake() override;

private:
    Prefs& Store();
    std::vector<PrefEntry> SetUpFirstRun(Prefs& prefs);
    void Load(const Prefs& prefs, const Prefs& unsaved);
    void WriteInt(std::string_view key, int value);
    void WriteArray(std::string_view key, const std::vector<int>& values);
    static std::vector<int> ReadArray(const Prefs& prefs, std::string_view key);
    static void Append(std::vector<int>& array, int id);

    int level = 0;
    int key = 0;
    int sound = 0;
    int music = 0;
    int skinUsing = 0;
    int watchAds = 0;
    int rate = 0;
    int amountDie = 0;
    int hideTouchControls = 0;
    Prefs* store = nullptr;
};

}  // namespace jf
