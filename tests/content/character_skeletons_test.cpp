// The four heroes' skeletons as the game loads them: the six animations the character view
// plays, pictures that exist in the built atlas at their drawn size, a rest pose standing on
// the origin, seamless loops, the face overlays in their gags, and four distinct silhouettes.

#include "content/built_content.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/animation_state.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/anim/skeleton_data.hpp"

namespace jf::test {
namespace {

/// A hero: its skeleton name, its hip height and its rest-pose size (from the art's rig).
struct Hero {
    // Also names the skeleton file, the art folder the pictures come from and the generated test,
    // so it is limited to letters, digits and underscores.
    const char* name;
    // Compared with the y of the "body" bone, whose parent is the root at the origin.
    float hip;
    float width;
    float height;
};
// GoogleTest finds this by its name and argument type and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Hero& hero, std::ostream* out) { *out << hero.name; }

constexpr Hero kHeroes[] = {
    {"gorvin", 0.20f, 0.79f, 1.03f},
    {"nekoshi", 0.28f, 0.78f, 1.02f},
    {"bruk", 0.24f, 0.705f, 1.02f},
    {"panda", 0.22f, 0.74f, 1.02f},
};

/// The animations the character view plays, by its state numbers 0 to 5.
constexpr std::array<const char*, 6> kStates = {"idle", "idle 1", "run", "jump", "lose", "fall"};
// The animations whose last pose must meet their first. "idle 1" and "jump" are left out: the
// first is checked against the rest pose instead.
constexpr std::array<const char*, 4> kLoops = {"idle", "run", "lose", "fall"};
// Slot names, not attachment names: the tests look these up with `FindSlot` or compare them with a
// slot's name.
constexpr std::array<const char*, 3> kOverlays = {"eyes_closed", "mouth_yawn", "face_lose"};

// The library is a local, so the tests use the data after the library that loaded it is gone. The
// returned reference has to keep the data alive by itself.
SkeletonDataRef LoadHero(const std::string& name) {
    SkeletonLibrary library((SourceContent() / "skeletons").string());
    return library.Find("characters/" + name);
}

// Starts inside out, with the minimum at 1e9 and the maximum at -1e9, so the first point added
// sets all four edges. Without any point it stays inside out.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    void Add(Vec3 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
};

std::vector<SkeletonQuad> Quads(const Skeleton& skeleton) {
    std::vector<SkeletonQuad> quads;
    skeleton.CollectQuads(Affine2D{}, quads);
    return quads;
}

// Each quad is a unit square around its centre, placed by its `world` transform. All four corners
// are taken because a rotated picture can reach furthest with any of them: a square of side 1
// turned by 45 degrees spans about 1.41.
Box BoundsOf(const std::vector<SkeletonQuad>& quads) {
    Box box;
    for (const SkeletonQuad& q : quads) {
        for (const float x : {-0.5f, 0.5f}) {
            for (const float y : {-0.5f, 0.5f}) box.Add(q.world.Apply({x, y, 0}));
        }
    }
    return box;
}

/// Poses a fresh skeleton `time` seconds into `animation`, as the view's track would show it.
Skeleton Posed(const SkeletonDataRef& data, const Animation& animation, float time) {
    // A new skeleton for each sample starts from the rest pose, so nothing set at an earlier time
    // can leak into this one.
    Skeleton skeleton(data);
    animation.Apply(skeleton, time, 1.0f);
    // `Apply` comes first and the world transforms are brought up to date after it, since
    // `PoseDistance` and the quads read the bones' world transforms.
    skeleton.UpdateWorldTransform();
    return skeleton;
}

/// The largest difference between the bones' transforms of two poses, and whether every slot
/// shows the same attachment.
float PoseDistance(const Skeleton& a, const Skeleton& b) {
    // Both skeletons must come from the same data: b is indexed by the counts of a, and bones and
    // slots are paired by position.
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.bones().size(); ++i) {
        const Affine2D& p = a.bones()[i].world;
        const Affine2D& q = b.bones()[i].world;
        // The rotation and scale terms and the offsets share one measure, so a single tolerance
        // covers them all.
        for (const float d : {p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d, p.tx - q.tx, p.ty - q.ty}) worst = std::max(worst, std::fabs(d));
    }
    for (std::size_t i = 0; i < a.slots().size(); ++i) {
        // A differing attachment cannot be a small error, so it returns a distance beyond any
        // tolerance used here.
        if (a.slots()[i].attachment != b.slots()[i].attachment) return 1e9f;
    }
    return worst;
}

