#include "platform/content/json_file.hpp"

#include <fstream>

namespace jf {

namespace {

// The line at which the text first nests deeper than `kMaxJsonDepth`, or 0. The parser itself
// does not recurse, but copies, comparisons and the printing of values do.
int FirstTooDeepLine(std::string_view text) {
    int depth = 0, line = 1;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (c == '\n') ++line;
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

// The library's message without its "[json.exception.parse_error.101] " prefix, cut short: it
// may quote a whole token of the file.
std::string LibraryMessage(const char* what) {
    std::string text = what;
    if (auto close = text.find("] "); text.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        text = text.substr(close + 2);
    constexpr std::size_t kLongest = 160;
    if (text.size() > kLongest) {
        std::size_t cut = kLongest - 3;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    return text;
}

}  // namespace

std::optional<Json> ParseBoundedJson(std::string_view text, std::string& problem) {
    if (int line = FirstTooDeepLine(text)) {
        problem = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels at line " + std::to_string(line);
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        // parse_error for bad syntax, out_of_range for a number beyond double range (1e400).
        problem = LibraryMessage(e.what());
        return std::nullopt;
    }
}

std::optional<Json> ParseJsonText(std::string_view text, const std::string& label, std::vector<ContentError>& errors) {
    std::string problem;
    std::optional<Json> doc = ParseBoundedJson(text, problem);
    if (!doc) errors.push_back({label, "", "", "", "invalid JSON: " + problem});
    return doc;
}

bool ReadContentFile(const std::filesystem::path& path, std::string& out, std::string& problem) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxContentFileBytes) {
        problem = "the file is " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxContentFileBytes) +
                  " a content file may have";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot open the file";
        return false;
    }
    // Read in pieces, so that a file that grows or is no regular file stops at the limit too.
    out.clear();
    std::vector<char> buffer(std::size_t{1} << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        out.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (out.size() > kMaxContentFileBytes) {
            problem = "the file is more than the " + std::to_string(kMaxContentFileBytes) + " bytes a content file may have";
            return false;
        }
    }
    return true;
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& label,
                                 std::vector<ContentError>& errors) {
    std::string text, problem;
    if (!ReadContentFile(path, text, problem)) {
        errors.push_back({label, "", "", "", problem});
        return std::nullopt;
    }
    return ParseJsonText(text, label, errors);
}

}  // namespace jf
