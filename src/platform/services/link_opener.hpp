#pragma once
// Opening web links (the store page, a promoted app) in the system's browser. Only http and
// https addresses ever leave the game: anything else a link may carry (file:, a custom scheme
// that starts an app, a shell-looking string) is refused with one warning line.

#include <string>
#include <string_view>
#include <vector>

namespace jf {

/// True for an absolute http or https address with a host and no blanks or control characters.
bool IsWebLink(std::string_view url);

/// Hands web links to whatever opens them. Scenes reach it as a service.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    /// Opens `url` when it is a web link; `what` names the link in the warning when it is not
    /// (for example "the store page"). True when the link was handed on.
    bool Open(std::string_view url, std::string_view what);

protected:
    /// Opens a link already checked by `Open`; false when the system could not.
    virtual bool Launch(const std::string& url) = 0;
};

/// Opens links with the system's link opener (a browser window on desktops).
class SystemLinkOpener final : public LinkOpener {
protected:
    bool Launch(const std::string& url) override;
};

/// Keeps the links instead of opening them: headless runs and tests, where no browser may
/// start. Each one is also written to the diagnostic log.
class KeptLinks final : public LinkOpener {
public:
    /// The links handed on, oldest first.
    const std::vector<std::string>& opened() const { return links; }

protected:
    bool Launch(const std::string& url) override;

private:
    std::vector<std::string> links;
};

}  // namespace jf
