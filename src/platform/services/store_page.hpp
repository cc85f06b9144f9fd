#pragma once
// The address of the game's page in the app store, where the rate prompt sends a player who
// agrees to rate the game. It is deployment data, read from the content's config/store.json:
//
//   {"storeUrl": "https://store.example/apps/jestfall"}
//
// An empty address means the build has no store page, and the prompt opens nothing.

#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.hpp"

namespace jf {

/// The name of the store page file in the content's config folder.
inline constexpr std::string_view kStorePageFileName = "store.json";

/// The store page of the game; scenes reach it as a service.
struct StorePage {
    /// An http or https address, or empty when the build has none.
    std::string storeUrl;
};

/// Reads the JSON object `json` (the text of `label`) into `out`: `storeUrl` must be there, a
/// text, and either empty or an http or https address. False, with one error naming the file
/// and the field, when it is not; `out` is then left as it was.
bool ParseStorePage(std::string_view json, const std::string& label, StorePage& out,
                    std::vector<ContentError>& errors);

/// Reads the store page file at `path` (named `label` in messages) into `out`; a file that is not
/// there means no store page and is no error.
bool LoadStorePage(const std::string& path, const std::string& label, StorePage& out,
                   std::vector<ContentError>& errors);

}  // namespace jf
