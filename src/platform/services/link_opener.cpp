/*
 * Decides whether a text is a web address fit to be opened, and passes on only those that are.
 * `Open` is the single way in: it runs `IsWebLink` first and calls the virtual `Launch` only on
 * success, so no implementation has to check the address again. The result tells the caller
 * whether the link was handed on.
 */
#include "platform/services/link_opener.hpp"

#include <SDL.h>

#include <cctype>

#include "platform/log/log.hpp"

namespace jf {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsWebLink(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // The host runs to the first '/', '?' or '#'; it must hold something besides a port or
    // user part ("http:///x", "https://:80/" and "http://@" open nothing).
    std::string_view host = url.substr(rest);
    host = host.substr(0, host.find_first_of("/?#"));
    if (std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (host.empty() || host.front() == '[') return host.size() > 2;
    // Without a colon the whole host is kept; ":80" leaves nothing before it and is refused.
    return !host.substr(0, host.rfind(':')).empty();
}

bool LinkOpener::Open(std::string_view url, std::string_view what) {
    if (!IsWebLink(url)) {
        std::string line = "not opening ";
        line += what;
        line += ": \"";
        line += url;
        line += "\" is not an http or https address";
        Log::Warning(line);
        return false;
    }
    return Launch(std::string(url));
}

bool SystemLinkOpener::Launch(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    Log::Warning("could not open \"" + url + "\": " + SDL_GetError());
    return false;
}

bool KeptLinks::Launch(const std::string& url) {
    links.push_back(url);
    Log::Diagnostic("link (not opened in this run): " + url);
    return true;
}

}  // namespace jf
