#pragma once
// Small component types with every kind of designer field, registered the way game code
// registers its own, for the content tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/content/registry.hpp"
#include "platform/content/tilemap.hpp"
#include "platform/physics/collider_2d.hpp"

namespace jf::test {

enum class eKind { Plain = 0, Fancy = 1, Tricky = 7 };
inline constexpr EnumName<eKind> eKindNames[] = {{"Plain", eKind::Plain}, {"Fancy", eKind::Fancy}, {"Tricky", eKind::Tricky}};

/// A named picture, resolved through the "sprite" asset kind.
struct TestSprite {
    std::string name;
};

/// A component that only carries a number.
class Marker final : public Component {
public:
    int value = 0;
};

/// A sibling-free interface that some components implement.
class IPoked {
public:
    virtual ~IPoked() = default;
    virtual void Poke() = 0;
};

/// A component implementing an interface.
class Poked final : public Component, public IPoked {
public:
    int pokes = 0;
    void Poke() override { ++pokes; }
};

/// A component with one field of each kind.
class Gadget final : public Component {
public:
    int count = 1;
    float speed = 1.5f;
    bool isOn = true;
    std::string label = "none";
    eKind kind = eKind::Plain;
    Vec2 size{1, 1};
    Vec3 target{};
    Color tint = Color::White();
    ObjectRef other;
    Ref<Transform> pivot;
    ComponentRef<Marker> marker;
    ComponentRef<IPoked> poked;
    std::vector<ObjectRef> extras;
    std::vector<Vec3> path;
    std::vector<int> numbers;
    PrefabRef spawn;
    ObjectOrTemplate gift;
    TestSprite sprite;
    ListenerList onClick;

    // What Awake saw: every field is set before any component wakes.
    bool awokeWithOther = false;
    int awokeWithMarkerValue = -1;

protected:
    void Awake() override {
        awokeWithOther = static_cast<bool>(other);
        awokeWithMarkerValue = marker ? marker->value : -1;
    }
};

/// A screen with handlers for button bindings.
class Screen final : public Component {
public:
    int presses = 0;
    int total = 0;
    std::string lastTarget;
    void Pressed() { ++presses; }
    void Add(int amount) { total += amount; }
    void Focus(ObjectRef target) { lastTarget = target ? target->name : "(none)"; }
};

/// A collider-like outline that a shape object fills.
class Bounds final : public Component {
public:
    std::vector<Vec2> points;
};

/// A level's root: fields that map properties set.
class LevelRoot final : public Component {
public:
    Vec3 offsetCam{0, 0, -10};
    Vec3 pointCharacter{};
    int coinMustCollected = 0;
    ComponentRef<Marker> special;
    ComponentRef<Bounds> boxMap;
};

/// A list of level templates, the way a game's level list names them.
class LevelList final : public Component {
public:
    std::vector<PrefabRef> maps;
};

/// A mover that follows a path.
class Mover final : public Component {
public:
    std::vector<Vec3> path;
    float duration = 1.0f;
};

}  // namespace jf::test

template <>
struct jf::FieldCodec<jf::test::TestSprite> : jf::AssetCodec<jf::test::TestSprite> {};

namespace jf::test {

/// The sprites the test catalogue knows.
inline const std::set<std::string>& KnownSprites() {
    static const std::set<std::string> names{"world/box_gift", "world/coin", "ground/top", "ground/fill", "deco/flower"};
    return names;
}

/// Registers the test components, the way a family's registration function does.
inline void RegisterTestComponents(Registry& r) {
    RegisterContentComponents(r);
    r.Enum("eKind", eKindNames);
    r.AssetKind<TestSprite>("sprite", [](std::string_view name, TestSprite& out) {
        if (!KnownSprites().count(std::string(name))) return false;
        out.name = std::string(name);
        return true;
    });
    r.Component<Marker>("Marker").Field("value", &Marker::value);
    r.Component<Poked>("Poked").Field("pokes", &Poked::pokes);
    r.Component<Gadget>("Gadget")
        .Field("count", &Gadget::count)
        .Field("speed", &Gadget::speed)
        .Field("isOn", &Gadget::isOn)
        .Field("label", &Gadget::label)
        .Field("kind", &Gadget::kind)
        .Field("size", &Gadget::size)
        .Field("target", &Gadget::target)
        .Field("tint", &Gadget::tint)
        .Field("other", &Gadget::other)
        .Field("pivot", &Gadget::pivot)
        .Field("marker", &Gadget::marker)
        .Field("poked", &Gadget::poked)
        .Field("extras", &Gadget::extras)
        .Field("path", &Gadget::path)
        .Field("numbers", &Gadget::numbers)
        .Field("spawn", &Gadget::spawn)
        .Field("gift", &Gadget::gift)
        .Field("sprite", &Gadget::sprite)
        .Field("onClick", &Gadget::onClick);
    r.Component<Screen>("Screen")
        .Method("Pressed", &Screen::Pressed)
        .Method("Add", &Screen::Add)
        .Method("Focus", &Screen::Focus);
    r.Component<LevelRoot>("LevelRoot")
        .Field("offsetCam", &LevelRoot::offsetCam)
        .Field("pointCharacter", &LevelRoot::pointCharacter)
        .Field("coinMustCollected", &LevelRoot::coinMustCollected)
        .Field("special", &LevelRoot::special)
        .Field("boxMap", &LevelRoot::boxMap);
    r.Component<Bounds>("Bounds").Field("points", &Bounds::points);
    r.Component<LevelList>("LevelList").Field("maps", &LevelList::maps);
    r.Component<Mover>("Mover").Field("path", &Mover::path).Field("duration", &Mover::duration);
    r.Component<BoxCollider2D>("BoxCollider2D").Field("size", &BoxCollider2D::size).Field("offset", &BoxCollider2D::offset);
    r.Component<CircleCollider2D>("CircleCollider2D").Field("radius", &CircleCollider2D::radius);
}

/// The running test's full name as a folder name (tests run in parallel processes).
inline std::string CurrentTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "outside_tests";
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

/// A fresh folder under the build tree for one test's files, removed when it goes.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : path(std::filesystem::path(JF_TEST_BINARY_DIR) / "test_content" / CurrentTestFolder() / name) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::remove(path.parent_path(), ec);   // only when no other folder is left in it
    }

    /// Writes `text` to `relative` (creating folders) and returns the full path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        const auto file = path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    const std::filesystem::path path;
};

}  // namespace jf::test
