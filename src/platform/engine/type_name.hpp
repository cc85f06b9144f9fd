#pragma once
// The bare name of a C++ type ("GameManager" for jf::GameManager), for objects named after
// their component type and for messages.

#include <string>
#include <typeinfo>

namespace jf {

/// The demangled name of `type` without namespaces or template arguments' namespaces trimmed.
std::string BareTypeName(const std::type_info& type);

/// The bare name of T.
template <class T>
std::string TypeNameOf() { return BareTypeName(typeid(T)); }

}  // namespace jf
