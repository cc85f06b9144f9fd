/*
 * Delivers named events to their listeners synchronously, inside the call to Emit. Every name maps
 * to a boxed channel holding its listeners and the last int and float sent under it; Subscribe
 * creates the channel if needed and returns a Subscription pointing at it. The bus owns the shared
 * state and subscriptions hold it weakly, so their raw channel pointer is followed only after the
 * weak pointer proves the state alive. Removal during an emit only marks a listener, and the
 * outermost emit of that channel sweeps the list when it finishes.
 */
#include "platform/events/event_bus.hpp"

#include <algorithm>
#include <optional>

namespace jf {

namespace detail {

struct EventListener {
    std::uint64_t id;
    EventHandler handler;
    bool removed = false;
};

struct EventChannel {
    // Listeners are boxed so a handler that subscribes (and so grows the list) is not moved
    // while it runs; removed ones are dropped once no emit of the channel is running.
    std::vector<std::unique_ptr<EventListener>> listeners;
    // Depth of running emits, not a flag: a handler that emits the same name again raises it to 2,
    // and the inner emit's end must not sweep the list the outer one is still walking.
    int emitting = 0;
    bool hasRemoved = false;
    std::optional<int> lastInt;
    std::optional<float> lastFloat;

    void Remove(std::uint64_t id) {
        for (auto& l : listeners)
            if (l->id == id && !l->removed) {
                l->removed = true;
                hasRemoved = true;
            }
        Compact();
    }
    void Compact() {
        // Erasing mid-emit would shift the indices Dispatch counts on and destroy a handler that
        // may be running.
        if (emitting > 0 || !hasRemoved) return;
        std::erase_if(listeners, [](const auto& l) { return l->removed; });
        hasRemoved = false;
    }
};

// Together with std::equal_to<>, lets find take a string_view without building a std::string for
// each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct EventBusState {
    std::unordered_map<std::string, std::unique_ptr<EventChannel>, NameHash, std::equal_to<>> channels;
    // Starts at 1 because 0 is the id of a Subscription that is not listening.
    std::uint64_t nextId = 1;
};

}  // namespace detail

// --- Subscription ---------------------------------------------------------------------------

Subscription::Subscription(Subscription&& other) noexcept
    : state(std::move(other.state)), channel(std::exchange(other.channel, nullptr)), id(std::exchange(other.id, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The old registration has to end first; overwriting the fields would leave its listener
        // in the channel with nobody able to remove it.
        Unsubscribe();
        state = std::move(other.state);
        channel = std::exchange(other.channel, nullptr);
        id = std::exchange(other.id, 0);
    }
    return *this;
}

Subscription::~Subscription() { Unsubscribe(); }

void Subscription::Unsubscribe() {
    if (auto alive = state.lock(); alive && channel) channel->Remove(id);
    state.reset();
    channel = nullptr;
    id = 0;
}

bool Subscription::active() const {
    // The expiry check must come before channel is followed, since the channel dies with the
    // state.
    if (!channel || state.expired()) return false;
    return std::any_of(channel->listeners.begin(), channel->listeners.end(),
                       [this](const auto& l) { return l->id == id && !l->removed; });
}

// --- Bus ------------------------------------------------------------------------------------

EventBus::EventBus(Scene& scene_) : SceneSystem(scene_), state(std::make_shared<detail::EventBusState>()) {}

EventBus::~EventBus() = default;

detail::EventChannel& EventBus::Channel(std::string_view name) {
    auto it = state->channels.find(name);
    if (it == state->channels.end())
        it = state->channels.emplace(std::string(name), std::make_unique<detail::EventChannel>()).first;
    return *it->second;
}

const detail::EventChannel* EventBus::FindChannel(std::string_view name) const {
    auto it = state->channels.find(name);
    return it == state->channels.end() ? nullptr : it->second.get();
}

void EventBus::Emit(std::string_view name) { Dispatch(name, EventValue()); }

void EventBus::Emit(std::string_view name, int value) {
    // Stored before dispatching, so a handler that calls LastInt already sees the new value. This
    // also creates the channel, so the value is kept for a name nobody listens to yet.
    Channel(name).lastInt = value;
    Dispatch(name, EventValue(value));
}

void EventBus::Emit(std::string_view name, float value) {
    Channel(name).lastFloat = value;
    Dispatch(name, EventValue(value));
}

void EventBus::Dispatch(std::string_view name, const EventValue& value) {
    auto it = state->channels.find(name);
    if (it == state->channels.end()) return;
    detail::EventChannel& channel = *it->second;
    // Keeps the state (and so the channel) alive even if a handler ends the scene's bus.
    std::shared_ptr<detail::EventBusState> keep = state;
    ++channel.emitting;
    // The count is fixed up front, so listeners appended by handlers wait for the next emit.
    // Indexing survives the vector reallocating, where an iterator would not.
    const std::size_t count = channel.listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        detail::EventListener& l = *channel.listeners[i];
        if (!l.removed && l.handler) l.handler(value);
    }
    --channel.emitting;
    channel.Compact();
}

Subscription EventBus::Subscribe(std::string_view name, EventHandler handler) {
    detail::EventChannel& channel = Channel(name);
    std::uint64_t id = state->nextId++;
    channel.listeners.push_back(std::make_unique<detail::EventListener>(detail::EventListener{id, std::move(handler)}));
    return Subscription(state, &channel, id);
}

int EventBus::LastInt(std::string_view name, int fallback) const {
    // Goes through FindChannel so that asking about an unknown name adds no channel.
    const detail::EventChannel* c = FindChannel(name);
    return c && c->lastInt ? *c->lastInt : fallback;
}

float EventBus::LastFloat(std::string_view name, float fallback) const {
    const detail::EventChannel* c = FindChannel(name);
    return c && c->lastFloat ? *c->lastFloat : fallback;
}

std::size_t EventBus::ListenerCount(std::string_view name) const {
    const detail::EventChannel* c = FindChannel(name);
    if (!c) return 0;
    return static_cast<std::size_t>(
        std::count_if(c->listeners.begin(), c->listeners.end(), [](const auto& l) { return !l->removed; }));
}

}  // namespace jf