class HeroSkeleton : public testing::TestWithParam<Hero> {};

// Checks that each of the six animations exists with a plausible length in seconds, then plays the
// standing routine through an `AnimationState`.
TEST_P(HeroSkeleton, LoadsByNameWithTheSixAnimationsOfTheCharacterView) {
    const Hero& hero = GetParam();
    const SkeletonDataRef data = LoadHero(hero.name);
    ASSERT_TRUE(data) << "content/skeletons/characters/" << hero.name << ".json";
    struct Length {
        const char* animation;
        float min;
        float max;
    };
    const Length lengths[] = {{"idle", 1.0f, 2.0f}, {"idle 1", 1.5f, 2.5f}, {"run", 0.3f, 0.6f},
                              {"jump", 0.1f, 1.0f}, {"lose", 0.3f, 1.5f},   {"fall", 0.3f, 1.5f}};
    for (const Length& l : lengths) {
        const Animation* a = data->FindAnimation(l.animation);
        ASSERT_TRUE(a) << hero.name << " has no \"" << l.animation << "\"";
        EXPECT_GE(a->duration, l.min) << hero.name << " " << l.animation;
        EXPECT_LE(a->duration, l.max) << hero.name << " " << l.animation;
    }
    // All six names were found above, so an equal count means there is no seventh animation.
    EXPECT_EQ(data->animations().size(), kStates.size()) << hero.name << " has animations the view never plays";

    // The view plays them by name on track 0; "idle 1" then idle is its standing routine.
    AnimationState state(data);
    ASSERT_TRUE(state.SetAnimation(0, "idle 1", false));
    // Queued behind the gag, which does not loop, so idle takes over when the gag ends.
    ASSERT_TRUE(state.AddAnimation(0, "idle", true, 0));
    // A tenth of a second past the gag's end, so the change to idle must have happened by then.
    state.Update(data->FindAnimation("idle 1")->duration + 0.1f);
    ASSERT_TRUE(state.GetCurrent(0));
    EXPECT_EQ(state.GetCurrent(0)->name(), "idle");
}

// Walks every attachment of every skin and checks its picture against the built atlas, then makes
// sure the hero's art has no picture left over.
TEST_P(HeroSkeleton, EveryPictureIsAPartOfTheHeroInTheBuiltAtlasAtItsDrawnSize) {
    const Hero& hero = GetParam();
    const SkeletonDataRef data = LoadHero(hero.name);
    ASSERT_TRUE(data);
    const std::vector<std::uint8_t> text = ReadBytes(BuiltContent() / "atlases" / "characters.json");
    ASSERT_FALSE(text.empty()) << "the characters atlas is not built";
    const nlohmann::json sprites = nlohmann::json::parse(text.begin(), text.end()).at("sprites");
    // The closing slash keeps a hero from claiming the pictures of another whose name merely
    // begins the same way.
    const std::string prefix = std::string("characters/") + hero.name + "/";

    std::set<std::string> used;
    for (const SkinData& skin : data->skins()) {
        for (std::size_t slot = 0; slot < skin.slots.size(); ++slot) {
            for (const auto& [nameId, a] : skin.slots[slot]) {
                const std::string where = std::string(hero.name) + " slot " + data->slots()[slot].name + " attachment " + data->AttachmentName(nameId);
                // This has to stop the test: `sprites` is const, and reading an absent key from a
                // const JSON object with [] is undefined behaviour.
                ASSERT_TRUE(sprites.contains(a.sprite)) << where << ": " << a.sprite << " is not in the atlas";
                EXPECT_EQ(a.sprite.rfind(prefix, 0), 0u) << where << " wears another figure's picture " << a.sprite;
                // Atlas units are hundredths of a skeleton unit: a picture 50 units wide must be
                // attached 0.5 wide.
                EXPECT_NEAR(a.width, sprites[a.sprite]["unitW"].get<double>() / 100.0, 1e-4) << where;
                EXPECT_NEAR(a.height, sprites[a.sprite]["unitH"].get<double>() / 100.0, 1e-4) << where;
                used.insert(a.sprite);
            }
        }
    }
    std::set<std::string> parts;
    for (const auto& [name, entry] : sprites.items()) {
        if (name.rfind(prefix, 0) == 0) parts.insert(name);
    }
    // The check above already ties each used picture to this hero's prefix, so a difference here
    // is normally a picture that no attachment shows.
    EXPECT_EQ(used, parts) << hero.name << " leaves a part of its art unused";
}

