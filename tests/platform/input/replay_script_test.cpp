// Reading and writing replay text.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/input/replay_script.hpp"

namespace jf {
namespace {

// Checks replay text in both directions: Parse and Load turn text into steps or throw ReplayError,
// while ToText and FormatReplayStep turn steps back into text. Round trips are compared as written
// text, so a step counts as unchanged when it is written the same way again. Errors are compared
// by how their message begins, which fixes the file name, the line number and the problem but
// leaves room for more detail after them. The last tests hold the limits in place: line length,
// time and position, for text that is read and for steps made in code.
TEST(ReplayScript, ReadsEveryKindOfStepWithCommentsAndBlankLines) {
    auto script = ReplayScript::Parse(
        "# level 1\n"
        "1.50 down Right\n"
        "\n"
        "2.10 up Right   # let go\n"
        "3 tap Jump\n"
        "4.0 press HUD:Controls/BtnJump\n"
        "4.5 release HUD:Controls/BtnJump\n"
        "5.0 click Home\n"
        "6.0 pointer down 700 400.5\n"
        "6.2 pointer move 500 400\n"
        "6.3 pointer up 500 400\n"
        "7.0 axis LeftX -0.8",
        "level_01.replay");
    using A = ReplayStep::Action;
    // Twelve lines of text give ten steps, because the comment line and the blank line make none.
    ASSERT_EQ(script.steps.size(), 10u);
    EXPECT_EQ(script.steps[0].action, A::KeyDown);
    EXPECT_EQ(script.steps[0].key, Key::Right);
    EXPECT_DOUBLE_EQ(script.steps[0].time, 1.5);
    EXPECT_EQ(script.steps[1].line, 4);
    // "Jump" is accepted where a key is named and stands for Space.
    EXPECT_EQ(script.steps[2].key, Key::Space);
    EXPECT_EQ(script.steps[3].control, "HUD:Controls/BtnJump");
    EXPECT_EQ(script.steps[5].action, A::Click);
    EXPECT_EQ(script.steps[6].position, (Vec2{700, 400.5f}));
    EXPECT_EQ(script.steps[8].action, A::PointerUp);
    EXPECT_EQ(script.steps[9].axis, GamepadAxis::LeftX);
    EXPECT_FLOAT_EQ(script.steps[9].value, -0.8f);
    // Written out and read again, it is the same replay.
    auto again = ReplayScript::Parse(script.ToText(), "again");
    ASSERT_EQ(again.steps.size(), script.steps.size());
    // The written form leaves out the line number, which may differ once comments and blank lines
    // are gone.
    for (std::size_t i = 0; i < again.steps.size(); ++i)
        EXPECT_EQ(FormatReplayStep(again.steps[i]), FormatReplayStep(script.steps[i]));
}

TEST(ReplayScript, BadLinesNameTheFileTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1.0 down Right\nsoon down Right", "r.replay:2: \"soon\" is not a time in seconds"},
        {"2.0 down Right\n1.0 up Right", "r.replay:2: time 1.0 is before the previous step's 2.000"},
        {"1.0 hop Right", "r.replay:1: unknown action \"hop\""},
        {"1.0 down Rigth", "r.replay:1: unknown key \"Rigth\""},
        {"1.0 down", "r.replay:1: down needs one key name"},
        {"\n\n1.0 press", "r.replay:3: press needs one control"},
        {"1.0 press :Btn", "r.replay:1: control \":Btn\" needs an object name"},
        {"1.0 pointer down 5", "r.replay:1: pointer needs down, move or up and a position"},
        {"1.0 pointer up x 5", "r.replay:1: pointer position \"x 5\" is not two numbers"},
        {"1.0 axis LeftZ 1", "r.replay:1: unknown axis \"LeftZ\""},
        {"1.0 axis LeftX 2", "r.replay:1: axis value \"2\" is not a number from -1 to 1"},
        {"1.0", "r.replay:1: missing action"},
        {"1e300 tap Space", "r.replay:1: time 1e300 is beyond the 1000000 seconds a replay may last"},
        {"0.1 pointer down 1e300 -1e300", "r.replay:1: pointer position \"1e300 -1e300\" is beyond 100000 pixels"},
        {"0.1 pointer move inf 0", "r.replay:1: pointer position \"inf 0\" is not two numbers"},
    };
    for (const Case& c : cases) {
        try {
            ReplayScript::Parse(c.text, "r.replay");
            // Records the failure and carries on, so one missing error does not hide the cases
            // after it.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const ReplayError& e) {
            // rfind with position 0 can match at the very start alone, which makes this a test for
            // a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // A file that cannot be opened raises the same error type as bad text, so callers need one
    // handler.
    EXPECT_THROW(ReplayScript::Load("/nonexistent/level.replay"), ReplayError);
}

TEST(ReplayScript, AVeryLongLineIsRejectedWithAnExcerptOnly) {
    const std::string word(100000, '3');
    try {
        // The line is the 100000 digits plus the 10 characters of " tap Space", 100010 in all.
        // Read as a time the digits would be far too large as well, so the expected message shows
        // that length is judged first.
        ReplayScript::Parse("1.0 down Right\n" + word + " tap Space\n", "r.replay");
        FAIL() << "no error for a line of " << word.size() + 10 << " characters";
    } catch (const ReplayError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("r.replay:2: the line is 100010 characters long, more than the 1000", 0), 0u) << what.substr(0, 300);
        EXPECT_LT(what.size(), 300u);
    }
}

TEST(ReplayScript, WhatTheWriterWritesReadsBack) {
    // Steps made in code may hold any value; the writer keeps them within what a replay holds.
    const float inf = std::numeric_limits<float>::infinity();
    ReplayScript script;
    ReplayStep late;
    late.time = 1e300;
    late.action = ReplayStep::Action::KeyTap;
    late.key = Key::Space;
    ReplayStep far;
    far.time = 1e300;
    far.action = ReplayStep::Action::PointerDown;
    far.position = {inf, -3e38f};
    ReplayStep nothing;
    nothing.time = std::numeric_limits<double>::quiet_NaN();
    nothing.action = ReplayStep::Action::PointerUp;
    nothing.position = {std::numeric_limits<float>::quiet_NaN(), 1.0f};
    // Both steps are written at 1000000 seconds, so this also shows that the limit itself and two
    // equal times are accepted. The third step is checked by its written form alone: its time
    // becomes 0.000, and the reader refuses times that run backwards.
    script.steps = {late, far};
    const std::string text = script.ToText();
    const ReplayScript again = ReplayScript::Parse(text, "written.replay");
    // Comparing text with text works although the values were changed on writing; the steps
    // themselves would differ, as 1e300 comes back as 1000000.
    EXPECT_EQ(again.ToText(), text);
    EXPECT_EQ(FormatReplayStep(far), "1000000.000 pointer down 100000 -100000");
    EXPECT_EQ(FormatReplayStep(nothing), "0.000 pointer up 0 1");
}

TEST(ReplayScript, KeptCrashInputsAreRejectedNamingTheirFile) {
    // Replays that once read back as something the reader rejects (huge times, "inf" positions).
    namespace fs = std::filesystem;
    // parent_path drops the last part of the content path, so "x/content" leads to
    // "x/fuzz/reproducers/replay". A trailing slash on the macro would make it drop nothing but
    // that slash.
    const fs::path folder = fs::path(JF_SOURCE_CONTENT_DIR).parent_path() / "fuzz" / "reproducers" / "replay";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++seen;
        const std::string path = entry.path().string();
        try {
            ReplayScript::Load(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const ReplayError& e) {
            const std::string what = e.what();
            // The message has to open with the full path and a colon, so a failing replay can be
            // found from the error alone.
            EXPECT_EQ(what.rfind(path + ":", 0), 0u) << what;
            EXPECT_LT(what.size(), path.size() + 200) << what;
        }
    }
    // The exact count keeps an empty folder from passing unnoticed; adding or removing a kept file
    // means changing this number.
    EXPECT_EQ(seen, 4);
}

}  // namespace
}  // namespace jf
