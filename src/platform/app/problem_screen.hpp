#pragma once
// The screen a window shows instead of the game when the game cannot go on (its content has
// problems): a title, the problems one under another, and how to leave.

#include <memory>
#include <string>
#include <vector>

#include "platform/render/font.hpp"
#include "platform/render/texture.hpp"

namespace jf {

class Renderer;

/// Draws a list of problems over the whole window, laid out again whenever the window's size
/// changes. Problems that do not fit are counted at the bottom.
class ProblemScreen {
public:
    /// A screen of `title` and `problems`, set in the fonts of `fontDir`.
    ProblemScreen(std::string title, std::vector<std::string> problems, std::string fontDir);
    ProblemScreen(const ProblemScreen&) = delete;
    ProblemScreen& operator=(const ProblemScreen&) = delete;
    ~ProblemScreen();

    /// Draws the screen into the whole of `renderer`'s frame.
    void Draw(Renderer& renderer);
    /// The number of problems shown in full at the last drawing.
    int shownProblems() const { return shown; }

private:
    struct Block {
        TextureRef picture;
        float width = 0;
        float height = 0;
    };
    void Layout(int width, int height);
    Block Set(const std::string& text, int pixelSize, Color color, float maxWidth);

    std::string title;
    std::vector<std::string> problems;
    Fonts fonts;
    int laidOutWidth = 0;
    int laidOutHeight = 0;
    float margin = 0;
    float gap = 0;
    float indent = 0;
    std::vector<Block> blocks;   // title, the problems that fit, the note at the bottom
    int shown = 0;
};

}  // namespace jf
