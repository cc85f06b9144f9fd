#include "platform/content/json_file.hpp"

#include <fstream>
#include <sstream>

namespace jf {

std::optional<Json> ParseJsonText(std::string_view text, const std::string& label, std::vector<ContentError>& errors) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what = what.substr(close + 2);
        errors.push_back({label, "", "", "", "invalid JSON: " + what});
        return std::nullopt;
    }
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& label,
                                 std::vector<ContentError>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({label, "", "", "", "cannot open the file"});
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJsonText(text.str(), label, errors);
}

}  // namespace jf
