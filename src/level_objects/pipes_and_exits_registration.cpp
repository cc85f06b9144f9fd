// The pipes, teleports, switches and exits as scene, template and level files name them, with
// their designer fields and the checks of what a designer can get wrong.

#include <string>

#include "core/game_registry.hpp"
#include "level_objects/pipes_and_exits.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace jf {

namespace {

// Looks for the same component type that PipelineFake switches off on landing, so passing means
// there is a collider to take away.
bool HasCollider(const GameObject& go) { return go.GetComponent<Collider2D>() != nullptr; }

// Head and body are judged separately, so one run can report faults in both.
void CheckPipelineFake(const PipelineFake& pipe, const ContentProblem& problem) {
    const GameObject* head = pipe.head.Get();
    const GameObject* body = pipe.body.Get();
    if (!head) problem("head", "the fake pipe needs its top part, whose collider goes on the first landing");
    else if (!HasCollider(*head)) problem("head", "object \"" + head->name + "\" has no collider to take away");
    if (!body) {
        problem("body", "the fake pipe needs its body, whose collider goes on the first landing");
        // The tests below dereference the body, so they cannot run without one.
        return;
    }
    if (!HasCollider(*body)) problem("body", "object \"" + body->name + "\" has no collider to take away");
    // Without a SpriteRenderer the landing still drops the player through, but neither the fade
    // nor the new sorting order can be applied.
    if (!body->GetComponent<SpriteRenderer>())
        problem("body", "object \"" + body->name + "\" has no SpriteRenderer to fade or to draw in front of the player");
}

// An empty field name is used where the fault lies in the object's place in the hierarchy and not
// in one field.
void CheckPipelineTroll(const PipelineTroll& pipe, const ContentProblem& problem) {
    // Follows the same two steps up as PipelineTroll::Assembly, which gives nullptr wherever this
    // test reports.
    const Transform* parent = pipe.transform().parent();
    if (!parent || !parent->parent())
        problem("", "the trick pipe must sit two levels below the pipe assembly (its grandparent), which flies and goes");
    // Only a pipe that punches on landing must have a glove. One that shows the button, or flies,
    // passes without it.
    const bool punches = !pipe.isShowBtn && pipe.eFeaturePipelineTroll == eFeaturePipelineTroll::boxing;
    const SkeletonAnimation* glove = pipe.skeletonAnimation.Get();
    if (punches && !glove) problem("skeletonAnimation", "a boxing pipe needs the glove whose animation \"action\" punches");
    // Applies in every mode once a glove is set, since Troll can play it whatever the other fields
    // say. Either a data name or data already present is enough.
    if (glove && glove->skeletonDataName.empty() && !glove->skeletonData)
        problem("skeletonAnimation", "the glove has no skeleton data");
    // The default of 1 second passes; 0 and negative values are reported, but only for flyUp, as a
    // punch does not use the duration.
    if (pipe.eFeaturePipelineTroll == eFeaturePipelineTroll::flyUp && pipe.duration <= 0.0f)
        problem("duration", "a flying pipe needs a flight of more than 0 seconds");
    if (pipe.eFeaturePipelineTroll == eFeaturePipelineTroll::flyUp && !pipe.isShowBtn)
        problem("isShowBtn", "a flying pipe flies only from the troll button, which only isShowBtn shows");
}

// Only the exit is required. Both effects may stay unset, and Teleporting then skips them.
void CheckTeleport(const Teleport& teleport, const ContentProblem& problem) {
    if (!teleport.teleOut) problem("teleOut", "the teleport needs its exit point");
}

// Mirrors the guard in SwitchTeleport::Activation: with no box, or one that is solid from the
// start, a bump would never move the target.
void CheckSwitchTeleport(const SwitchTeleport& s, const ContentProblem& problem) {
    const auto* box = s.gameObject().GetComponent<BoxCollider2D>();
    if (!box || !box->isTrigger)
        problem("", "the switch works only while its own BoxCollider2D is a trigger, which its first bump makes solid");
}

void CheckKey(const LevelKey& key, const ContentProblem& problem) {
    // Recycling the barrier recycles what it holds: a key inside its own barrier would go with it.
    const GameObject* barrier = key.objInteract.Get();
    // Starts at the key itself, so a key named as its own barrier is caught as well as one nested
    // deeper. With no barrier set the loop ends at once and the key passes, as it can be taken
    // without opening anything.
    for (const Transform* t = &key.transform(); barrier && t; t = t->parent())
        if (&t->gameObject() == barrier) problem("objInteract", "the key lies inside its own barrier, which it removes");
}

// Only the number of children is tested, so whichever child comes first is taken as the message.
void CheckSignpost(const Signpost& sign, const ContentProblem& problem) {
    if (sign.transform().childCount() == 0) problem("", "the signpost shows its first child, the message, and has no child");
}

// The notice is not required: MapError::Activation simply skips hiding it when it is unset.
void CheckMapError(const MapError& scene, const ContentProblem& problem) {
    if (!scene.mapError) problem("mapError", "the error scene needs the broken-map screen that drops into view");
    if (!scene.bg) problem("bg", "the error scene needs its backdrop");
}

void CheckMapHidden(const MapHidden& area, const ContentProblem& problem) {
    const PolygonCollider2D* shape = area.boxMapNew.Get();
    // An unset area passes, and entering the trigger then changes nothing. An outline of 2 points
    // is reported, since it encloses no area.
    if (shape && shape->points.size() < 3) problem("boxMapNew", "the camera area needs an outline of at least three points");
}

}  // namespace

