/*
 * Forwards a component's requests to its scene, which keeps the delayed calls and routines and is
 * told each time which component they belong to. Nearly all of this goes through `owner`, so it
 * works only once the component is attached to an object.
 */
#include "platform/engine/component.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"

namespace jf {

// Weak references share this record and may outlive the component; the flag tells them it is gone.
Component::~Component() { anchor->alive = false; }

Transform& Component::transform() const { return owner->transform(); }

Scene& Component::scene() const { return owner->scene(); }

void Component::SetEnabled(bool value) { owner->scene().SetComponentEnabled(*this, value); }

void Component::Invoke(std::string_view name, float delay, std::function<void()> action) {
    // The negative interval marks a call that does not repeat.
    scene().ScheduleCall(*this, name, delay, -1.0f, std::move(action));
}

void Component::InvokeRepeating(std::string_view name, float delay, float interval, std::function<void()> action) {
    scene().ScheduleCall(*this, name, delay, interval, std::move(action));
}

void Component::CancelInvoke(std::string_view name) { scene().CancelCalls(*this, name, false); }

// The final true selects every call, so the empty name is not used as a filter.
void Component::CancelInvoke() { scene().CancelCalls(*this, {}, true); }

bool Component::IsInvoking(std::string_view name) const { return scene().HasCall(*this, name); }

RoutineHandle Component::StartRoutine(Routine routine) { return scene().StartRoutineFor(*this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle handle) { scene().StopRoutineFor(*this, handle); }

void Component::StopAllRoutines() { scene().StopRoutinesOf(*this); }

}  // namespace jf
