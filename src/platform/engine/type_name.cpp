/*
 * Turns a runtime type into its short readable name by demangling it and dropping the enclosing
 * scopes.
 */
#include "platform/engine/type_name.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace jf {

std::string BareTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    // Falls back to the raw `type.name()` when demangling fails.
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Keep the last component of a qualified name (outside any template arguments).
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        char c = name[i];
        // Scopes inside template arguments are skipped, so `a::Box<b::Item>` becomes
        // `Box<b::Item>`.
        if (c == '<') ++depth;
        else if (c == '>') --depth;
        else if (depth == 0 && c == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

}  // namespace jf
