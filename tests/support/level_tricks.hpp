#pragma once
// Tricks of the shipped levels played the way a first-time player meets them: a table of cases,
// each a level, a replay text cut short or with one jump moved, and what shows the trick fired.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "support/level_fixture.hpp"

namespace jf::testing {

struct LevelTrickCase {
    const char* title;
    int level;
    /// Looked at right after the level starts, before any input (may be empty).
    std::function<void(LevelFixture&)> before;
    /// Replay text, times from the level start.
    const char* script;
    /// True once the trick has played (looked at every frame after the script).
    std::function<bool(LevelFixture&)> fired;
    /// Whether the trick ends the attempt.
    bool kills;
};

/// The level's object named `name`; a level without it fails the test with its name.
inline GameObject& Find(LevelFixture& f, const char* name) {
    GameObject* go = f.scene->Find(name);
    if (!go) throw std::runtime_error(std::string("no object \"") + name + "\" in the level");
    return *go;
}

inline void PrintTo(const LevelTrickCase& trick, std::ostream* out) { *out << trick.title; }

/// The test name of a case: its title.
inline std::string LevelTrickName(const ::testing::TestParamInfo<LevelTrickCase>& param) { return param.param.title; }

/// Starts the level, plays the script and expects the trick to fire within 3 s, then the attempt
/// to end within 3 s if it kills (or to go on if it does not), and no win either way.
inline void PlayLevelTrick(const LevelTrickCase& trick) {
    LevelFixture f;
    f.StartLevel(trick.level);
    if (trick.before) trick.before(f);
    EXPECT_FALSE(trick.fired(f)) << "fired before any input";
    f.Play(trick.script);
    EXPECT_TRUE(f.RunUntil([&] { return trick.fired(f); }, 3.0f))
        << "the player is at (" << f.feet().x << ", " << f.feet().y << "), lost: " << f.lost();
    EXPECT_TRUE(f.RunUntil([&] { return f.lost() || f.won(); }, trick.kills ? 3.0f : 0.3f) == trick.kills);
    EXPECT_FALSE(f.won());
}

}  // namespace jf::testing
