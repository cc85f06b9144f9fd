// The command line: the documented forms parse, bad ones name the argument at fault.

#include <gtest/gtest.h>

#include "platform/app/command_line.hpp"

namespace jf {
namespace {

// Feeds lists of argument strings to ParseCommandLine and checks what comes back: the parsed
// options and an error text. Accepted forms are checked through the option fields, rejected ones
// through a fragment that the error text must contain. Each call parses from scratch and the tests
// share no state, so they can run in any order. The accepted and rejected cases belong together: a
// change to one option's rules usually touches a test of each kind.
TEST(CommandLine, HeadlessRunWithEverything) {
    auto r = ParseCommandLine({"--headless", "--level", "3", "--replay", "a.replay", "--record", "b.replay",
                               "--max-seconds", "30", "--trace", "t.jsonl", "--screenshot", "s.png", "--at", "2",
                               "--data-dir", "/tmp/d"});
    // Asserted first, because the option values below mean little if the parse was refused.
    ASSERT_EQ(r.error, "");
    const CommandLine& o = r.options;
    EXPECT_EQ(o.mode, CommandLine::Mode::Headless);
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.replayFile, "a.replay");
    EXPECT_EQ(o.recordFile, "b.replay");
    EXPECT_DOUBLE_EQ(o.maxSeconds, 30.0);
    EXPECT_EQ(o.traceFile, "t.jsonl");
    EXPECT_EQ(o.screenshotFile, "s.png");
    EXPECT_DOUBLE_EQ(o.screenshotAt, 2.0);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.remoteConfigUrl, "");
    EXPECT_EQ(ParseCommandLine({"--remote-config", "https://config.example.org/remote.json"}).options.remoteConfigUrl,
              "https://config.example.org/remote.json");
}

TEST(CommandLine, ModesAndDefaults) {
    EXPECT_EQ(ParseCommandLine({}).options.mode, CommandLine::Mode::Play);
    EXPECT_EQ(ParseCommandLine({"--prefs"}).options.mode, CommandLine::Mode::PrintPrefs);
    EXPECT_EQ(ParseCommandLine({"--help"}).options.mode, CommandLine::Mode::Help);
    // The folder after --check-content is optional: the mode is chosen with or without it.
    auto check = ParseCommandLine({"--check-content", "some/dir"});
    EXPECT_EQ(check.options.mode, CommandLine::Mode::CheckContent);
    EXPECT_EQ(check.options.contentDir, "some/dir");
    EXPECT_EQ(ParseCommandLine({"--check-content"}).options.contentDir, "");
    EXPECT_FALSE(ParseCommandLine({}).options.fps);
    EXPECT_TRUE(ParseCommandLine({"--headless", "--fps"}).options.fps);
    // No --max-seconds is given here, so the parser itself has to raise the limit to cover the
    // picture at 300 s. An explicit limit is not raised: --at 30 with --max-seconds 10 is an error
    // in the table of bad arguments.
    auto shot = ParseCommandLine({"--headless", "--screenshot", "s.png", "--at", "300"});
    EXPECT_GE(shot.options.maxSeconds, 300.0);  // a late screenshot is not cut off by the run's limit
    EXPECT_EQ(ParseCommandLine({}).options.width, 1280);
    EXPECT_EQ(ParseCommandLine({}).options.height, 720);
    EXPECT_EQ(ParseCommandLine({}).options.adsMode, "");
    EXPECT_EQ(ParseCommandLine({"--headless", "--ads", "test-closed"}).options.adsMode, "test-closed");
}

TEST(CommandLine, ADesignersContentFolderAndAPictureSize) {
    auto play = ParseCommandLine({"--headless", "--content-dir", "copy", "--size", "400x700"});
    ASSERT_EQ(play.error, "");
    EXPECT_EQ(play.options.contentDir, "copy");
    EXPECT_EQ(play.options.width, 400);
    EXPECT_EQ(play.options.height, 700);
    // A check can take its folder from either option, and the order of the two does not matter.
    // Naming the same folder twice is accepted, while two different ones, \"a\" and \"b\" in the
    // table below, are refused.
    for (const auto& args : {std::vector<std::string>{"--content-dir", "copy", "--check-content"},
                             std::vector<std::string>{"--check-content", "copy", "--content-dir", "copy"}}) {
        auto check = ParseCommandLine(args);
        ASSERT_EQ(check.error, "");
        EXPECT_EQ(check.options.mode, CommandLine::Mode::CheckContent);
        EXPECT_EQ(check.options.contentDir, "copy");
    }
}

