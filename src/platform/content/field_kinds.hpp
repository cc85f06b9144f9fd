#pragma once
// What a header declares beside its own types so that the content registry can read them from
// files, without pulling in the registry: the names of an enum's values, and the mark of a
// struct whose members are registered as fields.
//
//   enum class eTypeGift { Coin = 0, Enemy = 1 };
//   inline constexpr EnumName<eTypeGift> eTypeGiftNames[] = {{"Coin", eTypeGift::Coin}, {"Enemy", eTypeGift::Enemy}};
//
//   struct DataAnimation { ... };
//   template <> inline constexpr bool kFieldStruct<DataAnimation> = true;
//
// The registration function then takes the table (`r.Enum("eTypeGift", eTypeGiftNames)`) and
// lists the struct's members (`r.Struct<DataAnimation>("DataAnimation").Field(...)`).

#include <string_view>

namespace jf {

/// One value of enum E and the name files use for it.
template <class E>
struct EnumName {
    std::string_view name;   ///< the name in files and in the Tiled project
    E value;                 ///< the value
};

/// True for a struct type S whose members are registered with `Registry::Struct<S>`: fields of
/// type S (and lists of S) are then read member by member. Specialise it beside the struct.
template <class S>
inline constexpr bool kFieldStruct = false;

}  // namespace jf
