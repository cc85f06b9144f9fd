// The named-event bus: payloads, last values and listening registrations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/scene.hpp"
#include "platform/events/event_bus.hpp"

namespace jf {
namespace {

TEST(EventBus, ListenersHearPayloadsAndLastValuesAreKeptPerType) {
    Scene scene;
    auto& bus = scene.System<EventBus>();
    std::vector<std::string> heard;
    Subscription hp = bus.Subscribe("Update_Hp_Boss", [&](const EventValue& v) {
        // The listener reads the last value, as the boss bar does.
        heard.push_back("hp " + std::to_string(v.AsFloat()) + " " + std::to_string(bus.LastFloat("Update_Hp_Boss")));
    });
    Subscription page = bus.Subscribe("Update_Page", [&](const EventValue& v) {
        heard.push_back("page " + std::to_string(v.AsInt(-1)) + (v.IsInt() ? " int" : " other"));
    });
    Subscription ads = bus.Subscribe("Update_WatchAds", [&](const EventValue& v) {
        heard.push_back(v.kind() == EventValue::Kind::None ? "ads" : "ads with value");
    });

    EXPECT_FLOAT_EQ(bus.LastFloat("Update_Hp_Boss", 1.0f), 1.0f);
    bus.Emit("Update_Hp_Boss", 2.0f / 3.0f);
    bus.Emit("Update_Page", 2);
    bus.Emit("Update_WatchAds");
    bus.Emit("Nobody_Listens", 5);
    EXPECT_EQ(heard, (std::vector<std::string>{"hp 0.666667 0.666667", "page 2 int", "ads"}));

    EXPECT_EQ(bus.LastInt("Update_Page"), 2);
    EXPECT_EQ(bus.LastInt("Nobody_Listens"), 5);
    EXPECT_EQ(bus.LastInt("Never_Emitted", -3), -3);
    // Ints and floats are kept apart: a float emit leaves the last int alone and vice versa.
    bus.Emit("Update_Page", 0.5f);
    EXPECT_EQ(bus.LastInt("Update_Page"), 2);
    EXPECT_FLOAT_EQ(bus.LastFloat("Update_Page"), 0.5f);
    EXPECT_EQ(heard.back(), "page -1 other");
    EXPECT_FLOAT_EQ(bus.LastFloat("Update_Hp_Boss"), 2.0f / 3.0f);
}

class Card final : public Component {
public:
    int checks = 0;
    Subscription watch;

protected:
    void Start() override {
        watch = scene().System<EventBus>().Subscribe("Update_WatchAds", [this](const EventValue&) { ++checks; });
    }
};

TEST(EventBus, ARegistrationEndsWithItsOwnerAndCanOutliveTheBus) {
    Scene scene;
    auto& bus = scene.System<EventBus>();
    GameObject& go = scene.CreateObject("card");
    Card& card = go.AddComponent<Card>();
    scene.Frame(0.02f);
    bus.Emit("Update_WatchAds");
    EXPECT_EQ(card.checks, 1);
    EXPECT_TRUE(card.watch.active());
    scene.DestroyImmediate(go);
    EXPECT_EQ(bus.ListenerCount("Update_WatchAds"), 0u);
    bus.Emit("Update_WatchAds");  // the address sanitizer reports a call into the dead card

    // Moving hands the registration over; assigning over one ends the old one.
    int a = 0;
    int b = 0;
    Subscription first = bus.Subscribe("e", [&](const EventValue&) { ++a; });
    Subscription moved = std::move(first);
    EXPECT_FALSE(first.active());
    bus.Emit("e");
    moved = bus.Subscribe("e", [&](const EventValue&) { ++b; });
    bus.Emit("e");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    auto other = std::make_unique<Scene>();
    Subscription late = other->System<EventBus>().Subscribe("e", [](const EventValue&) {});
    other.reset();
    EXPECT_FALSE(late.active());
    late.Unsubscribe();  // the bus is gone: nothing to do, nothing touched
}

TEST(EventBus, SubscribingAndUnsubscribingDuringAnEmitIsSafe) {
    Scene scene;
    auto& bus = scene.System<EventBus>();
    std::vector<std::string> calls;
    Subscription second;
    Subscription added;
    Subscription self;
    Subscription first = bus.Subscribe("e", [&](const EventValue&) {
        calls.push_back("first");
        second.Unsubscribe();  // removed before its turn: not called
        if (!added.active())
            added = bus.Subscribe("e", [&](const EventValue&) { calls.push_back("added"); });
    });
    second = bus.Subscribe("e", [&](const EventValue&) { calls.push_back("second"); });
    self = bus.Subscribe("e", [&](const EventValue& v) {
        calls.push_back("self " + std::to_string(v.AsInt()));
        self.Unsubscribe();
        if (v.AsInt() == 1) bus.Emit("e", 2);  // a nested emit from inside a handler
    });
    bus.Emit("e", 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "self 1", "first", "added"}));
    calls.clear();
    bus.Emit("e", 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    EXPECT_EQ(bus.ListenerCount("e"), 2u);
}

}  // namespace
}  // namespace jf
