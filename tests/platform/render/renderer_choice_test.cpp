// The window's renderer: SDL's software renderer where OpenGL itself is drawn on the CPU, the
// accelerated one on a graphics card, and what --renderer asks for in any case.

#include <gtest/gtest.h>

#include <string>

#include "platform/render/window.hpp"

namespace jf {
namespace {

// Each row is checked through both ChooseRenderer and IsSoftwareGlRenderer, which must agree about
// the same driver text.
TEST(RendererChoice, SoftwareWhereOpenGlIsDrawnOnTheCpu) {
    struct Case {
        const char* glRenderer;
        RendererKind chosen;
    };
    // Some rows guard against loose matching: a real graphics card also carries "LLVM 15.0.6" in
    // its text, so that word alone must not mean software. Others, such as "zink (Lavapipe)", show
    // the software driver only inside the brackets.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", RendererKind::Software},
        {"softpipe", RendererKind::Software},
        {"Software Rasterizer", RendererKind::Software},
        {"Mesa DRI swrast", RendererKind::Software},
        {"zink (Lavapipe)", RendererKind::Software},
        {"D3D12 (Microsoft Basic Render Driver)", RendererKind::Software},
        {"GDI Generic", RendererKind::Software},
        {"Apple Software Renderer", RendererKind::Software},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RendererKind::Default},
        {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", RendererKind::Default},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", RendererKind::Default},
        {"Apple M1", RendererKind::Default},
        {"virgl (ANGLE (Intel, Mesa Intel(R) Xe Graphics (TGL GT2), OpenGL 4.6))", RendererKind::Default},
        {"", RendererKind::Default},  // no OpenGL renderer, or its text could not be read
    };
    // For the empty text, find returns 0, so the check on the reason holds for that row whatever
    // the reason says.
    for (const Case& c : cases) {
        RendererChoice choice = ChooseRenderer(RendererKind::Auto, {true, c.glRenderer});
        EXPECT_EQ(choice.kind, c.chosen) << c.glRenderer;
        EXPECT_EQ(IsSoftwareGlRenderer(c.glRenderer), c.chosen == RendererKind::Software) << c.glRenderer;
        // The reason names the driver it was chosen by.
        EXPECT_NE(choice.reason.find(c.glRenderer), std::string::npos) << choice.reason;
    }
}

// The driver text is empty here as in the last row of the table above, which gives Default. Only
// the false flag differs, so it alone turns the choice to software.
TEST(RendererChoice, SoftwareWithoutAGraphicsDeviceBeforeAnyOpenGl) {
    RendererChoice choice = ChooseRenderer(RendererKind::Auto, {false, ""});
    EXPECT_EQ(choice.kind, RendererKind::Software);
    EXPECT_NE(choice.reason.find("no graphics device"), std::string::npos) << choice.reason;
}

// The three machines are those on which Auto would choose software, the default and software
// again, so each request is met at least once against Auto's own choice.
TEST(RendererChoice, WhatWasAskedForWinsWhateverTheMachine) {
    for (const GraphicsFacts& facts : {GraphicsFacts{true, "llvmpipe (LLVM 15.0.6, 256 bits)"},
                                       GraphicsFacts{true, "NVIDIA GeForce GTX 1080/PCIe/SSE2"}, GraphicsFacts{false, ""}}) {
        EXPECT_EQ(ChooseRenderer(RendererKind::Default, facts).kind, RendererKind::Default) << facts.glRenderer;
        EXPECT_EQ(ChooseRenderer(RendererKind::Software, facts).kind, RendererKind::Software) << facts.glRenderer;
        EXPECT_NE(ChooseRenderer(RendererKind::Software, facts).reason.find("as asked"), std::string::npos);
    }
    // Only a word of the reason is looked for, so its wording may change as long as "CPU" stays in
    // it.
    EXPECT_NE(ChooseRenderer(RendererKind::Auto, {true, "llvmpipe (LLVM 15.0.6, 256 bits)"}).reason.find("CPU"),
              std::string::npos);
}

}  // namespace
}  // namespace jf
