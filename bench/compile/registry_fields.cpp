// A translation unit that registers 20 components of 6 designer fields each, of mixed value
// kinds, the way a family file registers its classes. It is not part of the build: it exists to
// time the compile cost of registrations (see time_registry_fields next to it).

#include <string>
#include <vector>

#include "platform/content/registry.hpp"

// Registries from before enum name tables took the names in place; this lets the same unit be
// timed against such older headers too.
#if __has_include("platform/content/field_kinds.hpp")
#define JF_SYNTH_NAME_TABLES 1
#else
// The probed header serves only as a marker for the table form of registration. Without it the
// value is 0, which leaves out the two EnumName arrays and makes RegisterSynthetic pass the same
// names in braced lists with plain numbers.
#define JF_SYNTH_NAME_TABLES 0
#endif

namespace jf::synthetic {

// Gives the compiler a fixed, varied load of registration code: plain component classes go in, and
// one function names them and their fields to a Registry. The enums come first because name tables
// and field defaults use their enumerators; four fieldless components then serve as reference
// targets for the twenty classes that hold the fields. RegisterSynthetic takes a pointer to each
// member, so the declared types decide what has to be instantiated. Changing a class or a field
// kind changes the load, and times taken before and after it no longer compare.
enum class eSynthKind { Plain = 0, Fancy = 1 };
enum class eSynthMode { Off = 0, On = 1, Auto = 2 };
#if JF_SYNTH_NAME_TABLES
// Each entry pairs a name with the enumerator itself, so renumbering the enum cannot put the table
// out of step. At namespace scope the arrays last as long as the program, which keeps them valid
// for a registry that refers to them instead of copying.
constexpr EnumName<eSynthKind> eSynthKindNames[] = {{"Plain", eSynthKind::Plain}, {"Fancy", eSynthKind::Fancy}};
constexpr EnumName<eSynthMode> eSynthModeNames[] = {
    {"Off", eSynthMode::Off}, {"On", eSynthMode::On}, {"Auto", eSynthMode::Auto}};
#endif

// The targets are separate types so that ComponentRef is instantiated with more than one argument.
// The class number modulo 4 picks the target: Synth6 refers to SynthTarget2, and Synth16 to
// SynthTarget0.
class SynthTarget0 final : public Component {};
class SynthTarget1 final : public Component {};
class SynthTarget2 final : public Component {};
class SynthTarget3 final : public Component {};

// The fields walk a cycle of 14 kinds: int, string, Vec3, object list, eSynthMode, float,
// eSynthKind, ObjectRef, Vec3 list, int list, bool, Vec2, ComponentRef, PrefabRef. Counting int as
// 0, field j of class i has kind (11 * i + j) % 14, so this class takes kinds 0 to 5.
class Synth0 final : public Component {
public:
    int field0 = 0;
    std::string field1 = "text";
    Vec3 field2{};
    std::vector<ObjectRef> field3;
    eSynthMode field4 = eSynthMode::Off;
    float field5 = 1.5f;
};
// Starts at kind 11, Vec2, and wraps after PrefabRef, kind 13, back to int: 11, 12, 13, 0, 1, 2.
class Synth1 final : public Component {
public:
    Vec2 field0{1, 2};
    ComponentRef<SynthTarget1> field1;
    PrefabRef field2;
    int field3 = 0;
    std::string field4 = "text";
    Vec3 field5{};
};
class Synth2 final : public Component {
public:
    std::vector<Vec3> field0;
    std::vector<int> field1;
    bool field2 = true;
    Vec2 field3{1, 2};
    ComponentRef<SynthTarget2> field4;
    PrefabRef field5;
};
class Synth3 final : public Component {
public:
    float field0 = 1.5f;
    eSynthKind field1 = eSynthKind::Plain;
    ObjectRef field2;
    std::vector<Vec3> field3;
    std::vector<int> field4;
    bool field5 = true;
};
class Synth4 final : public Component {
public:
    Vec3 field0{};
    std::vector<ObjectRef> field1;
    eSynthMode field2 = eSynthMode::Off;
    float field3 = 1.5f;
    eSynthKind field4 = eSynthKind::Plain;
    ObjectRef field5;
};
class Synth5 final : public Component {
public:
    PrefabRef field0;
    int field1 = 0;
    std::string field2 = "text";
    Vec3 field3{};
    std::vector<ObjectRef> field4;
    eSynthMode field5 = eSynthMode::Off;
};
class Synth6 final : public Component {
public:
    bool field0 = true;
    Vec2 field1{1, 2};
    ComponentRef<SynthTarget2> field2;
    PrefabRef field3;
    int field4 = 0;
    std::string field5 = "text";
};
class Synth7 final : public Component {
public:
    ObjectRef field0;
    std::vector<Vec3> field1;
    std::vector<int> field2;
    bool field3 = true;
    Vec2 field4{1, 2};
    ComponentRef<SynthTarget3> field5;
};
class Synth8 final : public Component {
public:
    eSynthMode field0 = eSynthMode::Off;
    float field1 = 1.5f;
    eSynthKind field2 = eSynthKind::Plain;
    ObjectRef field3;
    std::vector<Vec3> field4;
    std::vector<int> field5;
};
class Synth9 final : public Component {
public:
    std::string field0 = "text";
    Vec3 field1{};
    std::vector<ObjectRef> field2;
    eSynthMode field3 = eSynthMode::Off;
    float field4 = 1.5f;
    eSynthKind field5 = eSynthKind::Plain;
};
class Synth10 final : public Component {
public:
    ComponentRef<SynthTarget2> field0;
    PrefabRef field1;
    int field2 = 0;
    std::string field3 = "text";
    Vec3 field4{};
    std::vector<ObjectRef> field5;
};
class Synth11 final : public Component {
public:
    std::vector<int> field0;
    bool field1 = true;
    Vec2 field2{1, 2};
    ComponentRef<SynthTarget3> field3;
    PrefabRef field4;
    int field5 = 0;
};
class Synth12 final : public Component {
public:
    eSynthKind field0 = eSynthKind::Plain;
    ObjectRef field1;
    std::vector<Vec3> field2;
    std::vector<int> field3;
    bool field4 = true;
    Vec2 field5{1, 2};
};
// The last class with a starting kind of its own: 143 % 14 = 3. Classes 0 to 13 begin at 14
// different kinds, so no two of them share a sequence of field types.
class Synth13 final : public Component {
public:
    std::vector<ObjectRef> field0;
    eSynthMode field1 = eSynthMode::Off;
    float field2 = 1.5f;
    eSynthKind field3 = eSynthKind::Plain;
    ObjectRef field4;
    std::vector<Vec3> field5;
};
// From here the cycle repeats, since 154 % 14 = 0: the field types are those of Synth0. The member
// pointers are still new to the compiler, because int Synth14::* and int Synth0::* are different
// types.
class Synth14 final : public Component {
public:
    int field0 = 0;
    std::string field1 = "text";
    Vec3 field2{};
    std::vector<ObjectRef> field3;
    eSynthMode field4 = eSynthMode::Off;
    float field5 = 1.5f;
};
// Same kinds as Synth1, but 15 % 4 = 3 makes the reference point at SynthTarget3 in place of
// SynthTarget1.
class Synth15 final : public Component {
public:
    Vec2 field0{1, 2};
    ComponentRef<SynthTarget3> field1;
    PrefabRef field2;
    int field3 = 0;
    std::string field4 = "text";
    Vec3 field5{};
};
class Synth16 final : public Component {
public:
    std::vector<Vec3> field0;
    std::vector<int> field1;
    bool field2 = true;
    Vec2 field3{1, 2};
    ComponentRef<SynthTarget0> field4;
    PrefabRef field5;
};
class Synth17 final : public Component {
public:
    float field0 = 1.5f;
    eSynthKind field1 = eSynthKind::Plain;
    ObjectRef field2;
    std::vector<Vec3> field3;
    std::vector<int> field4;
    bool field5 = true;
};
class Synth18 final : public Component {
public:
    Vec3 field0{};
    std::vector<ObjectRef> field1;
    eSynthMode field2 = eSynthMode::Off;
    float field3 = 1.5f;
    eSynthKind field4 = eSynthKind::Plain;
    ObjectRef field5;
};
// Ends the set at 20 * 6 = 120 fields, in which each of the 14 kinds occurs 8 to 10 times.
class Synth19 final : public Component {
public:
    PrefabRef field0;
    int field1 = 0;
    std::string field2 = "text";
    Vec3 field3{};
    std::vector<ObjectRef> field4;
    eSynthMode field5 = eSynthMode::Off;
};

// With external linkage the function has to be generated in full although nothing in this unit
// calls it. Made static, it could be dropped by the compiler, and the cost of generating its code
// would go missing from the timing.
void RegisterSynthetic(Registry& r) {
#if JF_SYNTH_NAME_TABLES
    // The enum type is deduced from the table. Both enums are entered ahead of the components
    // whose fields use them; Synth0 already has an eSynthMode field.
    r.Enum("eSynthKind", eSynthKindNames);
    r.Enum("eSynthMode", eSynthModeNames);
#else
    // A braced list of names and numbers does not tell which enum is meant, so the type is given
    // explicitly. The numbers repeat the enumerators' values by hand: Auto is 2 here because it is
    // 2 in eSynthMode, and the two must change together.
    r.Enum<eSynthKind>("eSynthKind", {{"Plain", 0}, {"Fancy", 1}});
    r.Enum<eSynthMode>("eSynthMode", {{"Off", 0}, {"On", 1}, {"Auto", 2}});
#endif
    r.Component<SynthTarget0>("SynthTarget0");
    r.Component<SynthTarget1>("SynthTarget1");
    r.Component<SynthTarget2>("SynthTarget2");
    r.Component<SynthTarget3>("SynthTarget3");
    // The chains below all have this shape: one Field call per member, with the string equal to
    // the member's name. The pointer carries both the owning class and the value type, so the same
    // call serves all 14 kinds. A member added to a class reaches the registry only through a
    // further call here.
    r.Component<Synth0>("Synth0")
        .Field("field0", &Synth0::field0)
        .Field("field1", &Synth0::field1)
        .Field("field2", &Synth0::field2)
        .Field("field3", &Synth0::field3)
        .Field("field4", &Synth0::field4)
        .Field("field5", &Synth0::field5);
    r.Component<Synth1>("Synth1")
        .Field("field0", &Synth1::field0)
        .Field("field1", &Synth1::field1)
        .Field("field2", &Synth1::field2)
        .Field("field3", &Synth1::field3)
        .Field("field4", &Synth1::field4)
        .Field("field5", &Synth1::field5);
    // The strings field0 to field5 recur in each chain with other types: field0 is a list here and
    // a Vec2 in Synth1. A field name therefore identifies a field only together with its
    // component.
    r.Component<Synth2>("Synth2")
        .Field("field0", &Synth2::field0)
        .Field("field1", &Synth2::field1)
        .Field("field2", &Synth2::field2)
        .Field("field3", &Synth2::field3)
        .Field("field4", &Synth2::field4)
        .Field("field5", &Synth2::field5);
    r.Component<Synth3>("Synth3")
        .Field("field0", &Synth3::field0)
        .Field("field1", &Synth3::field1)
        .Field("field2", &Synth3::field2)
        .Field("field3", &Synth3::field3)
        .Field("field4", &Synth3::field4)
        .Field("field5", &Synth3::field5);
    r.Component<Synth4>("Synth4")
        .Field("field0", &Synth4::field0)
        .Field("field1", &Synth4::field1)
        .Field("field2", &Synth4::field2)
        .Field("field3", &Synth4::field3)
        .Field("field4", &Synth4::field4)
        .Field("field5", &Synth4::field5);
    r.Component<Synth5>("Synth5")
        .Field("field0", &Synth5::field0)
        .Field("field1", &Synth5::field1)
        .Field("field2", &Synth5::field2)
        .Field("field3", &Synth5::field3)
        .Field("field4", &Synth5::field4)
        .Field("field5", &Synth5::field5);
    r.Component<Synth6>("Synth6")
        .Field("field0", &Synth6::field0)
        .Field("field1", &Synth6::field1)
        .Field("field2", &Synth6::field2)
        .Field("field3", &Synth6::field3)
        .Field("field4", &Synth6::field4)
        .Field("field5", &Synth6::field5);
    r.Component<Synth7>("Synth7")
        .Field("field0", &Synth7::field0)
        .Field("field1", &Synth7::field1)
        .Field("field2", &Synth7::field2)
        .Field("field3", &Synth7::field3)
        .Field("field4", &Synth7::field4)
        .Field("field5", &Synth7::field5);
    r.Component<Synth8>("Synth8")
        .Field("field0", &Synth8::field0)
        .Field("field1", &Synth8::field1)
        .Field("field2", &Synth8::field2)
        .Field("field3", &Synth8::field3)
        .Field("field4", &Synth8::field4)
        .Field("field5", &Synth8::field5);
    r.Component<Synth9>("Synth9")
        .Field("field0", &Synth9::field0)
        .Field("field1", &Synth9::field1)
        .Field("field2", &Synth9::field2)
        .Field("field3", &Synth9::field3)
        .Field("field4", &Synth9::field4)
        .Field("field5", &Synth9::field5);
    r.Component<Synth10>("Synth10")
        .Field("field0", &Synth10::field0)
        .Field("field1", &Synth10::field1)
        .Field("field2", &Synth10::field2)
        .Field("field3", &Synth10::field3)
        .Field("field4", &Synth10::field4)
        .Field("field5", &Synth10::field5);
    r.Component<Synth11>("Synth11")
        .Field("field0", &Synth11::field0)
        .Field("field1", &Synth11::field1)
        .Field("field2", &Synth11::field2)
        .Field("field3", &Synth11::field3)
        .Field("field4", &Synth11::field4)
        .Field("field5", &Synth11::field5);
    r.Component<Synth12>("Synth12")
        .Field("field0", &Synth12::field0)
        .Field("field1", &Synth12::field1)
        .Field("field2", &Synth12::field2)
        .Field("field3", &Synth12::field3)
        .Field("field4", &Synth12::field4)
        .Field("field5", &Synth12::field5);
    r.Component<Synth13>("Synth13")
        .Field("field0", &Synth13::field0)
        .Field("field1", &Synth13::field1)
        .Field("field2", &Synth13::field2)
        .Field("field3", &Synth13::field3)
        .Field("field4", &Synth13::field4)
        .Field("field5", &Synth13::field5);
    // Has the value types of the Synth0 chain again. Template code that depends on the value type
    // alone can be reused here, while code that depends on the class cannot.
    r.Component<Synth14>("Synth14")
        .Field("field0", &Synth14::field0)
        .Field("field1", &Synth14::field1)
        .Field("field2", &Synth14::field2)
        .Field("field3", &Synth14::field3)
        .Field("field4", &Synth14::field4)
        .Field("field5", &Synth14::field5);
    r.Component<Synth15>("Synth15")
        .Field("field0", &Synth15::field0)
        .Field("field1", &Synth15::field1)
        .Field("field2", &Synth15::field2)
        .Field("field3", &Synth15::field3)
        .Field("field4", &Synth15::field4)
        .Field("field5", &Synth15::field5);
    r.Component<Synth16>("Synth16")
        .Field("field0", &Synth16::field0)
        .Field("field1", &Synth16::field1)
        .Field("field2", &Synth16::field2)
        .Field("field3", &Synth16::field3)
        .Field("field4", &Synth16::field4)
        .Field("field5", &Synth16::field5);
    r.Component<Synth17>("Synth17")
        .Field("field0", &Synth17::field0)
        .Field("field1", &Synth17::field1)
        .Field("field2", &Synth17::field2)
        .Field("field3", &Synth17::field3)
        .Field("field4", &Synth17::field4)
        .Field("field5", &Synth17::field5);
    r.Component<Synth18>("Synth18")
        .Field("field0", &Synth18::field0)
        .Field("field1", &Synth18::field1)
        .Field("field2", &Synth18::field2)
        .Field("field3", &Synth18::field3)
        .Field("field4", &Synth18::field4)
        .Field("field5", &Synth18::field5);
    r.Component<Synth19>("Synth19")
        .Field("field0", &Synth19::field0)
        .Field("field1", &Synth19::field1)
        .Field("field2", &Synth19::field2)
        .Field("field3", &Synth19::field3)
        .Field("field4", &Synth19::field4)
        .Field("field5", &Synth19::field5);
}

}  // namespace jf::synthetic
