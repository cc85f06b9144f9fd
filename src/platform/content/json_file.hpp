#pragma once
// Reading content files from disk, within limits that no real file comes near, so that a
// damaged or hostile file gets an error instead of exhausting the stack or the memory.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.hpp"
#include "platform/content/field_codec.hpp"

namespace jf {

/// The deepest nesting of arrays and objects a content file may have.
inline constexpr int kMaxJsonDepth = 256;
/// The largest content file that is read, in bytes (16 MiB).
inline constexpr std::uintmax_t kMaxContentFileBytes = 16u << 20;

/// Parses JSON text within the limits of content files: nothing, and the reason in `problem`
/// ("nesting deeper than 256 levels at line 3", "number overflow parsing '1e400'"), when the
/// text is not valid JSON or nests too deeply.
std::optional<Json> ParseBoundedJson(std::string_view text, std::string& problem);

/// Reads and parses the JSON file at `path`; nothing (and an error naming `label`, the file as
/// messages show it) when it cannot be read, is larger than `kMaxContentFileBytes` or is not
/// valid JSON.
std::optional<Json> ReadJsonFile(const std::filesystem::path& path, const std::string& label,
                                 std::vector<ContentError>& errors);

/// Parses JSON text; nothing (and an error naming `label`) when it is not valid JSON.
std::optional<Json> ParseJsonText(std::string_view text, const std::string& label, std::vector<ContentError>& errors);

/// Reads a whole file into `out`, refusing files larger than `kMaxContentFileBytes`; false with
/// the reason in `problem` ("cannot open the file", "the file is 20000000 bytes, ...").
bool ReadContentFile(const std::filesystem::path& path, std::string& out, std::string& problem);

}  // namespace jf