// Checks the bone layout first, then measures the untouched skeleton's outline and looks at which
// slots are filled.
TEST_P(HeroSkeleton, StandsOnItsOriginAtRestWithTheFaceOverlaysHidden) {
    const Hero& hero = GetParam();
    const SkeletonDataRef data = LoadHero(hero.name);
    ASSERT_TRUE(data);
    ASSERT_GE(data->bones().size(), 2u);
    EXPECT_EQ(data->bones()[0].name, "root");
    EXPECT_EQ(data->bones()[0].x, 0.0f);
    EXPECT_EQ(data->bones()[0].y, 0.0f);
    const int body = data->FindBone("body");
    ASSERT_GE(body, 0);
    // Index 0 is the root, whose name and position were checked just above.
    EXPECT_EQ(data->bones()[static_cast<std::size_t>(body)].parent, 0);
    EXPECT_NEAR(data->bones()[static_cast<std::size_t>(body)].y, hero.hip, 1e-4) << "the hip above the feet";
    for (const char* bone : {"head", "arm_front", "arm_back", "leg_front", "leg_back"}) {
        const int b = data->FindBone(bone);
        ASSERT_GE(b, 0) << hero.name << " " << bone;
        // The head and the limbs hang directly from the body, so moving that one bone carries them
        // along.
        EXPECT_EQ(data->bones()[static_cast<std::size_t>(b)].parent, body) << hero.name << " " << bone;
    }

    // No animation is applied and no update is called, so this measures the pose a skeleton has
    // straight after construction.
    Skeleton skeleton(data);
    const Box box = BoundsOf(Quads(skeleton));
    // The tolerance is a little over one atlas unit, which is 0.01 here.
    EXPECT_NEAR(box.y0, 0.0f, 0.011f) << hero.name << ": the soles end on the origin";
    EXPECT_NEAR(box.x1 - box.x0, hero.width, 0.011f) << hero.name;
    EXPECT_NEAR(box.y1 - box.y0, hero.height, 0.011f) << hero.name;
    EXPECT_LT(box.x0, -0.2f) << hero.name << " stands around its origin";
    EXPECT_GT(box.x1, 0.2f) << hero.name << " stands around its origin";

    for (std::size_t i = 0; i < data->slots().size(); ++i) {
        const std::string& slot = data->slots()[i].name;
        const bool overlay = std::find(kOverlays.begin(), kOverlays.end(), slot) != kOverlays.end();
        // Works in both directions: an overlay that shows at rest fails, and so does an ordinary
        // slot that is empty. A negative attachment means the slot shows nothing.
        EXPECT_EQ(skeleton.slots()[i].attachment < 0, overlay) << hero.name << " slot " << slot;
    }
    // The loop above visits only slots that exist, so a missing overlay would pass it unnoticed.
    for (const char* overlay : kOverlays) EXPECT_GE(data->FindSlot(overlay), 0) << hero.name << " " << overlay;
}

TEST_P(HeroSkeleton, LoopsCloseWithoutASeamAndTheGagHandsBackToIdle) {
    const Hero& hero = GetParam();
    const SkeletonDataRef data = LoadHero(hero.name);
    ASSERT_TRUE(data);
    for (const char* name : kLoops) {
        const Animation& a = *data->FindAnimation(name);
        // Compares the pose at time 0 with the pose at the full duration, the two that meet when
        // the loop starts again.
        EXPECT_LT(PoseDistance(Posed(data, a, 0.0f), Posed(data, a, a.duration)), 1e-3f) << hero.name << " " << name << " jumps as it loops";
    }
    // "idle 1" is cut straight to idle, and idle is cut to from everything: both meet the rest pose.
    const Skeleton rest(data);
    // With idle's first pose and both ends of the gag equal to the rest pose, the gag can start
    // from rest and be cut to idle without a jump.
    EXPECT_LT(PoseDistance(rest, Posed(data, *data->FindAnimation("idle"), 0.0f)), 1e-3f) << hero.name;
    const Animation& gag = *data->FindAnimation("idle 1");
    EXPECT_LT(PoseDistance(rest, Posed(data, gag, gag.duration)), 1e-3f) << hero.name;
    EXPECT_LT(PoseDistance(rest, Posed(data, gag, 0.0f)), 1e-3f) << hero.name;
}