// Each check is attached to the component whose fields it reads, and the field names it reports
// are the strings registered here. The two have to be changed together, or a report would point to
// a name the files do not have.
void RegisterPipesAndExits(Registry& r) {
    r.Enum("eFeaturePipelineTroll", eFeaturePipelineTrollNames);
    r.Component<Pipeline>("Pipeline").Field("isGoal", &Pipeline::isGoal);
    r.Component<PipelineFake>("PipelineFake")
        .Field("head", &PipelineFake::head)
        .Field("body", &PipelineFake::body)
        .Field("isHideBody", &PipelineFake::isHideBody)
        .Check(CheckPipelineFake);
    // clickBtn is left out on purpose of being run-time state: files cannot preset it. Troll is
    // registered as a method, so level content can call the punch by name.
    r.Component<PipelineTroll>("PipelineTroll")
        .Field("skeletonAnimation", &PipelineTroll::skeletonAnimation)
        .Field("targetY", &PipelineTroll::targetY)
        .Field("duration", &PipelineTroll::duration)
        .Field("isShowBtn", &PipelineTroll::isShowBtn)
        .Field("eFeaturePipelineTroll", &PipelineTroll::eFeaturePipelineTroll)
        .Method("Troll", &PipelineTroll::Troll)
        .Check(CheckPipelineTroll);
    r.Component<Teleport>("Teleport")
        .Field("teleOut", &Teleport::teleOut)
        .Field("effectIn", &Teleport::effectIn)
        .Field("effectOut", &Teleport::effectOut)
        .Check(CheckTeleport);
    // TargetX and TargetY keep their capitals in files, unlike scaleY.
    r.Component<SwitchTeleport>("SwitchTeleport")
        .Field("objTarget", &SwitchTeleport::objTarget)
        .Field("TargetY", &SwitchTeleport::TargetY)
        .Field("TargetX", &SwitchTeleport::TargetX)
        .Field("scaleY", &SwitchTeleport::scaleY)
        .Check(CheckSwitchTeleport);
    r.Component<SwitchControl>("SwitchControl");
    // The file name "Key" differs from the class name, so searching the content for LevelKey finds
    // nothing.
    r.Component<LevelKey>("Key").Field("objInteract", &LevelKey::objInteract).Check(CheckKey);
    r.Component<Signpost>("Signpost").Check(CheckSignpost);
    r.Component<MapError>("MapError")
        .Field("mapError", &MapError::mapError)
        .Field("bg", &MapError::bg)
        .Field("notice", &MapError::notice)
        .Check(CheckMapError);
    r.Component<MapHidden>("MapHidden").Field("boxMapNew", &MapHidden::boxMapNew).Check(CheckMapHidden);
}

}  // namespace jf
