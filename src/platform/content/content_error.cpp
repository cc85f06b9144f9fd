/*
 * Turns located content problems into text for people, leaving out whichever location parts are
 * empty.
 */
#include "platform/content/content_error.hpp"

namespace jf {

std::string ContentError::What() const {
    std::string out = file.empty() ? std::string("<content>") : file;
    out += ": ";
    std::string where;
    auto add = [&where](const char* what, const std::string& value) {
        if (value.empty()) return;
        if (!where.empty()) where += ", ";
        where += what;
        where += " \"";
        where += value;
        where += '"';
    };
    // With just `component` and `field` set the text reads `file: component "C", field "f":
    // message`; with none set, the message follows the file directly.
    add("object", object);
    add("component", component);
    add("field", field);
    if (!where.empty()) out += where + ": ";
    out += message;
    return out;
}

std::string JoinErrors(const std::vector<ContentError>& errors) {
    std::string out;
    for (const ContentError& e : errors) {
        out += e.What();
        out += '\n';
    }
    return out;
}

}  // namespace jf