TEST(CommandLine, RendererAndFrameStats) {
    EXPECT_EQ(ParseCommandLine({}).options.renderer, "auto");
    EXPECT_FALSE(ParseCommandLine({}).options.frameStats);
    // The complete names are compared, so a near miss such as \"opengl\" is an error and not an
    // alias.
    for (const char* name : {"auto", "gl", "software"})
        EXPECT_EQ(ParseCommandLine({"--renderer", name}).options.renderer, name);
    auto measured = ParseCommandLine({"--level", "1", "--frame-stats", "--max-seconds", "10"});
    ASSERT_EQ(measured.error, "");
    EXPECT_TRUE(measured.options.frameStats);
    // Neither a time limit nor measuring frames makes the run headless; only the absence or
    // presence of a mode option decides that.
    EXPECT_EQ(measured.options.mode, CommandLine::Mode::Play);
}

// Walks a table of faulty command lines and looks for the expected words in each error.
TEST(CommandLine, BadArgumentsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        // Only a part of the message, so the rest of the wording can change without breaking the
        // test.
        std::string mentions;
    };
    // Some rows pin down less obvious rules. An option name is not swallowed as a value: in
    // \"--replay --headless\" the replay file counts as missing. A negative number is read as a
    // value and then refused for its range. \"inf\", \"nan\" and \"1e400\", which is beyond the
    // range of a double, are refused although a number parser may recognise them.
    const Case cases[] = {
        {{"--level", "zero"}, "--level"},
        {{"--level", "0"}, "--level"},
        {{"--level"}, "--level needs a value"},
        {{"--max-seconds", "-3"}, "--max-seconds"},
        {{"--at", "2"}, "--at goes with --screenshot"},
        {{"--headless", "--prefs"}, "do not go together"},
        {{"--frobnicate"}, "\"--frobnicate\""},
        {{"--replay", "--headless"}, "--replay needs a value"},
        {{"--max-seconds", "0"}, "--max-seconds takes a positive number"},
        {{"--max-seconds", "inf"}, "--max-seconds takes a positive number"},
        {{"--max-seconds", "nan"}, "--max-seconds takes a positive number"},
        {{"--max-seconds", "1e400"}, "--max-seconds takes a positive number"},
        {{"--max-seconds", "-1"}, "--max-seconds takes a positive number"},
        {{"--max-seconds", "abc"}, "--max-seconds takes a positive number"},
        {{"--screenshot", "s.png", "--at", "inf"}, "--at takes a number of seconds"},
        {{"--headless", "--screenshot", "s.png", "--at", "30", "--max-seconds", "10"}, "after the end of the run"},
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty text"},
        {{"--content-dir", ""}, "--content-dir needs a value"},
        {{"--check-content", ""}, "--check-content needs a folder"},
        {{"--content-dir", "a", "--check-content", "b"}, "two content folders"},
        {{"--size", "1280"}, "--size takes a width and a height"},
        {{"--size", "10x10"}, "--size takes a width and a height"},
        {{"--size", "axb"}, "--size takes a width and a height"},
        {{"--size", "1280x-720"}, "--size takes a width and a height"},
        {{"--remote-config", "config.example.org/remote"}, "--remote-config takes an http:// or https:// address"},
        {{"--remote-config", "file:///etc/passwd"}, "--remote-config takes an http:// or https:// address"},
        {{"--ads", "always"}, "--ads takes normal, test or test-closed, not \"always\""},
        {{"--renderer", "opengl"}, "--renderer takes auto, gl or software, not \"opengl\""},
        {{"--renderer"}, "--renderer needs a value"},
    };
    for (const Case& c : cases) {
        auto r = ParseCommandLine(c.args);
        // A command line that is wrongly accepted fails here as well, since its error lacks the
        // expected words.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << "error was: " << r.error;
    }
}

}  // namespace
}  // namespace jf
