// The registry refuses registrations that would make files ambiguous, naming what is wrong.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/content/registry.hpp"
#include "test_components.hpp"

namespace jf::test {
namespace {

// Each case registers the shared test components in a fresh registry, then makes one more
// registration that has to be refused with a std::logic_error, whose text is compared in full. A
// second test reads the values of eKind back through the registry's list of enums. The two tables
// below each repeat one half of an entry: the name "Light" stands for 0 and 1 in the first, and
// the value 0 has the names "Light" and "Pale" in the second.
enum class eShade { Light = 0, Dark = 1 };
constexpr EnumName<eShade> kShadeNamedTwice[] = {{"Light", eShade::Light}, {"Light", eShade::Dark}};
constexpr EnumName<eShade> kShadeValueTwice[] = {{"Light", eShade::Light}, {"Pale", eShade::Light}};

class Counter final : public Component {
public:
    int count = 0;
};

TEST(Registry, RefusesAmbiguousRegistrationsNamingThem) {
    struct Case {
        const char* what;
        std::function<void(Registry&)> registerIt;
        std::string message;
    };
    const Case cases[] = {
        {"a name given twice", [](Registry& r) { r.Enum("eShade", kShadeNamedTwice); },
         "enum eShade names \"Light\" twice or gives it the value of \"Light\""},
        {"a value named twice", [](Registry& r) { r.Enum("eShade", kShadeValueTwice); },
         "enum eShade names \"Pale\" twice or gives it the value of \"Light\""},
        {"an enum registered twice", [](Registry& r) { r.Enum("eKind", eKindNames); }, "enum eKind registered twice"},
        {"a field registered twice",
         [](Registry& r) { r.Component<Counter>("Counter").Field("count", &Counter::count).Field("count", &Counter::count); },
         "field Counter.count registered twice"},
    };
    for (const Case& c : cases) {
        Registry registry;
        // This has to come before the case runs: the eKind case registers the enum once itself and
        // is a duplicate only because the shared components have registered it already.
        RegisterTestComponents(registry);
        try {
            c.registerIt(registry);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
}

TEST(Registry, TakesEnumNamesFromTheTableBesideTheEnum) {
    Registry registry;
    RegisterTestComponents(registry);
    const EnumType* kind = nullptr;
    for (const EnumType& e : registry.enums())
        if (e.name == "eKind") kind = &e;
    ASSERT_NE(kind, nullptr);
    // Tricky is 7 although it stands third, so the values have to come from the table and not from
    // an entry's position.
    EXPECT_EQ(kind->values, (std::vector<std::pair<std::string, long long>>{{"Plain", 0}, {"Fancy", 1}, {"Tricky", 7}}));
}

}  // namespace
}  // namespace jf::test
