// The grounds, platforms and movers as scene, template and level files name them, with their
// designer fields and the checks of what a designer can get wrong.

#include <cmath>
#include <sstream>
#include <string>

#include "core/enemy_controller.hpp"
#include "core/game_names.hpp"
#include "core/game_registry.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"

namespace jf {

namespace {

// Reports a reference that is not set and then returns normally, so a check that calls this
// several times lists every missing object in one run. `what` completes the sentence "no object
// given: ...", so it is worded as the consequence for the designer.
void Needs(const ObjectRef& ref, std::string_view field, const char* what, const ContentProblem& problem) {
    if (!ref) problem(field, std::string("no object given: ") + what);
}

// A ground that passes has at least two colliders: a solid one in front and a trigger somewhere
// behind it. A lone solid collider fails the trigger test, a lone trigger fails the solid test.
void CheckGroundHidden(const GroundHidden& ground, const ContentProblem& problem) {
    if (!ground.spriteRenderer) problem("spriteRenderer", "no sprite renderer given: nothing would turn ghostly");
    // Only the front of the list is tested for being solid, so the order of the colliders on the
    // object matters. The test for an empty list has to stay first, because `front()` on an empty
    // vector is undefined.
    const auto colliders = ground.gameObject().GetComponents<Collider2D>();
    if (colliders.empty() || colliders.front()->isTrigger)
        problem("", "the first collider is the ground the player stands on and drops through: it must be solid");
    bool entry = false;
    for (const Collider2D* c : colliders) entry = entry || c->isTrigger;
    if (!entry) problem("", "no trigger collider: the player's touch never reaches the ground");
}

// The tests are independent of each other, so one bar can get several reports.
void CheckBarMove(const BarMove& bar, const ContentProblem& problem) {
    const GameObject& go = bar.gameObject();
    if (!go.CompareTag(tags::kBarMove))
        problem("", "a path bar is tagged \"BarMove\", or stepping off neither pauses it nor lets go of the player");
    const Vec3 scale = go.transform().lossyScale();
    // The tolerance lets rounding pass: 1.00005 is accepted, 1.001 is reported. A bar mirrored
    // with -1 is 2 away from 1 and is reported too. The z scale is not looked at.
    if (std::abs(scale.x - 1.0f) > 1e-4f || std::abs(scale.y - 1.0f) > 1e-4f) {
        // A stream prints 1.5 as "1.5", where `std::to_string` would give "1.500000".
        std::ostringstream has;
        has << scale.x << " x " << scale.y;
        problem("", "a path bar carries the player as its child, so it must keep the scale 1 (it has " + has.str() +
                        "); make a template of the size wanted instead");
    }
    // A second path needs both conditions at once: a looping MoveOnCollision bar is reported, and
    // so is a bar left at the default MoveOnStart.
    if (!bar.path2.empty() && (bar.isLoop || bar.eTypeBar != eTypeBar::MoveOnCollision))
        problem("path2", "only a bar that starts moving on a landing (MoveOnCollision) and does not loop runs its "
                         "second path");
    // A duration of 0 or less is accepted while the path it belongs to is empty, since there is
    // nothing to time.
    if (!bar.path.empty() && bar.duration <= 0.0f) problem("duration", "must be above 0 for a bar with a path");
    if (!bar.path2.empty() && bar.duration2 <= 0.0f) problem("duration2", "must be above 0 for a bar with a second path");
}

// Only the two parts are checked; the flags, speeds and landing point pass with any value.
void CheckSpring(const Spring& spring, const ContentProblem& problem) {
    Needs(spring.top, "top", "the spring's plate does not stretch", problem);
    Needs(spring.mid, "mid", "the spring's coil does not stretch", problem);
}

// Each look is reported on its own, under the name of the field the designer has to fill.
void CheckBoxForce(const BoxForce& box, const ContentProblem& problem) {
    Needs(box.graphic, "graphic", "the idle look would stay after a push", problem);
    Needs(box.above, "above", "a push from above shows no look", problem);
    Needs(box.left, "left", "a push from the left shows no look", problem);
    Needs(box.right, "right", "a push from the right shows no look", problem);
}

// An empty list passes without a report, as it validly means that there is nobody to wait for.
// Positions count from 0: a gap in the second entry is reported as gameObjects[1].
void CheckBoxFall(const BoxFall& box, const ContentProblem& problem) {
    for (std::size_t i = 0; i < box.gameObjects.size(); ++i)
        if (!box.gameObjects[i])
            problem("gameObjects[" + std::to_string(i) + "]",
                    "no enemy given: an empty entry counts as dead, so the block would not wait for it");
}

// The boxes of a falling group: each is a breakable block (and, in a column, has a box collider).
void CheckBoxes(const GameObject& group, bool boxCollider, std::string_view field, const ContentProblem& problem) {
    // Only direct children are visited, so a box nested deeper is not checked, and a group without
    // children passes.
    for (const Transform* child : group.transform().children()) {
        const GameObject& box = child->gameObject();
        if (!box.GetComponent<BoxBreak>())
            problem(field, "child \"" + box.name + "\" is no breakable block (BoxBreak): every box of the group must be one");
        // Tested apart from BoxBreak: in a column, a child lacking both gets two reports.
        if (boxCollider && !box.GetComponent<BoxCollider2D>())
            problem(field, "child \"" + box.name + "\" has no BoxCollider2D: every box of the column needs one");
    }
}

// The column is the object that carries the component, not one named by a field, so the problems
// are reported with an empty field name.
void CheckBoxGravity(const BoxGravity& column, const ContentProblem& problem) {
    CheckBoxes(column.gameObject(), true, "", problem);
}

// Unlike the column, the group here is another object, reached through `objFall`, and its boxes
// need no BoxCollider2D.
void CheckPointObjFall(const PointObjFall& point, const ContentProblem& problem) {
    const GameObject* group = point.objFall.Get();
    // Written out instead of using `Needs`, because the check must also stop here: the call below
    // dereferences `group`.
    if (!group) {
        problem("objFall", "no object given: nothing would fall");
        return;
    }
    CheckBoxes(*group, false, "objFall", problem);
}

}  // namespace

// The quoted names are what content files are matched against, so changing one breaks the files
// that use it, while a C++ member can be renamed freely. Members marked as run-time in the header
// are left out on purpose.
void RegisterGroundsAndMovers(Registry& r) {
    r.Enum("eTypeBar", eTypeBarNames);
    r.Component<GroundFake>("GroundFake");
    r.Component<GroundFall>("GroundFall")
        .Field("targetY", &GroundFall::targetY)
        .Field("duration", &GroundFall::duration)
        .Field("TimeDestroy", &GroundFall::TimeDestroy);
    r.Component<GroundHidden>("GroundHidden")
        .Field("spriteRenderer", &GroundHidden::spriteRenderer)
        .Check(CheckGroundHidden);
    r.Component<GroundCantJump>("GroundCantJump");
    // `isActivation` is not offered, as it is state the bar keeps while running.
    r.Component<BarMove>("BarMove")
        .Field("path", &BarMove::path)
        .Field("path2", &BarMove::path2)
        .Field("duration", &BarMove::duration)
        .Field("duration2", &BarMove::duration2)
        .Field("delay", &BarMove::delay)
        .Field("isLoop", &BarMove::isLoop)
        .Field("useAreaTroll", &BarMove::useAreaTroll)
        .Field("eTypeBar", &BarMove::eTypeBar)
        .Check(CheckBarMove);
    r.Component<SwingBar>("SwingBar");
    r.Component<Conveyor>("Conveyor")
        .Field("speed", &Conveyor::speed)
        .Field("skeletonAnimation", &Conveyor::skeletonAnimation);
    r.Component<SwitchConveyor>("SwitchConveyor")
        .Field("conveyor", &SwitchConveyor::conveyor);
    r.Component<Spring>("Spring")
        .Field("top", &Spring::top)
        .Field("mid", &Spring::mid)
        .Field("isRight", &Spring::isRight)
        .Field("isForce", &Spring::isForce)
        .Field("isJump", &Spring::isJump)
        .Field("speedUp", &Spring::speedUp)
        .Field("speedRight", &Spring::speedRight)
        .Field("jumpPower", &Spring::jumpPower)
        .Field("endValue", &Spring::endValue)
        .Check(CheckSpring);
    r.Component<BoxForce>("BoxForce")
        .Field("force", &BoxForce::force)
        .Field("forceRight", &BoxForce::forceRight)
        .Field("graphic", &BoxForce::graphic)
        .Field("above", &BoxForce::above)
        .Field("left", &BoxForce::left)
        .Field("right", &BoxForce::right)
        .Check(CheckBoxForce);
    r.Component<BoxFall>("BoxFall")
        .Field("gameObjects", &BoxFall::gameObjects)
        .Field("targetY", &BoxFall::targetY)
        .Check(CheckBoxFall);
    // The names are spelled exactly as the members are: `TargetY` here, but `targetY` in BoxFall
    // and BoxTroll.
    r.Component<BoxFallTwo>("BoxFallTwo")
        .Field("delay", &BoxFallTwo::delay)
        .Field("duration", &BoxFallTwo::duration)
        .Field("TargetY", &BoxFallTwo::TargetY);
    r.Component<PointObjFall>("PointObjFall")
        .Field("objFall", &PointObjFall::objFall)
        .Field("durationFall", &PointObjFall::durationFall)
        .Field("targetPositionY", &PointObjFall::targetPositionY)
        .Check(CheckPointObjFall);
    // An empty `target` is not reported, because it is a valid setting that starts the fall at
    // once.
    r.Component<BoxGravity>("BoxGravity")
        .Field("target", &BoxGravity::target)
        .Field("targetPositionY", &BoxGravity::targetPositionY)
        .Field("delay", &BoxGravity::delay)
        .Field("duration", &BoxGravity::duration)
        .Field("amountBreak", &BoxGravity::amountBreak)
        .Field("rotate", &BoxGravity::rotate)
        .Check(CheckBoxGravity);
    r.Component<BoxMove>("BoxMove")
        .Field("targetposition", &BoxMove::targetposition)
        .Field("duration", &BoxMove::duration);
    r.Component<BoxTroll>("BoxTroll")
        .Field("targetY", &BoxTroll::targetY)
        .Field("duration", &BoxTroll::duration)
        .Field("endActivations", &BoxTroll::endActivations);
    // No fields are listed: the scaler, width and height are public members but hold run-time
    // state.
    r.Component<MoveMobile>("MoveMobile");
}

}  // namespace jf
