// Sprites found by name in atlases read on first use; bad atlases named in the message.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/atlas_fixture.hpp"
#include "platform/render/sprite_atlas.hpp"

namespace jf {
namespace {

// Both sprites are 100 art units to the world unit: the box's unit size of 100 x 100 gives a world
// size of 1 x 1, the coin's 50 x 80 gives 0.5 x 0.8. The 20 x 20 pixels on the page play no part
// in that, so a page can be drawn at another resolution without changing how large its sprites
// appear.
TEST(Sprites, FindsSpritesByNameWithWorldAndNativeSizes) {
    std::string dir = testing::FixtureDir("atlas_ok");
    testing::WriteAtlas(dir, "world", 64, 32,
                        {{"box_gift", 0, 0, 20, 20, 0xffcc00ff, 0, 100, 100}, {"coin", 20, 0, 10, 16, 0xffff00ff, 0, 50, 80}});
    Sprites sprites(dir);
    std::string error;
    SpriteRef box = sprites.Find("world/box_gift", &error);
    ASSERT_TRUE(box) << error;
    EXPECT_EQ(box->worldSize(), (Vec2{1, 1}));
    EXPECT_EQ(box->unitSize, (Vec2{100, 100}));
    EXPECT_EQ(box->area, (Rect{0, 0, 20, 20}));
    // The rectangle is centred on the sprite's origin, so a size of 1 x 1 runs from -0.5 to 0.5 on
    // both axes.
    EXPECT_EQ(box->worldRect(), (Rect{-0.5f, -0.5f, 1, 1}));
    SpriteRef coin = sprites.Find("world/coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->worldSize(), (Vec2{0.5f, 0.8f}));
    EXPECT_EQ(coin->texture, box->texture);  // one page
    EXPECT_EQ(coin->texture->width(), 64);   // pixels decoded on first use

    // Three ways to fail, each with its own message: the atlas opens but lacks the sprite, the
    // atlas file is not there, and the name has no slash to tell which atlas to open. The same
    // string takes each message in turn, so a failed search has to replace the earlier text and
    // not add to it.
    EXPECT_FALSE(sprites.Find("world/nothing", &error));
    EXPECT_EQ(error, "no sprite \"world/nothing\" in atlas " + dir + "/world.json");
    EXPECT_FALSE(sprites.Find("ui/button", &error));
    EXPECT_EQ(error, "cannot open atlas " + dir + "/ui.json");
    EXPECT_FALSE(sprites.Find("plain", &error));
    EXPECT_NE(error.find("has no atlas folder"), std::string::npos);
}

// Opacity is worked out from the sprites' "opaque" fields alone: the test writes no page pictures,
// yet the atlas opens and its pages answer. A sprite without the field, such as the coin, counts
// as see-through and makes its whole page so.
TEST(Sprites, APageOfOnlyOpaqueSpritesIsOpaqueAtEachScale) {
    std::string dir = testing::FixtureDir("atlas_opaque_pages");
    // Page 0 holds two opaque sprites; page 1 an opaque and a see-through one. At scale 2 the
    // sprites share one page, which is therefore not opaque; a page with no sprite is not either.
    std::ofstream(dir + "/t.json") << R"({"pages": ["a.png", "b.png", "e.png"], "sprites": {
        "t/sky": {"page": 0, "x": 0, "y": 0, "w": 8, "h": 8, "opaque": true},
        "t/ground": {"page": 0, "x": 8, "y": 0, "w": 8, "h": 8, "opaque": true},
        "t/wall": {"page": 1, "x": 0, "y": 0, "w": 8, "h": 8, "opaque": true},
        "t/coin": {"page": 1, "x": 8, "y": 0, "w": 8, "h": 8}},
      "variants": [{"scale": 2, "pages": ["c.png", "d.png"], "sprites": {
        "t/sky": {"page": 0, "x": 0, "y": 0, "w": 16, "h": 16, "opaque": true},
        "t/ground": {"page": 1, "x": 0, "y": 0, "w": 16, "h": 16, "opaque": true},
        "t/wall": {"page": 1, "x": 16, "y": 0, "w": 16, "h": 16, "opaque": true},
        "t/coin": {"page": 0, "x": 16, "y": 0, "w": 16, "h": 16}}}]})";
    std::string error;
    auto atlas = SpriteAtlas::Open(dir + "/t.json", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_TRUE(atlas->scales());
    auto opaque = [](const std::vector<TextureRef>& pages) {
        std::vector<bool> out;
        for (const TextureRef& page : pages) out.push_back(page->opaque());
        return out;
    };
    // Index 0 is the main scale: page 0 has sky and ground, both opaque; page 1 has wall and coin;
    // page 2 has no sprite.
    EXPECT_EQ(opaque(atlas->scales()->pagesOf(0)), (std::vector<bool>{true, false, false}));
    // Index 1 is the variant at scale 2, with its own pages: sky now lies beside the coin, so page
    // 0 is not opaque, while ground and wall make page 1 opaque.
    EXPECT_EQ(opaque(atlas->scales()->pagesOf(1)), (std::vector<bool>{false, true}));
}

TEST(Sprites, BadAtlasNamesTheFileTheSpriteAndTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is what follows the file's path. Page numbers start at 0 and are checked
    // against the list of their own scale, so page 1 is refused in a variant with one page. A
    // variant is named by its scale, or by its position counted from 1 when the scale itself is
    // missing.
    const Case cases[] = {
        {"{", ": not valid JSON"},
        {"{\"sprites\": {}}", ": missing array \"pages\""},
        {"{\"pages\": [\"a.png\"], \"sprites\": {\"bad/x\": {\"page\": 0, \"x\": 0, \"y\": 0, \"w\": 4}}}",
         ": sprite \"bad/x\": missing field \"h\""},
        {"{\"pages\": [\"a.png\"], \"sprites\": {\"bad/x\": {\"page\": 2, \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}}",
         ": sprite \"bad/x\": field \"page\" is 2 but the atlas has 1 page(s)"},
        {"{\"pages\": [\"a.png\"], \"sprites\": {\"bad/x\": {\"page\": 0, \"x\": \"left\", \"y\": 0, \"w\": 4, \"h\": 4}}}",
         ": sprite \"bad/x\": field \"x\" must be a number, not \"left\""},
        {"{\"pages\": [\"a.png\"], \"sprites\": {\"bad/x\": {\"page\": 0, \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4, \"opaque\": 1}}}",
         ": sprite \"bad/x\": field \"opaque\" must be true or false, not 1"},
        {"{\"pages\": [\"a.png\"], \"sprites\": {\"bad/x\": {\"page\": 0, \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}, "
         "\"variants\": [{\"scale\": 2, \"pages\": [\"b.png\"], \"sprites\": {}}]}",
         ": variant at scale 2: sprite \"bad/x\" is missing"},
        {"{\"pages\": [\"a.png\"], \"sprites\": {\"bad/x\": {\"page\": 0, \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}, "
         "\"variants\": [{\"scale\": 2, \"pages\": [\"b.png\"], \"sprites\": {\"bad/x\": {\"page\": 1, \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}}}]}",
         ": variant at scale 2: sprite \"bad/x\": field \"page\" is 1 but the atlas has 1 page(s)"},
        {"{\"pages\": [\"a.png\"], \"sprites\": {}, \"variants\": [{\"scale\": -1, \"pages\": [], \"sprites\": {}}]}",
         ": variant at scale -1: field \"scale\" must be positive"},
        {"{\"pages\": [\"a.png\"], \"sprites\": {}, \"variants\": [{\"pages\": [], \"sprites\": {}}]}",
         ": variant 1: missing field \"scale\""},
    };
    for (const Case& c : cases) {
        std::string dir = testing::FixtureDir("atlas_bad");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the atlas is read. Each case overwrites the same file, and the new Sprites below has
        // read nothing from the case before.
        std::ofstream(dir + "/bad.json") << c.json;
        Sprites sprites(dir);
        std::string error;
        EXPECT_FALSE(sprites.Find("bad/x", &error));
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the message begins with the path and the expected text; any further detail after them is
        // allowed.
        EXPECT_EQ(error.rfind(dir + "/bad.json" + c.message, 0), 0u) << error;
    }
}

TEST(Sprites, MissingPagePictureDrawsNothingAndSaysWhich) {
    std::string dir = testing::FixtureDir("atlas_nopage");
    std::ofstream(dir + "/w.json") << "{\"pages\": [\"w_0.png\"], \"sprites\": {\"w/a\": {\"page\": 0, \"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}}}";
    Sprites sprites(dir);
    SpriteRef a = sprites.Find("w/a");
    ASSERT_TRUE(a);  // the description reads; the picture is only needed to draw
    std::string error;
    // Loading is asked for directly so that the failure and its message can be seen without a
    // window or a renderer.
    EXPECT_FALSE(a->texture->Load(&error));
    EXPECT_EQ(error.rfind("cannot read picture " + dir + "/w_0.png", 0), 0u) << error;
}

}  // namespace
}  // namespace jf
