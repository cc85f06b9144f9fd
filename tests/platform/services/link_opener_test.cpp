// Links leave the game only as http or https addresses; everything else is refused with one
// warning and never reaches the system.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.hpp"
#include "platform/services/link_opener.hpp"

namespace jf {
namespace {

// Runs a table of addresses through IsWebLink and through KeptLinks, which must agree: an accepted
// address is kept once and a refused one leaves nothing behind. A second test captures the log to
// check that a refusal gives a single warning holding both the link and the caller's name for it.
struct LinkCase {
    const char* url;
    bool web;
};

TEST(LinkOpener, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
    const LinkCase cases[] = {
        {"https://example.org/app?id=1", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/", true},
        {"https://[::1]:8080/x", true},
        {"https://user@example.org:443/", true},
        {"", false},
        {"example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=x", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"http:///path", false},
        {"https://:80/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nrm -rf", false},
        {" https://example.org/", false},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsWebLink(c.url), c.web);
        // New for each case, so opened() holds this address or nothing.
        KeptLinks kept;
        EXPECT_EQ(kept.Open(c.url, "the test link"), c.web);
        EXPECT_EQ(kept.opened(), c.web ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
}

TEST(LinkOpener, ARefusedLinkIsOneWarningNamingIt) {
    struct Lines {
        std::vector<std::string> warnings;
    } lines;
    Log::SetSink(
        [](std::string_view level, std::string_view text, void* user) {
            if (level == "warning") static_cast<Lines*>(user)->warnings.emplace_back(text);
        },
        &lines);
    KeptLinks kept;
    kept.Open("file:///tmp/x", "the store page");
    // The sink points at the local `lines`, so it is taken away before the test can return.
    Log::SetSink(nullptr);
    ASSERT_EQ(lines.warnings.size(), 1u);
    EXPECT_NE(lines.warnings[0].find("the store page"), std::string::npos);
    EXPECT_NE(lines.warnings[0].find("file:///tmp/x"), std::string::npos);
}

}  // namespace
}  // namespace jf