// Samples the animations at sixty frames per second, posing a new skeleton each time, to see which
// overlays show and where the shoes are.
TEST_P(HeroSkeleton, TheGagYawnsTheLoseFaceStaysAndStandingKeepsTheFeetDown) {
    const Hero& hero = GetParam();
    const SkeletonDataRef data = LoadHero(hero.name);
    ASSERT_TRUE(data);
    const int eyes = data->FindSlot("eyes_closed");
    const int mouth = data->FindSlot("mouth_yawn");
    const int face = data->FindSlot("face_lose");
    ASSERT_GE(eyes, 0);
    ASSERT_GE(mouth, 0);
    ASSERT_GE(face, 0);
    auto shows = [](const Skeleton& s, int slot) { return s.slots()[static_cast<std::size_t>(slot)].attachment >= 0; };

    const Animation& gag = *data->FindAnimation("idle 1");
    float yawning = 0.0f;
    for (float t = 0.0f; t <= gag.duration; t += 1.0f / 60.0f) {
        const Skeleton s = Posed(data, gag, t);
        // Counts a frame only when closed eyes and yawning mouth show together. The limit below is
        // 0.4 seconds, so 25 such frames (about 0.417) are enough and 20 (about 0.333) are not.
        if (shows(s, eyes) && shows(s, mouth)) yawning += 1.0f / 60.0f;
        EXPECT_FALSE(shows(s, face)) << hero.name << " idle 1 at " << t;
    }
    EXPECT_GT(yawning, 0.4f) << hero.name << ": the yawn of idle 1 must be seen";

    const Animation& lose = *data->FindAnimation("lose");
    for (float t = 0.0f; t <= lose.duration; t += 1.0f / 60.0f) {
        const Skeleton s = Posed(data, lose, t);
        // The losing face must show in every sample, from the first frame on, and the two yawn
        // overlays in none, so the faces never lie on top of each other.
        EXPECT_TRUE(shows(s, face)) << hero.name << " lose at " << t;
        EXPECT_FALSE(shows(s, eyes) || shows(s, mouth)) << hero.name << " lose at " << t;
    }

    // Standing still the soles stay on the ground: the middle of each shoe's lower edge.
    const int legs[] = {data->FindSlot("leg_front"), data->FindSlot("leg_back")};
    for (const char* name : {"idle", "idle 1"}) {
        const Animation& a = *data->FindAnimation(name);
        for (float t = 0.0f; t <= a.duration; t += 1.0f / 60.0f) {
            for (const SkeletonQuad& q : Quads(Posed(data, a, t))) {
                if (q.slot != legs[0] && q.slot != legs[1]) continue;
                // The point (0, -0.5) is the middle of the picture's lower edge. Testing it alone
                // lets a shoe tilt a little, raising one corner and lowering the other, as long as
                // its middle stays within 0.025 of the ground.
                EXPECT_NEAR(q.world.Apply({0, -0.5f, 0}).y, 0.0f, 0.025f) << hero.name << " " << name << " at " << t;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heroes, HeroSkeleton, testing::ValuesIn(kHeroes),
                         [](const testing::TestParamInfo<Hero>& param) { return std::string(param.param.name); });

// Compares each pair of heroes once, by the outline of the rest pose and by the set of bone names.
TEST(HeroSkeletons, HaveFourDistinctSilhouettes) {
    std::vector<Box> boxes;
    std::vector<std::set<std::string>> bones;
    for (const Hero& hero : kHeroes) {
        const SkeletonDataRef data = LoadHero(hero.name);
        ASSERT_TRUE(data) << hero.name;
        boxes.push_back(BoundsOf(Quads(Skeleton(data))));
        std::set<std::string> names;
        // A set drops the order of the bones, so two heroes with the same bones listed differently
        // still count as equal.
        for (const BoneData& b : data->bones()) names.insert(b.name);
        bones.push_back(names);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // The lower edge is left out because all heroes stand on the origin. One differing
            // edge is enough: left edges at -0.40 and -0.36 are 0.04 apart and pass, even if the
            // right and top edges agree.
            const float apart = std::max({std::fabs(a.x0 - b.x0), std::fabs(a.x1 - b.x1), std::fabs(a.y1 - b.y1)});
            EXPECT_GT(apart, 0.03f) << kHeroes[i].name << " and " << kHeroes[j].name << " stand in the same outline";
            // Required on top of the outline: each hero needs a bone set of its own, for instance
            // through an extra part.
            EXPECT_NE(bones[i], bones[j]) << kHeroes[i].name << " and " << kHeroes[j].name << " have the same extras";
        }
    }
}

}  // namespace
}  // namespace jf::test
