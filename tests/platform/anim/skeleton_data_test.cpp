// Reading skeleton files: what is read, animation lengths, and the errors of damaged files.

#include <gtest/gtest.h>

#include "platform/anim/skeleton_data.hpp"
#include "platform/anim/test_skeleton.hpp"
#include "support/test_files.hpp"

namespace jf {
namespace {

// Checks how skeleton JSON becomes SkeletonData, first on the good figure, then on damaged input,
// then through SkeletonLibrary, which looks up files by name. For the damaged input Parse throws
// SkeletonDataError with a message that leads from the file to the object and the field; the
// library turns such an error into a log line and a null result. The texts are compared literally,
// so rewording a message means changing the expectations here.
TEST(SkeletonData, ReadsBonesSlotsSkinsAndAnimationLengths) {
    SkeletonDataRef data = testing::Figure();
    EXPECT_EQ(data->name(), "figure");
    ASSERT_EQ(data->bones().size(), 3u);
    // Parents are stored as bone indices, so the arm, third in the file, must hold body's index.
    EXPECT_EQ(data->bones()[2].parent, data->FindBone("body"));
    EXPECT_FLOAT_EQ(data->bones()[1].y, 1.0f);
    ASSERT_EQ(data->slots().size(), 3u);
    EXPECT_EQ(data->slots()[1].name, "eyes");
    // The setup attachment is kept as an index too; AttachmentName turns it back into text.
    EXPECT_EQ(data->AttachmentName(data->slots()[1].attachment), "open");
    EXPECT_EQ(data->skins().front().name, "default");
    ASSERT_TRUE(data->FindSkin("blue"));
    EXPECT_EQ(data->sprites().size(), 5u) << "each distinct sprite name once";

    struct Case {
        const char* animation;
        float length;
    };
    // A length is the time of the latest key over all of an animation's timelines: wave's
    // translate keys stop at 0.5 and its attachment keys at 0.8, but its rotate keys reach 1.
    for (const Case& c : {Case{"wave", 1.0f}, Case{"idle 1", 0.5f}, Case{"run", 0.4f}, Case{"ease", 1.0f}}) {
        const Animation* a = data->FindAnimation(c.animation);
        ASSERT_TRUE(a) << c.animation;
        EXPECT_FLOAT_EQ(a->duration, c.length) << c.animation;
    }
    // Names must match in full; a mere beginning of "idle 1" finds nothing.
    EXPECT_EQ(data->FindAnimation("idle"), nullptr);

    SkeletonDataRef longer = SkeletonData::Parse(
        R"({"bones":[{"name":"root"}],"animations":{"pause":{"duration":2.5,"bones":{"root":{"rotate":[{"time":1}]}}}}})", "p.json");
    EXPECT_FLOAT_EQ(longer->FindAnimation("pause")->duration, 2.5f) << "an explicit duration may outlast the keys";
}

TEST(SkeletonData, DamagedFilesNameTheFileTheObjectAndTheField) {
    // These three fragments are valid together, so an error in a case built from them comes from
    // the part that case adds or replaces.
    const std::string bones = R"("bones":[{"name":"root"},{"name":"body","parent":"root"}])";
    const std::string slots = R"("slots":[{"name":"eyes","bone":"body","attachment":"open"}])";
    const std::string skins = R"("skins":{"default":{"eyes":{"open":{"sprite":"e","width":1,"height":1}}}})";
    auto with = [&](const std::string& animations) { return "{" + bones + "," + slots + "," + skins + ",\"animations\":{" + animations + "}}"; };
    struct Case {
        std::string json;
        std::string message;
    };
    // Key numbers in the messages count from 0: "rotate key 1" is the second entry of its list,
    // the one whose angle is a string.
    const Case cases[] = {
        {R"({"bones":[{"name":"root"},{"name":"arm","parent":"bdy"}]})",
         R"(bad.json: bone "arm", field "parent": "bdy" is not a bone listed before this one)"},
        {R"({"bones":[{"name":"root","rotaton":5}]})", R"(bad.json: bone "root", field "rotaton": unknown field)"},
        {R"({"bones":[{"name":"root","x":"left"}]})", R"(bad.json: bone "root", field "x": expected a number, found string)"},
        {R"({"bones":[]})", R"(bad.json: the file, field "bones": needs at least a root bone)"},
        {"{" + bones + R"(,"slots":[{"name":"eyes","bone":"head"}]})", R"(bad.json: slot "eyes", field "bone": "head" is not a bone)"},
        {"{" + bones + R"(,"slots":[{"name":"eyes","bone":"body","color":"red"}]})",
         R"(bad.json: slot "eyes", field "color": expected a colour "rrggbb" or "rrggbbaa", found "red")"},
        {"{" + bones + "," + slots + R"(,"skins":{"default":{"eyes":{"open":{"sprite":"e","height":1}}}}})",
         R"(bad.json: skin "default", slot "eyes", attachment "open", field "width": missing)"},
        {"{" + bones + "," + slots + R"(,"skins":{"default":{"eyes":{"shut":{"sprite":"e","width":1,"height":1}}}}})",
         R"(bad.json: slot "eyes", field "attachment": "open" is not an attachment of slot "eyes" in any skin)"},
        {with(R"("wave":{"bones":{"body":{"rotate":[{"time":0},{"time":1,"angle":"up"}]}}})"),
         R"(bad.json: animation "wave", bone "body", rotate key 1, field "angle": expected a number, found string)"},
        {with(R"("wave":{"bones":{"body":{"translate":[{"time":0.5},{"time":0.2}]}}})"),
         R"(bad.json: animation "wave", bone "body", translate key 1, field "time": keys must be in time order (0.2 comes after 0.5))"},
        {with(R"("wave":{"bones":{"body":{"scale":[{"time":0,"curve":"bouncy"}]}}})"),
         R"(bad.json: animation "wave", bone "body", scale key 0, field "curve": expected "linear", "stepped" or [x1, y1, x2, y2], found "bouncy")"},
        {with(R"("wave":{"bones":{"tail":{"rotate":[{"time":0}]}}})"), R"(bad.json: animation "wave", bones, field "tail": is not a bone)"},
        {with(R"("wave":{"slots":{"eyes":{"attachment":[{"time":0,"name":"shut"}]}}})"),
         R"(bad.json: animation "wave", slot "eyes", attachment key 0, field "name": "shut" is not an attachment of slot "eyes" in any skin)"},
        {with(R"("wave":{"duration":0.5,"slots":{"eyes":{"color":[{"time":1,"color":"ffffff"}]}}})"),
         R"(bad.json: animation "wave", field "duration": 0.5 ends before the last key at 1)"},
        {R"({"bones":[{"name":"root"}],})", "bad.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            SkeletonData::Parse(c.json, "bad.json");
            // Reached when Parse accepts the damaged text. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const SkeletonDataError& e) {
            // Just the start of the message is compared, so further detail may follow, for
            // instance after "not valid JSON". If the message is shorter than expected, substr
            // returns what there is and the comparison fails.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

TEST(SkeletonLibrary, LoadsByNameOnceAndReportsAMissingOrBadFileOnce) {
    testing::TempDir dir("skeletons");
    testing::WriteFile(dir.path / "characters/figure.json", testing::kFigureJson);
    // A root that names itself as parent is rejected, since a parent must be listed before its
    // child.
    testing::WriteFile(dir.path / "broken.json", R"({"bones":[{"name":"root","parent":"root"}]})");
    SkeletonLibrary library(dir.path.string());
    testing::LogCatcher log;

    SkeletonDataRef figure = library.Find("characters/figure");
    ASSERT_TRUE(figure);
    // Equal refs show that the second call handed back the data already loaded instead of parsing
    // the file anew.
    EXPECT_EQ(library.Find("characters/figure"), figure);
    EXPECT_TRUE(log.lines.empty());

    EXPECT_EQ(library.Find("broken"), nullptr);
    EXPECT_EQ(library.Find("broken"), nullptr);
    EXPECT_EQ(library.Find("ghost"), nullptr);
    // Three failed lookups leave two lines: the library remembers that "broken" failed and stays
    // quiet on the second call.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find((dir.path / "broken.json").string() + ": bone \"root\", field \"parent\""), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find((dir.path / "ghost.json").string() + ": cannot be read"), std::string::npos) << log.lines[1];
}

}  // namespace
}  // namespace jf
