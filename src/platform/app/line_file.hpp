#pragma once
// A text file written one line at a time (traces, reports).

#include <fstream>
#include <string>
#include <string_view>

namespace jf {

/// Appends lines to a file it creates (or empties) when opened.
class LineFile {
public:
    /// Opens `path` for writing; `ok()` tells whether that worked.
    explicit LineFile(const std::string& path) : out(path, std::ios::trunc) {}
    /// True while lines can be written.
    bool ok() const { return static_cast<bool>(out); }
    /// Writes `line` and a line break.
    void Write(std::string_view line) {
        out << line << '\n';
        out.flush();
    }

private:
    std::ofstream out;
};

}  // namespace jf
