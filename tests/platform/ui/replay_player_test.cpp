// Replays played into a scene: keys, a held control with a second finger on another, taps,
// and a recording of what was done (taps of buttons as clicks) that plays back the same.

#include <gtest/gtest.h>

#include "platform/ui/replay_player.hpp"
#include "platform/ui/ui_fixture.hpp"

namespace jf {
namespace {

using Log = std::vector<std::string>;

// The HUD is stretched over the whole canvas and both buttons hang from its bottom left corner, so
// their centres are at (200, 100) and (1100, 100), and scripts can name them as HUD:BtnRight and
// HUD:BtnJump.
struct ReplayScene : testing::UiScene {
    double now = 0;
    ReplayScene() {
        GameObject& hud = scene.CreateObject("HUD", &canvas->transform());
        auto& rt = hud.AddComponent<RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        for (auto [name, x] : {std::pair{"BtnRight", 200.0f}, std::pair{"BtnJump", 1100.0f}}) {
            GameObject& b = AddControl(name, {x, 100}, {120, 120});
            b.transform().SetParent(&hud.transform(), false);
            b.GetComponent<RectTransform>()->anchorMin = b.GetComponent<RectTransform>()->anchorMax = {0, 0};
        }
    }
    // Plays frames of 1/60 s until `until`, recording what the input and the controls saw.
    void PlayUntil(ReplayPlayer& player, double until, ReplayRecorder* recorder = nullptr) {
        // Adding 1/60 again and again leaves a rounding error; the small margin keeps a time just
        // short of the end from playing one frame too many. Up to 1.0 that makes 60 frames.
        while (now < until - 1e-9) {
            // The player feeds its input before the frame handles it; the recorder and the key
            // checks look after the frame, while its changes can still be read.
            player.Advance(now, scene);
            Frame();
            if (recorder) recorder->Capture(now, scene);
            if (Input().GetKeyDown(Key::Space)) log.push_back("Space down");
            if (Input().GetKeyUp(Key::Space)) log.push_back("Space up");
            if (Input().GetKey(Key::Right)) ++rightFrames;
            now += 1.0 / 60.0;
        }
    }
    int rightFrames = 0;
};

// A line holds a time in seconds, a verb and a target. The holds overlap: BtnRight stays down from
// 0.2 to 0.8 while BtnJump is pressed, released and clicked.
const char* kScript =
    "0.1 down Right\n"
    "0.2 press HUD:BtnRight\n"
    "0.3 tap Jump\n"
    "0.4 press HUD:BtnJump   # a second finger while the first still holds\n"
    "0.5 release HUD:BtnJump\n"
    "0.6 up Right\n"
    "0.7 click HUD:BtnJump\n"
    "0.8 release HUD:BtnRight\n";

TEST(ReplayPlayer, HoldsOneControlWhilePressingAnotherAndTapsKeys) {
    ReplayScene s;
    ReplayPlayer player(ReplayScript::Parse(kScript, "test.replay"));
    s.PlayUntil(player, 1.0);
    EXPECT_TRUE(player.finished());
    EXPECT_TRUE(player.errors().empty());
    // Presses take pointer ids from 100 upwards: BtnRight holds 100, the first press of BtnJump
    // gets 101 and the later click 102, although 101 was lifted by then.
    EXPECT_EQ(s.Take(), (Log{"BtnRight down 0 100", "Space down", "Space up", "BtnJump down 0 101", "BtnJump up 0 101",
                             "BtnJump click 0 101", "BtnJump down 0 102", "BtnJump up 0 102", "BtnJump click 0 102",
                             "BtnRight up 0 100", "BtnRight click 0 100"}));
    EXPECT_EQ(s.rightFrames, 30);  // 0.1 s to 0.6 s at 60 frames a second
}

TEST(ReplayPlayer, MissingControlIsReportedWithFileAndLine) {
    ReplayScene s;
    ReplayPlayer player(ReplayScript::Parse("0.0 down Left\n0.1 press HUD:BtnJmp\n0.2 release HUD:BtnJmp\n", "lvl.replay"));
    s.PlayUntil(player, 0.5);
    // A missing control does not stop the replay: the press and its release are reported
    // separately.
    ASSERT_EQ(player.errors().size(), 2u);
    EXPECT_EQ(player.errors()[0], "lvl.replay:2: no control \"HUD:BtnJmp\": no object \"BtnJmp\" under \"HUD\"");
    // rfind from position 0 gives 0 when the message begins with this text, so the wording after
    // it is left open.
    EXPECT_EQ(player.errors()[1].rfind("lvl.replay:3: release of \"HUD:BtnJmp\"", 0), 0u);
}

TEST(ReplayRecorder, RecordingPlaysBackTheSameEvents) {
    ReplayScene first;
    ReplayPlayer player(ReplayScript::Parse(kScript, "test.replay"));
    ReplayRecorder recorder;
    first.PlayUntil(player, 1.0, &recorder);
    Log original = first.Take();
    std::string text = recorder.script().ToText();
    // The long hold keeps its press and release; the short press that clicked is one click.
    EXPECT_NE(text.find("press Canvas:HUD/BtnRight"), std::string::npos) << text;
    EXPECT_NE(text.find("release Canvas:HUD/BtnRight"), std::string::npos) << text;
    EXPECT_EQ(text.find("press Canvas:HUD/BtnJump"), std::string::npos) << text;
    // 0.483 is one frame before the release at 0.5 (0.5 - 1/60 = 0.4833), not the time of the
    // press at 0.4.
    EXPECT_NE(text.find("0.483 click Canvas:HUD/BtnJump"), std::string::npos) << text;
    EXPECT_NE(text.find("0.700 click Canvas:HUD/BtnJump"), std::string::npos) << text;

    ReplayScene second;
    ReplayPlayer again(ReplayScript::Parse(text, "recorded.replay"));
    second.PlayUntil(again, 1.0);
    EXPECT_TRUE(again.errors().empty());
    // The log holds no times, so the shortened press still compares equal; order and pointer ids
    // have to match.
    EXPECT_EQ(second.Take(), original);
    EXPECT_EQ(second.rightFrames, first.rightFrames);
}

}  // namespace
}  // namespace jf
