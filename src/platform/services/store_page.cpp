/*
 * Turns the store page document into a checked address. LoadStorePage treats an absent file as
 * success, reads one that exists and hands its text to ParseStorePage, which writes the result
 * only after every check has passed. Both report problems by appending to the caller's error list
 * and returning false.
 */
#include "platform/services/store_page.hpp"

#include <filesystem>

#include "platform/content/json_file.hpp"
#include "platform/services/link_opener.hpp"

namespace jf {

bool ParseStorePage(std::string_view json, const std::string& label, StorePage& out,
                    std::vector<ContentError>& errors) {
    // Collected apart from `errors`, which may already hold entries from elsewhere, so that only
    // this parse decides the early return.
    std::vector<ContentError> found;
    std::optional<Json> parsed = ParseJsonText(json, label, found);
    if (!found.empty()) {
        errors.insert(errors.end(), found.begin(), found.end());
        return false;
    }
    auto fail = [&](const std::string& field, const std::string& message) {
        errors.push_back({label, "", "", field, message});
        return false;
    };
    if (!parsed->is_object()) return fail("", "expected a JSON object with the field \"storeUrl\"");
    auto it = parsed->find("storeUrl");
    if (it == parsed->end()) return fail("storeUrl", "missing; expected the store page's http:// or https:// address, or \"\" for none");
    if (!it->is_string()) return fail("storeUrl", "expected a text: the store page's http:// or https:// address, or \"\" for none");
    const std::string& url = it->get_ref<const std::string&>();
    if (!url.empty() && !IsWebLink(url))
        return fail("storeUrl", "\"" + url + "\" is not an http:// or https:// address");
    out.storeUrl = url;
    return true;
}

bool LoadStorePage(const std::string& path, const std::string& label, StorePage& out,
                   std::vector<ContentError>& errors) {
    std::error_code ec;
    // An absent file leaves `out` untouched, so the address the caller put there stays in force.
    if (!std::filesystem::exists(path, ec)) return true;
    std::string text, problem;
    if (!ReadContentFile(path, text, problem)) {
        errors.push_back({label, "", "", "", problem});
        return false;
    }
    return ParseStorePage(text, label, out, errors);
}

}  // namespace jf
