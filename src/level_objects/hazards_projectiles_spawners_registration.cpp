// The hazards, projectiles and spawners as scene, template and level files name them, with
// their designer fields and the checks of what a designer can get wrong.

#include <cmath>
#include <sstream>
#include <string>
#include <typeindex>

#include "core/enemy_controller.hpp"
#include "core/game_names.hpp"
#include "core/game_registry.hpp"
#include "level_objects/hazards_projectiles_spawners.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/content/registry.hpp"
#include "platform/content/template.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/ui/text.hpp"

namespace jf {

namespace {

// True when the root object of `prefab` carries a component of class T.
template <class T>
bool RootCarries(const PrefabRef& prefab) {
    // The cast yields null for a prefab that is not a Template and for an empty reference alike,
    // and both end in true below. An empty reference is therefore not judged here;
    // NeedsTemplateWith reports it by testing the reference itself.
    const auto* file = dynamic_cast<const Template*>(prefab.get());
    if (!file) return true;  // built in code: nothing to look into
    // The types must match exactly: a class derived from T does not count, and neither does a T
    // that sits on a child of the root. Null entries in the list are skipped.
    for (const ComponentType* type : file->rootComponents())
        if (type && std::type_index(type->type) == std::type_index(typeid(T))) return true;
    return false;
}

// Reports at most one problem per field. The empty reference has to be tested first, because
// `carries` is true for it and the second message reads the prefab's name. With a template "Arrow"
// lacking a Rocket at its root, the message becomes: template "Arrow" is not a rocket (Rocket).
void NeedsTemplateWith(const PrefabRef& prefab, bool carries, std::string_view field, std::string_view what,
                       const ContentProblem& problem) {
    if (!prefab) problem(field, "needs the template of " + std::string(what));
    else if (!carries) problem(field, "template \"" + prefab->name() + "\" is not " + std::string(what));
}

// The field name is passed empty because the tag belongs to the whole object, not to one of the
// component's fields.
void NeedsTag(const Component& c, std::string_view tag, std::string_view why, const ContentProblem& problem) {
    if (!c.gameObject().CompareTag(tag)) problem("", "the object must be tagged \"" + std::string(tag) + "\": " + std::string(why));
}

void CheckBomb(const Bomb& bomb, const ContentProblem& problem) {
    NeedsTag(bomb, tags::kBomb, "the player stepping off pauses only a bomb so tagged", problem);
    // This is the scale in the world, parents included, so a bomb of local scale 1 under a parent
    // of scale 2 is reported as 2 x 2. The tolerance absorbs rounding: 1.00005 passes, 1.001 does
    // not. Only x and y matter; z is not looked at.
    const Vec3 scale = bomb.transform().lossyScale();
    if (std::abs(scale.x - 1.0f) > 1e-4f || std::abs(scale.y - 1.0f) > 1e-4f) {
        std::ostringstream has;
        has << scale.x << " x " << scale.y;
        problem("", "a bomb carries the player as its child, so it must keep the scale 1 (it has " + has.str() +
                        "); make a template of the size wanted instead");
    }
    // Exactly 0 seconds is accepted here, unlike the flights and rolls checked below, which need
    // more than 0. `fx_loop` may stay empty without a report.
    if (bomb.duration < 0.0f) problem("duration", "a ride and countdown cannot last less than 0 seconds");
    if (!bomb.timeTxt) problem("timeTxt", "the bomb needs the text that shows its countdown");
    if (!bomb.fx_explode) problem("fx_explode", "the bomb needs the template of its explosion");
}

void CheckBird(const Bird& bird, const ContentProblem& problem) {
    NeedsTag(bird, tags::kBird, "the player's bullets shoot down only a bird so tagged", problem);
    if (bird.duration <= 0.0f) problem("duration", "each leg of the flight needs more than 0 seconds");
    // A bird without any skeleton reference passes. One that has a skeleton needs either a data
    // name or data already set; only when both are lacking is it reported.
    const SkeletonAnimation* s = bird.skeletonAnimation.Get();
    if (s && s->skeletonDataName.empty() && !s->skeletonData) problem("skeletonAnimation", "the bird's skeleton has no data");
}

void CheckAreaSpawnBullet(const AreaSpawnBullet& area, const ContentProblem& problem) {
    // The rocket must be on the template's root. RootCarries runs before the call even when
    // `bullet` is empty, which is harmless since it then just returns true.
    NeedsTemplateWith(area.bullet, RootCarries<Rocket>(area.bullet), "bullet", "a rocket (Rocket)", problem);
    // The checks do not stop at the first problem, so a battery with 0 rockets and a duration of 0
    // gets both reports in one pass.
    if (area.amountBullet < 1) problem("amountBullet", "the battery must launch at least one rocket");
    if (area.duration <= 0.0f) problem("duration", "a rocket's flight needs more than 0 seconds");
}

void CheckPointSpawnEnemy(const PointSpawnEnemy& point, const ContentProblem& problem) {
    // Both controllers are asked for by name because RootCarries compares exact types and would
    // not find one class through the other, even if they were related.
    NeedsTemplateWith(point.enemyPrefab, RootCarries<EnemyController>(point.enemyPrefab) ||
                                             RootCarries<BossController>(point.enemyPrefab),
                      "enemyPrefab", "an enemy (EnemyController)", problem);
    if (point.amountSpawn < 1) problem("amountSpawn", "the spawner must send out at least one enemy");
    // The interval only matters between two enemies: 1 enemy with a duration of 0 passes, 3
    // enemies with a duration of 0 are reported.
    if (point.amountSpawn > 1 && point.duration <= 0.0f)
        problem("duration", "enemies sent out 0 seconds apart stand inside each other");
}

void CheckIronBall(const IronBall& ball, const ContentProblem& problem) {
    if (ball.duration <= 0.0f) problem("duration", "the ball's roll needs more than 0 seconds");
    // `rolling` stays in scope in the else branch, so the clip is read only once the source is
    // known to exist, and at most one of the two problems is reported.
    if (const AudioSource* rolling = ball.audioSource.Get(); !rolling)
        problem("audioSource", "the ball needs the audio source of its rolling sound");
    else if (!rolling->clip)
        problem("audioSource", "the ball's audio source has no clip, so it rolls in silence");
}

void CheckDumbbell(const Dumbbell& d, const ContentProblem& problem) {
    NeedsTemplateWith(d.anvil, RootCarries<Anvil>(d.anvil), "anvil", "an anvil (Anvil)", problem);
}

void CheckApple(const Apple& apple, const ContentProblem& problem) {
    if (apple.duration <= 0.0f) problem("duration", "the apple's drop needs more than 0 seconds");
}

// A time of 0 is valid; only negative values are reported.
void CheckAutoDestroy(const AutoDestroy& timer, const ContentProblem& problem) {
    if (timer.timeDestroy < 0.0f) problem("timeDestroy", "an object cannot go less than 0 seconds after it starts");
}

}  // namespace

// The strings are the keys that content files use, so changing one cuts off the files that already
// contain it, while a C++ member can be renamed freely as long as its string stays. A new designer
// field has to be added here as well as in the header. Members the header lists as run-time state
// are left out on purpose, so no file can set them.
void RegisterHazardsProjectilesSpawners(Registry& r) {
    r.Component<AreaDie>("AreaDie");
    // Only the body is set by a designer; speed and owner arrive through OnStart when the bullet
    // is fired.
    r.Component<Bullet>("Bullet").Field("rigid2D", &Bullet::rigid2D);
    r.Component<Gun>("Gun").Field("numBullet", &Gun::numBullet);
    r.Component<Bomb>("Bomb")
        .Field("duration", &Bomb::duration)
        .Field("timeTxt", &Bomb::timeTxt)
        .Field("fx_loop", &Bomb::fx_loop)
        .Field("fx_explode", &Bomb::fx_explode)
        .Field("targetX", &Bomb::targetX)
        .Check(CheckBomb);
    r.Component<Bird>("Bird")
        .Field("startX", &Bird::startX)
        .Field("endX", &Bird::endX)
        .Field("duration", &Bird::duration)
        .Field("skeletonAnimation", &Bird::skeletonAnimation)
        .Check(CheckBird);
    // `isBreak` is public but has no key, because a boss arms it during play.
    r.Component<BreakHp>("BreakHp");
    r.Component<AreaSpawnBullet>("AreaSpawnBullet")
        .Field("duration", &AreaSpawnBullet::duration)
        .Field("bullet", &AreaSpawnBullet::bullet)
        .Field("posSpawn", &AreaSpawnBullet::posSpawn)
        .Field("posTarget", &AreaSpawnBullet::posTarget)
        .Field("amountBullet", &AreaSpawnBullet::amountBullet)
        .Field("scale", &AreaSpawnBullet::scale)
        .Check(CheckAreaSpawnBullet);
    r.Component<Rocket>("Rocket").Field("duration", &Rocket::duration).Field("skeleton", &Rocket::skeleton);
    r.Component<PointSpawnEnemy>("PointSpawnEnemy")
        .Field("amountSpawn", &PointSpawnEnemy::amountSpawn)
        .Field("duration", &PointSpawnEnemy::duration)
        .Field("horizontalMove", &PointSpawnEnemy::horizontalMove)
        .Field("isJump", &PointSpawnEnemy::isJump)
        .Field("isJump2", &PointSpawnEnemy::isJump2)
        .Field("enemyPrefab", &PointSpawnEnemy::enemyPrefab)
        .Field("tutorial", &PointSpawnEnemy::tutorial)
        .Check(CheckPointSpawnEnemy);
    // `canKillPlayer` has no key, so a ball starts harmless whatever the level file says.
    r.Component<IronBall>("IronBall")
        .Field("targetX", &IronBall::targetX)
        .Field("targetY", &IronBall::targetY)
        .Field("duration", &IronBall::duration)
        .Field("isClockwise", &IronBall::isClockwise)
        .Field("audioSource", &IronBall::audioSource)
        .Field("isMoveY", &IronBall::isMoveY)
        .Check(CheckIronBall);
    r.Component<Anvil>("Anvil").Field("killPlayer", &Anvil::killPlayer);
    // The key `dumbellKillPlayer` is spelled exactly like the member, with a single b in the
    // middle, and files must spell it the same way.
    r.Component<Dumbbell>("Dumbbell")
        .Field("anvil", &Dumbbell::anvil)
        .Field("dumbellKillPlayer", &Dumbbell::dumbellKillPlayer)
        .Check(CheckDumbbell);
    r.Component<Apple>("Apple")
        .Field("targetposition", &Apple::targetposition)
        .Field("duration", &Apple::duration)
        .Check(CheckApple);
    r.Component<AutoDestroy>("AutoDestroy").Field("timeDestroy", &AutoDestroy::timeDestroy).Check(CheckAutoDestroy);
}

}  // namespace jf
