#pragma once
// Reading content files from disk.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/field_codec.hpp"

namespace jf {

/// Reads and parses the JSON file at `path`; nothing (and an error naming `label`, the file as
/// messages show it) when it cannot be read or is not valid JSON.
std::optional<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& label,
                                 std::vector<ContentError>& errors);

/// Parses JSON text; nothing (and an error naming `label`) when it is not valid JSON.
std::optional<Json> ParseJsonText(std::string_view text, const std::string& label, std::vector<ContentError>& errors);

}  // namespace jf
