/*
 * Turns marked-up text into word-wrapped, coloured pictures with SDL_ttf. ParseRichText cuts the
 * text into runs of one colour, SplitWords regroups them into measured words, and LayOut breaks
 * those into lines. Measure and Render both go through these steps and use the same height
 * formula, so a change to one must be made in the other or the sizes will differ. Fonts keeps each
 * opened font, and each name that failed, until it is destroyed.
 */
#include "platform/render/font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/render/sdl_support.hpp"

namespace jf {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColor(std::string_view v, Color& out) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named kNames[] = {{"red", {1, 0, 0, 1}},      {"green", {0, 0.5f, 0, 1}}, {"lime", {0, 1, 0, 1}},
                                   {"blue", {0, 0, 1, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
                                   {"white", {1, 1, 1, 1}},    {"black", {0, 0, 0, 1}},    {"orange", {1, 0.65f, 0, 1}},
                                   {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
    for (const Named& n : kNames)
        if (v == n.name) {
            out = n.color;
            return true;
        }
    // Also guards the v[0] below against an empty text.
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    float ch[4] = {1, 1, 1, 1};
    // Reads two digits per channel after the #: #ff8000 gives 255, 128 and 0, each divided by 255.
    // With six digits the loop ends after blue and alpha stays 1.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        int hi = HexDigit(v[i + 1]), lo = HexDigit(v[i + 2]);
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

struct Piece {
    std::string text;
    Color color;
};
// A word may change colour midway, so it is a list of pieces. `breakBefore` makes it start a new
// line whatever the width.
struct Word {
    std::vector<Piece> pieces;
    float width = 0;
    bool breakBefore = false;
};
struct Line {
    // These point into the vector given to LayOut, which must outlive the lines and not grow
    // meanwhile.
    std::vector<const Word*> words;
    float width = 0;
};

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

float TextWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font, s.c_str(), &w, &h);
    return static_cast<float>(w);
}

// Splits at spaces, tabs and newlines but not where the colour changes, so a word half in red
// still wraps as one. Runs of spaces count as one. Working byte by byte is sound for UTF-8, whose
// longer characters contain no ASCII bytes.
std::vector<Word> SplitWords(TTF_Font* font, const std::vector<TextRun>& runs) {
    std::vector<Word> words;
    Word current;
    bool pendingBreak = false;
    auto finish = [&] {
        if (!current.pieces.empty()) {
            current.breakBefore = pendingBreak;
            pendingBreak = false;
            for (const Piece& p : current.pieces) current.width += TextWidth(font, p.text);
            words.push_back(std::move(current));
        }
        current = Word{};
    };
    for (const TextRun& run : runs) {
        for (char ch : run.text) {
            if (ch == ' ' || ch == '\t') {
                finish();
            } else if (ch == '\n') {
                finish();
                // A break still pending after finish() means no word came since the last newline.
                // For "a\n\nb" this adds a word without pieces between a and b, which LayOut turns
                // into a blank line.
                if (pendingBreak) words.push_back(Word{{}, 0, true});  // an empty line
                pendingBreak = true;
            } else {
                if (current.pieces.empty() || !(current.pieces.back().color == run.color))
                    current.pieces.push_back({"", run.color});
                current.pieces.back().text += ch;
            }
        }
    }
    finish();
    // A newline at the very end still opens a last, empty line.
    if (pendingBreak) words.push_back(Word{{}, 0, true});
    return words;
}

std::vector<Line> LayOut(const std::vector<Word>& words, float space, float maxWidth) {
    // Starts with one line, so even an empty text has one and `lines.size() - 1` in the callers
    // cannot wrap round.
    std::vector<Line> lines(1);
    for (const Word& w : words) {
        Line* line = &lines.back();
        // With a space of 8 and a limit of 100, a line of 60 cannot take a word of 35, as that
        // makes 103. The first word of a line is exempt, so a word wider than the limit stands
        // alone and is not cut.
        bool wrap = maxWidth > 0 && !line->words.empty() && line->width + space + w.width > maxWidth;
        if (w.breakBefore || wrap) {
            lines.emplace_back();
            line = &lines.back();
        }
        // An empty word only opens its line; counting it would add a space to the width.
        if (w.pieces.empty()) continue;
        line->width += (line->words.empty() ? 0 : space) + w.width;
        line->words.push_back(&w);
    }
    return lines;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, Color base, bool rich) {
    std::vector<TextRun> runs;
    // The bottom entry is the base colour and is never popped, so back() is always valid; a
    // surplus closing tag stays in the text.
    std::vector<Color> stack{base};
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        // Joins text whose colour did not change in effect, as when a tag pair encloses nothing.
        if (!runs.empty() && runs.back().color == stack.back()) runs.back().text += current;
        else runs.push_back({current, stack.back()});
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                Color c;
                if (tag.substr(0, 6) == "color=" && ParseColor(tag.substr(6), c)) {
                    // Text gathered so far belongs to the old colour, so it is flushed before the
                    // stack changes.
                    flush();
                    stack.push_back(c);
                    i = close + 1;
                    continue;
                }
                if (tag == "/color" && stack.size() > 1) {
                    flush();
                    stack.pop_back();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the < itself is taken as text here, not everything up to the >. So in "1 < 2
        // <color=red>" the second < is still tried as a tag.
        current += text[i++];
    }
    flush();
    return runs;
}

Fonts::Fonts(std::string directory) : dir(std::move(directory)) {}

Fonts::~Fonts() {
    for (auto& [key, font] : open)
        if (font) TTF_CloseFont(font);
}

// The returned font belongs to this object and is closed by its destructor; callers must not close
// it.
TTF_Font* Fonts::Open(const std::string& name, int pixelSize, std::string* error) {
    // Done before the key is made, so that sizes of 0 and below share the entry for size 1.
    pixelSize = std::max(1, pixelSize);
    auto key = std::make_pair(name, pixelSize);
    if (auto it = open.find(key); it != open.end()) return it->second;
    // Failures are kept by name alone: after one, a size not yet open gets the stored message
    // without touching the disk again. A font library that fails to start is not recorded, so the
    // next call tries again.
    if (auto it = failed.find(name); it != failed.end()) {
        if (error) *error = it->second;
        return nullptr;
    }
    if (!detail::FontLibrary::Ensure()) {
        if (error) *error = std::string("cannot start the font library: ") + TTF_GetError();
        return nullptr;
    }
    std::string path;
    for (const char* ext : {".otf", ".ttf"}) {
        std::string candidate = dir + "/" + name + ext;
        if (std::ifstream(candidate).good()) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        std::string why = "no font \"" + name + "\" (" + dir + "/" + name + ".otf or .ttf)";
        failed[name] = why;
        if (error) *error = why;
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        std::string why = "cannot open font " + path + ": " + TTF_GetError();
        failed[name] = why;
        if (error) *error = why;
        return nullptr;
    }
    open[key] = font;
    return font;
}

bool Fonts::Measure(const TextSettings& settings, std::string_view text, Vec2& size, std::string* error) {
    TTF_Font* font = Open(settings.font, settings.pixelSize, error);
    if (!font) return false;
    auto words = SplitWords(font, ParseRichText(text, settings.color, settings.richText));
    auto lines = LayOut(words, TextWidth(font, " "), settings.maxWidth);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    float lineHeight = static_cast<float>(TTF_FontLineSkip(font)) * settings.lineSpacing;
    // The first line counts with the font's full height and later ones with the line step: height
    // 40, step 42 and spacing 1.5 make 40 + 2 × 63 = 166 for three lines.
    size = {w, static_cast<float>(TTF_FontHeight(font)) + lineHeight * static_cast<float>(lines.size() - 1)};
    return true;
}

bool Fonts::Render(const TextSettings& settings, std::string_view text, Texture& target, Vec2& size,
                   std::string* error) {
    TTF_Font* font = Open(settings.font, settings.pixelSize, error);
    if (!font) return false;
    auto words = SplitWords(font, ParseRichText(text, settings.color, settings.richText));
    float space = TextWidth(font, " ");
    auto lines = LayOut(words, space, settings.maxWidth);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    float lineHeight = static_cast<float>(TTF_FontLineSkip(font)) * settings.lineSpacing;
    float h = static_cast<float>(TTF_FontHeight(font)) + lineHeight * static_cast<float>(lines.size() - 1);
    size = {w, h};
    // Rounded up so that a fraction of a pixel is not cut off, and at least 1 because an empty
    // text has no width.
    int pw = std::max(1, static_cast<int>(std::ceil(w))), ph = std::max(1, static_cast<int>(std::ceil(h)));
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_RGBA32);
    if (!block) {
        if (error) *error = std::string("cannot make a text picture: ") + SDL_GetError();
        return false;
    }
    SDL_FillRect(block, nullptr, 0);
    int align = HorizontalPart(settings.alignment);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float x = align == 0 ? 0 : align == 1 ? (w - line.width) * 0.5f : w - line.width;
        int y = static_cast<int>(std::lround(lineHeight * static_cast<float>(li)));
        for (const Word* word : line.words) {
            for (const Piece& piece : word->pieces) {
                SDL_Color c = ToSdl(piece.color);
                // Drawn opaque; the colour's own alpha is applied once, by the alpha mod below.
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, piece.text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
                if (!glyphs) continue;
                // Copy, do not blend: blending onto a clear picture would darken the edges.
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
                if (c.a < 255) SDL_SetSurfaceAlphaMod(glyphs, c.a);
                // Only the drawing position is rounded. x keeps its fraction, so rounding errors
                // do not add up along the line.
                SDL_Rect dst{static_cast<int>(std::lround(x)), y, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs, nullptr, block, &dst);
                // Moves on by the measured width, the same one SplitWords added up, so that the
                // drawn line matches `line.width` and its alignment.
                x += TextWidth(font, piece.text);
                SDL_FreeSurface(glyphs);
            }
            x += space;
        }
    }
    // Both failure returns come earlier, so a failed call leaves the target's pixels as they were.
    target.Replace(block);
    return true;
}

}  // namespace jf
