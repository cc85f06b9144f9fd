// The spike traps and visual trolls as scene, template and level files name them, with their
// designer fields and the checks of what a designer can get wrong.

#include <string>

#include "core/game_names.hpp"
#include "core/map_controller.hpp"
#include "core/game_registry.hpp"
#include "level_objects/spikes_and_trolls.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/layers.hpp"

namespace jf {

namespace {

// True when at least one collider on the component's object is of the wanted kind: `trigger` true
// asks for a trigger, false for a solid one. An object carrying both kinds passes either question,
// and one with no collider fails both.
bool HasCollider(const Component& c, bool trigger) {
    for (const Collider2D* collider : c.gameObject().GetComponents<Collider2D>())
        if (collider->isTrigger == trigger) return true;
    return false;
}

// The problem gets an empty field name because a collider is a separate component, not a field of
// the checked one. A solid collider alone does not satisfy this check.
void NeedsTrigger(const Component& c, const char* why, const ContentProblem& problem) {
    if (!HasCollider(c, true)) problem("", std::string("no trigger collider: ") + why);
}

// `field` has to match the name the field is registered under, so that the report points at what
// the designer wrote. It only reports and returns nothing, so the calling check goes on and can
// list further problems in the same pass.
void NeedsFigure(const ComponentRef<SkeletonAnimation>& figure, std::string_view field, const char* why,
                 const ContentProblem& problem) {
    if (!figure) problem(field, std::string("no skeleton animation given: ") + why);
}

// Unlike the traps that kill on entry, the board needs a solid collider, since the player has to
// land on it.
void CheckPunjiAnim(const PunjiAnim& board, const ContentProblem& problem) {
    NeedsFigure(board.skeletonAnimation, "skeletonAnimation", "the board would bounce the player without moving",
                problem);
    if (!HasCollider(board, false)) problem("", "no solid collider: the player would fall through the board");
    // The player stands on the ground layers and its foot probe looks at the interact layers:
    // a board on a layer of only one of them either lets the player sink in or never bounces.
    const Layers table;
    const int layer = board.gameObject().layer;
    const bool ground = table.GetMask({"Ground", "ObjectInteract"}).Contains(layer);
    const bool interact = table.GetMask({"ObjectInteract", "Enemy"}).Contains(layer);
    // `ground` picks the message. A layer only in the first mask, such as "Ground", is told the
    // foot probe misses it; "Enemy", only in the second, is told the player does not stand on it.
    // A layer in neither mask gets that second message too. "ObjectInteract" is in both masks and
    // passes.
    if (!ground || !interact)
        problem("", "the board is on layer \"" + table.LayerToName(layer) + "\", which is not " +
                        (ground ? "an interact layer (the foot probe never finds it, so it never bounces)"
                                : "a ground layer (the player does not stand on it)") +
                        ": put it on a layer that is both, such as \"ObjectInteract\"");
}

void CheckPunjiMachine(const PunjiMachine& machine, const ContentProblem& problem) {
    NeedsTrigger(machine, "the machine would smash nothing on its way", problem);
    if (machine.duration <= 0.0f) problem("duration", "must be above 0");
}

// A single point is enough to pass, as only an empty path is reported. A delay of 0 is valid while
// a duration of 0 is not.
void CheckPunjiMove(const PunjiMove& spike, const ContentProblem& problem) {
    if (spike.path.empty()) problem("path", "no points: the spike would not move");
    if (spike.duration <= 0.0f) problem("duration", "must be above 0");
    if (spike.delay < 0.0f) problem("delay", "must not be below 0");
}

void CheckFunjiHidden(const FunjiHidden& spike, const ContentProblem& problem) {
    NeedsTrigger(spike, "the player's touch never reaches the hidden spike", problem);
    const Transform& t = spike.transform();
    // The child count is tested first so that GetChild(0) is reached only when a first child
    // exists. Only that child's own switch is read, so the state of its parents does not matter.
    if (t.childCount() == 0) problem("", "no first child: there is no spike to show");
    else if (t.GetChild(0).gameObject().activeSelf())
        problem("", "the first child, the spike, shows at rest: it must be switched off until touched");
}

void CheckSun(const Sun& sun, const ContentProblem& problem) {
    NeedsFigure(sun.skeletonAnimation, "skeletonAnimation", "the sun comes down without its \"troll 1\"", problem);
    NeedsTrigger(sun, "touching the sun would not kill", problem);
    if (sun.duration <= 0.0f) problem("duration", "must be above 0");
}

void CheckCloudDark(const CloudDark& cloud, const ContentProblem& problem) {
    NeedsFigure(cloud.dark, "dark", "the cloud would kill without turning dark", problem);
    NeedsTrigger(cloud, "entering the cloud would do nothing", problem);
}

void CheckCloudFlash(const CloudFlash& cloud, const ContentProblem& problem) {
    NeedsFigure(cloud.skeletonAnimation, "skeletonAnimation", "the cloud would strike without turning dark", problem);
    NeedsTrigger(cloud, "entering the cloud would do nothing", problem);
    // The template is demanded only when there are bolts to send: with the default amount of 5 an
    // empty `flash` is reported, with an amount of 0 it passes.
    if (!cloud.flash && cloud.amount > 0) problem("flash", "no bolt template given: the cloud would strike nothing");
}

void CheckFlash(const Flash& bolt, const ContentProblem& problem) {
    NeedsTrigger(bolt, "the bolt would not kill", problem);
}

void CheckPunji(const Punji& spike, const ContentProblem& problem) {
    NeedsTrigger(spike, "entering the spike would not kill", problem);
}

// Reads the object's own switch, so a face left on is reported even under a parent that is
// switched off.
void CheckFaceTroll(const FaceTroll& face, const ContentProblem& problem) {
    if (face.gameObject().activeSelf())
        problem("", "the troll face shows at rest: switch it off, a troll area shows it");
}

void CheckAreaTroll(const AreaTroll& area, const ContentProblem& problem) {
    // What the area fires is named by the level that places it; a template cannot name it.
    bool inLevel = false;
    // Climbs from the area's own object through its parents and stops at the first one with a
    // MapController, or after the root, whose parent is null.
    for (const Transform* t = &area.transform(); t && !inLevel; t = t->parent())
        inLevel = t->gameObject().GetComponent<MapController>() != nullptr;
    // `itemActivation2` is not checked, since it may be empty. The trigger check below applies to
    // templates as well, because the collider belongs to the area itself.
    if (inLevel && !area.itemActivation)
        problem("itemActivation", "no object given: the troll area would set nothing off");
    NeedsTrigger(area, "the player's entry never fires the troll area", problem);
}

void CheckInvisibleCoat(const InvisibleCoat& coat, const ContentProblem& problem) {
    // The tag counts as much as the component here, because the player's collision handler
    // recognises the cloak by it.
    if (!coat.gameObject().CompareTag(tags::kInvisibleCoat))
        problem("", "the cloak is tagged \"InvisibleCoat\", or the player never picks it up");
    if (!HasCollider(coat, false)) problem("", "no solid collider: the player's touch never reaches the cloak");
}

}  // namespace

// The strings are what content files refer to: a C++ member can be renamed freely, but changing
// its string breaks the files that use it. A new designer field has to be added here before
// content can set it.
void RegisterSpikesAndTrolls(Registry& r) {
    r.Enum("eTypePunjiMove", eTypePunjiMoveNames);
    r.Enum("eFeatureInvisibleCoat", eFeatureInvisibleCoatNames);
    r.Component<Punji>("Punji").Check(CheckPunji);
    r.Component<PunjiAnim>("PunjiAnim")
        .Field("skeletonAnimation", &PunjiAnim::skeletonAnimation)
        .Field("resertTimeAnim", &PunjiAnim::resertTimeAnim)
        .Check(CheckPunjiAnim);
    r.Component<PunjiMachine>("PunjiMachine")
        .Field("targetX", &PunjiMachine::targetX)
        .Field("duration", &PunjiMachine::duration)
        .Check(CheckPunjiMachine);
    r.Component<PunjiMove>("PunjiMove")
        .Field("path", &PunjiMove::path)
        .Field("duration", &PunjiMove::duration)
        .Field("delay", &PunjiMove::delay)
        .Field("isLoop", &PunjiMove::isLoop)
        .Check(CheckPunjiMove);
    r.Component<FunjiHidden>("FunjiHidden").Check(CheckFunjiHidden);
    r.Component<Sun>("Sun")
        .Field("skeletonAnimation", &Sun::skeletonAnimation)
        .Field("targetposition", &Sun::targetposition)
        .Field("duration", &Sun::duration)
        .Check(CheckSun);
    r.Component<CloudDark>("CloudDark").Field("dark", &CloudDark::dark).Check(CheckCloudDark);
    // `isActivation` is left out on purpose: it is run-time state, not a designer's setting.
    r.Component<CloudFlash>("CloudFlash")
        .Field("flash", &CloudFlash::flash)
        .Field("skeletonAnimation", &CloudFlash::skeletonAnimation)
        .Field("posSpawn", &CloudFlash::posSpawn)
        .Field("amount", &CloudFlash::amount)
        .Check(CheckCloudFlash);
    r.Component<Flash>("Flash").Check(CheckFlash);
    r.Component<FaceTroll>("FaceTroll").Check(CheckFaceTroll);
    // `isTroll` is run-time state and so is not offered to content either.
    r.Component<AreaTroll>("AreaTroll")
        .Field("itemActivation", &AreaTroll::itemActivation)
        .Field("itemActivation2", &AreaTroll::itemActivation2)
        .Check(CheckAreaTroll);
    r.Component<InvisibleCoat>("InvisibleCoat")
        .Field("eFeatureInvisibleCoat", &InvisibleCoat::eFeatureInvisibleCoat)
        .Check(CheckInvisibleCoat);
}

}  // namespace jf
