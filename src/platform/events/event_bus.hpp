#pragma once
// The named-event bus: components announce "Update_Hp_Boss" or "Update_Page" with an int or a
// float, and whoever listens hears it at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/scene.hpp"

namespace jf {

/// The value an event carries: nothing, an int or a float.
class EventValue {
public:
    /// What the event carries.
    enum class Kind { None, Int, Float };

    /// No value.
    EventValue() = default;
    /// An int value.
    explicit EventValue(int v) : kind_(Kind::Int), intValue(v) {}
    /// A float value.
    explicit EventValue(float v) : kind_(Kind::Float), floatValue(v) {}

    /// What the event carries.
    Kind kind() const { return kind_; }
    /// True when the event carries an int.
    bool IsInt() const { return kind_ == Kind::Int; }
    /// True when the event carries a float.
    bool IsFloat() const { return kind_ == Kind::Float; }
    /// The int carried, or `fallback` when the event carries none.
    int AsInt(int fallback = 0) const { return kind_ == Kind::Int ? intValue : fallback; }
    /// The float carried, or `fallback` when the event carries none.
    float AsFloat(float fallback = 0.0f) const { return kind_ == Kind::Float ? floatValue : fallback; }

private:
    Kind kind_ = Kind::None;
    int intValue = 0;
    float floatValue = 0.0f;
};

/// A listener of one named event.
using EventHandler = std::function<void(const EventValue&)>;

namespace detail {
struct EventChannel;
struct EventBusState;
}  // namespace detail

/// A listening registration. Destroying it (or `Unsubscribe`) stops the listening, so a
/// component keeps it as a field and stops hearing events when it dies. Moving hands the
/// registration over. Safe to destroy after the bus is gone.
class Subscription {
public:
    /// Not listening.
    Subscription() = default;
    /// Takes over `other`'s registration.
    Subscription(Subscription&& other) noexcept;
    /// Ends this registration and takes over `other`'s.
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

    /// Stops listening (nothing when not listening).
    void Unsubscribe();
    /// True while listening.
    bool active() const;

private:
    friend class EventBus;
    Subscription(std::weak_ptr<detail::EventBusState> s, detail::EventChannel* c, std::uint64_t i)
        : state(std::move(s)), channel(c), id(i) {}
    std::weak_ptr<detail::EventBusState> state;
    detail::EventChannel* channel = nullptr;
    std::uint64_t id = 0;
};

/// Named events of a scene. Reach it with `scene.System<EventBus>()`.
///
/// `Emit` calls every listener of the name at once, in order of subscription, after storing the
/// value as the name's last int or last float. Listeners may subscribe and unsubscribe (others
/// or themselves) and emit again from inside a handler: a listener added during an emit first
/// hears the next one, a listener removed during an emit is not called any more.
class EventBus final : public SceneSystem {
public:
    /// The bus of `scene` (created by `Scene::System`).
    explicit EventBus(Scene& scene);
    ~EventBus() override;

    /// Announces `name` without a value.
    void Emit(std::string_view name);
    /// Announces `name` with an int.
    void Emit(std::string_view name, int value);
    /// Announces `name` with a float.
    void Emit(std::string_view name, float value);

    /// Starts listening to `name`; keep the result, listening stops when it is destroyed.
    [[nodiscard]] Subscription Subscribe(std::string_view name, EventHandler handler);

    /// The last int emitted under `name`, or `fallback` when none was.
    int LastInt(std::string_view name, int fallback = 0) const;
    /// The last float emitted under `name`, or `fallback` when none was.
    float LastFloat(std::string_view name, float fallback = 0.0f) const;
    /// Number of listeners of `name`.
    std::size_t ListenerCount(std::string_view name) const;

private:
    void Dispatch(std::string_view name, const EventValue& value);
    detail::EventChannel& Channel(std::string_view name);
    const detail::EventChannel* FindChannel(std::string_view name) const;

    std::shared_ptr<detail::EventBusState> state;
};

}  // namespace jf
