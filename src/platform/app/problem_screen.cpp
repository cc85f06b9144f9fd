/*
 * Turns a title and a list of problem messages into text pictures and draws them as one page. Draw
 * calls Layout only when the renderer's size differs from the last one laid out, so text is
 * rendered once per size and then reused. Layout fills the block list in a fixed order: title, the
 * problems that fit, a count line if some were left out, and the closing note. Draw depends on
 * that order and on the shown count to place each block.
 */
#include "platform/app/problem_screen.hpp"

#include <algorithm>

#include "platform/log/log.hpp"
#include "platform/render/renderer.hpp"

namespace jf {
namespace {

const Color kBackground{0.11f, 0.12f, 0.15f, 1.0f};
const Color kTitle{1.0f, 0.82f, 0.35f, 1.0f};
const Color kProblem{0.93f, 0.93f, 0.93f, 1.0f};
const Color kNote{0.62f, 0.66f, 0.72f, 1.0f};
const Color kMarker{0.95f, 0.38f, 0.32f, 1.0f};

}  // namespace

ProblemScreen::ProblemScreen(std::string title_, std::vector<std::string> problems_, std::string fontDir)
    : title(std::move(title_)), problems(std::move(problems_)), fonts(std::move(fontDir)) {}

ProblemScreen::~ProblemScreen() = default;

// Renders one piece of text into its own texture and measures it. On failure the block keeps a
// null picture and zero size, which Draw skips, and the warning is logged once per process, not
// once per block.
ProblemScreen::Block ProblemScreen::Set(const std::string& text, int pixelSize, Color color, float maxWidth) {
    Block block;
    TextSettings settings;
    settings.pixelSize = pixelSize;
    settings.color = color;
    settings.richText = false;
    settings.maxWidth = maxWidth;
    block.picture = Texture::Blank("problem screen text");
    Vec2 size;
    std::string why;
    if (!fonts.Render(settings, text, *block.picture, size, &why)) {
        // Without a font the screen still shows its colours; the terminal has every problem.
        static bool told = false;
        if (!told) Log::Warning("the problem screen has no font: " + why);
        told = true;
        block.picture.reset();
        return block;
    }
    block.width = static_cast<float>(block.picture->width());
    block.height = static_cast<float>(block.picture->height());
    return block;
}

void ProblemScreen::Layout(int width, int height) {
    laidOutWidth = width;
    laidOutHeight = height;
    blocks.clear();
    float w = static_cast<float>(width), h = static_cast<float>(height);
    // At 1280 by 720 this gives a margin of 36, a gap of 8.64, a title size of 44 (45 before the
    // clamp) and a body size of 21.
    margin = std::max(12.0f, std::min(w, h) * 0.05f);
    gap = std::max(4.0f, h * 0.012f);
    int titleSize = std::clamp(static_cast<int>(h / 16), 18, 44);
    int bodySize = std::clamp(static_cast<int>(h / 34), 12, 24);
    indent = static_cast<float>(bodySize);
    float textWidth = std::max(40.0f, w - 2 * margin - indent);

    blocks.push_back(Set(title, titleSize, kTitle, w - 2 * margin));
    // Set before the problems because its height decides where they must end, but appended last,
    // where Draw looks for it.
    Block note = Set("Fix the files and start again. Close the window or press Esc to quit.", bodySize, kNote,
                     w - 2 * margin);
    float bottom = h - margin - note.height - gap;
    float y = margin + blocks.front().height + 2 * gap;
    shown = 0;
    for (const std::string& problem : problems) {
        Block b = Set(problem, bodySize, kProblem, textWidth);
        // Keep room for the line that counts what is left out.
        bool last = shown + 1 == static_cast<int>(problems.size());
        // With bottom at 600, a gap of 8 and a problem 25 high, it must end by 567 unless it is
        // the last one, which may reach 600 because no count line follows.
        float room = last ? bottom : bottom - b.height - gap;
        // Stopping at the first misfit keeps the shown problems a prefix of the list, so the
        // number left out is the total minus shown.
        if (y + b.height > room) break;
        y += b.height + gap;
        blocks.push_back(std::move(b));
        ++shown;
    }
    int left = static_cast<int>(problems.size()) - shown;
    if (left > 0)
        blocks.push_back(Set("... and " + std::to_string(left) + " more (the terminal lists them all)", bodySize, kNote,
                             textWidth));
    blocks.push_back(std::move(note));
}

void ProblemScreen::Draw(Renderer& renderer) {
    int w = renderer.width(), h = renderer.height();
    if (w != laidOutWidth || h != laidOutHeight) Layout(w, h);
    renderer.Clear(kBackground);
    float available = static_cast<float>(w) - 2 * margin;
    auto put = [&](const Block& b, float x, float y, float maxWidth) {
        if (!b.picture) return;
        // A word longer than the line (a long file path) is shrunk to fit rather than cut off.
        float scale = b.width > maxWidth ? maxWidth / b.width : 1.0f;
        renderer.DrawTexture(*b.picture, Rect(x, y, b.width * scale, b.height * scale));
    };
    float y = margin;
    if (blocks.empty()) return;
    put(blocks.front(), margin, y, available);
    y += blocks.front().height + 2 * gap;
    for (std::size_t i = 1; i + 1 < blocks.size(); ++i) {
        const Block& b = blocks[i];
        // Blocks 1 to shown are problems; with 3 shown, block 4 can only be the count line, which
        // gets no bullet.
        bool problem = static_cast<int>(i) <= shown;
        if (problem) {
            // A square bullet on the first line of each problem.
            float dot = std::max(4.0f, indent * 0.35f);
            renderer.FillRect(Rect(margin, y + (indent * 1.2f - dot) * 0.5f, dot, dot), kMarker);
        }
        put(b, margin + indent, y, available - indent);
        y += b.height + gap;
    }
    const Block& note = blocks.back();
    put(note, margin, static_cast<float>(h) - margin - note.height, available);
}

}  // namespace jf
