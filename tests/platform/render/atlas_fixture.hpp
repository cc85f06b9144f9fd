#pragma once
// Test fixtures: small atlases written to a folder of the build tree, and pixel checks.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/renderer.hpp"

namespace jf::testing {

/// One solid sprite of a test atlas: its area on the page and its colour; a second colour
/// paints the right half (to see mirroring).
struct FixtureSprite {
    std::string name;
    int x, y, w, h;
    std::uint32_t rgba;
    std::uint32_t rightHalf = 0;
    float unitW = 0, unitH = 0;
};

/// A fresh folder below the build tree.
inline std::string FixtureDir(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(JF_TEST_BINARY_DIR) / "test_fixtures" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

/// Writes `<dir>/<folder>.json` and `<dir>/<folder>_0.png` of `pageW` × `pageH` pixels.
inline void WriteAtlas(const std::string& dir, const std::string& folder, int pageW, int pageH,
                       const std::vector<FixtureSprite>& sprites) {
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, pageW, pageH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(page, nullptr);
    SDL_FillRect(page, nullptr, 0);
    auto fill = [&](int x, int y, int w, int h, std::uint32_t rgba) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(page, &r, SDL_MapRGBA(page->format, rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255));
    };
    std::string json = "{ \"scale\": 1.0, \"pages\": [\"" + folder + "_0.png\"], \"sprites\": {";
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const FixtureSprite& s = sprites[i];
        fill(s.x, s.y, s.w, s.h, s.rgba);
        if (s.rightHalf) fill(s.x + s.w / 2, s.y, s.w - s.w / 2, s.h, s.rightHalf);
        json += (i ? ", " : "") + std::string("\"") + folder + "/" + s.name + "\": {\"page\":0, \"x\":" +
                std::to_string(s.x) + ", \"y\":" + std::to_string(s.y) + ", \"w\":" + std::to_string(s.w) +
                ", \"h\":" + std::to_string(s.h) + ", \"unitW\":" + std::to_string(s.unitW > 0 ? s.unitW : s.w) +
                ", \"unitH\":" + std::to_string(s.unitH > 0 ? s.unitH : s.h) + "}";
    }
    json += "} }";
    IMG_Init(IMG_INIT_PNG);
    ASSERT_EQ(IMG_SavePNG(page, (dir + "/" + folder + "_0.png").c_str()), 0);
    SDL_FreeSurface(page);
    std::ofstream(dir + "/" + folder + ".json") << json;
}

/// A picture read back from a PNG file or from the frame drawn so far.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;

    static Picture Load(const std::string& path) {
        Picture p;
        SDL_Surface* s = IMG_Load(path.c_str());
        if (!s) return p;
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        p.w = c->w;
        p.h = c->h;
        p.rgba.resize(static_cast<std::size_t>(p.w) * p.h * 4);
        for (int y = 0; y < p.h; ++y)
            std::memcpy(p.rgba.data() + y * p.w * 4, static_cast<std::uint8_t*>(c->pixels) + y * c->pitch, p.w * 4);
        SDL_FreeSurface(c);
        return p;
    }
    /// The frame `renderer` has drawn so far (empty when it cannot be read).
    static Picture OfFrame(Renderer& renderer) {
        Picture p;
        if (!renderer.ReadPixels(p.rgba, p.w, p.h)) p = {};
        return p;
    }
    /// The pixel at (x, y) from the top left as 0xRRGGBB.
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* px = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
        return (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
    }
};

/// True when two 0xRRGGBB colours differ by at most `tolerance` per channel.
inline bool Close(std::uint32_t a, std::uint32_t b, int tolerance = 10) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

}  // namespace jf::testing
