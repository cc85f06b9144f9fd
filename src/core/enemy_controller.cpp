/*
 * Runs the walking enemies from set-up through patrol and death to their reuse by the pool.
 * StartEnemy sets direction and hit points and links the enemy to the HUD; FixedUpdate then walks
 * it through CharacterMovement and reverses horizontalMove at limits and walls. Stomps, touches
 * and collisions lead to OnDie or OnDieNoJump, and isDie keeps a plain enemy from dying twice. On
 * reuse OnEnable revives the enemy at once but leaves StartEnemy to the next frame or step. The
 * hatted enemy gives isDie a second meaning, an empty hat that can be armed and kicked, and the
 * boss adds its HUD bar and breaks what it hits.
 */
#include "core/enemy_controller.hpp"

#include <cmath>

#include "core/activation.hpp"
#include "core/character_interact.hpp"
#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/game_manager.hpp"
#include "core/game_names.hpp"
#include "core/game_registry.hpp"
#include "core/hud_link.hpp"
#include "core/mushroom.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/ui/image.hpp"

namespace jf {

namespace {

// Takes a pointer to member so that the clip is read only once the manager is known to exist;
// without a manager nothing plays.
void PlaySound(AudioClipRef SoundAndAudioManager::*clip) {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

// True only for a scale of (3, 3, 1), which is what ScaleUp(3) sets; a character grown to 2 does
// not count.
bool IsGiant(const Transform& t) {
    const Vec3 s = t.localScale();
    constexpr float kEps = 0.00001f;
    return std::fabs(s.x - 3.0f) < kEps && std::fabs(s.y - 3.0f) < kEps && std::fabs(s.z - 1.0f) < kEps;
}

}  // namespace

CharacterView* EnemyController::View() { return view.Get(*this); }
CharacterInteract* EnemyController::Interact() { return interact.Get(*this); }
CharacterMovement* EnemyController::Movement() { return movement.Get(*this); }

void EnemyController::Awake() {
    // Before whoever spawned the enemy sets it up.
    if (CharacterMovement* m = Movement()) designRunSpeed = m->runSpeed;
}

// Besides the engine's own call, Update and FixedUpdate call this after a reuse, whichever of them
// runs first. Clearing restart keeps the other from setting the enemy up again.
void EnemyController::Start() {
    started = true;
    restart = false;
    StartEnemy();
}

void EnemyController::OnEnable() {
    // A new enemy starts before its first frame; one the pool hands out again wakes here, still
    // as it was left, and starts afresh once whoever spawned it has set it up.
    // Brought back to life and to its template's speed at once, before a gift box sets it up.
    if (!started) return;
    if (isDie) Revive();
    if (CharacterMovement* m = Movement()) m->runSpeed = designRunSpeed;
    restart = true;
}

void EnemyController::OnDisable() {
    // Recycled or switched off: the HUD must not keep jumping or fighting a gone enemy.
    HudLink* hud = HudLink::Find();
    // Only the enemy the HUD follows at the moment may undo the link; another one going away must
    // leave it alone.
    if (!hud || hud->FollowedEnemy() != this) return;
    hud->Follow(nullptr);
    hud->SetJumpAlong(false);
    // A trigger reports overlaps without stopping bodies, so the break block is no obstacle once
    // its boss is gone.
    if (isBreakHp)
        if (Collider2D* block = hud->BreakBlock()) block->isTrigger = true;
}

void EnemyController::StartEnemy() {
    isReset = false;
    timeReset = 0.0f;
    CharacterMovement* m = Movement();
    if (m) m->horizontalMove = horizontalSpeed ? 1.0f : -1.0f;
    Hp = maxHp;
    if (verticalSpeed && m) m->Jump(1.0f, false, eDirection::Up, true);
    HudLink* hud = HudLink::Find();
    // Direction, hit points and the start jump are set before this test, so an enemy in a scene
    // without a HUD still walks.
    if (!hud) return;
    if (enemyCanJumpAlong) {
        hud->Follow(this);
        hud->SetJumpAlong(true);
    }
    if (isBreakHp) {
        hud->Follow(this);
        hud->ArmBreakBlock();
    }
}

// Undoes what Die did, piece by piece; anything Die newly switches off has to be switched on again
// here. Hit points and direction are left to StartEnemy.
void EnemyController::Revive() {
    // The removal timer of the former life may still be running and would destroy the reused
    // enemy. The name must match the one given to Invoke in Die.
    CancelInvoke("DestroyGO");
    isDie = false;
    CharacterMovement* m = Movement();
    if (m) {
        m->CancelJump();
        if (Collider2D* body = m->BodyCollider()) body->SetEnabled(true);
        if (Rigidbody2D* rb = m->Body()) rb->bodyType = RigidbodyType2D::Dynamic;
    }
    if (CapsuleCollider2D* f = foot.Get()) f->SetEnabled(true);
    if (CharacterView* v = View()) v->SetAnimation(static_cast<int>(eStateCharacter::Run), -1, true, 0.0f);
}

void EnemyController::Update() {
    if (restart) Start();
    if (CharacterMovement* m = Movement()) {
        m->ManualUpdate();
        if (CharacterView* v = View()) v->FacingDirection(m->horizontalMove);
    }
}

void EnemyController::FixedUpdate() {
    if (restart) Start();
    CharacterMovement* m = Movement();
    if (!m) return;
    m->ManualFixedUpdate();
    if (isRestrict) {
        if (isReset) {
            // The cool-down lasts about five steps of 0.02 s. Without it an enemy still beyond the
            // limit would reverse again on the very next step and tremble in place instead of
            // walking back.
            timeReset += kStep;
            if (timeReset >= kResetAfter) isReset = false;
        } else {
            const float x = transform().position().x;
            // With limits 2 and 6, an enemy walking right that reaches x = 6.05 changes
            // horizontalMove from 1 to -1. The limits are then ignored until the cool-down ends,
            // while the wall test below goes on.
            if (x >= maxRestrictX || x <= minRestrictX) {
                isReset = true;
                timeReset = 0.0f;
                m->horizontalMove = -m->horizontalMove;
                // Leaves the wall test to the next step, so the direction changes at most once in
                // a step.
                return;
            }
        }
    }
    // During a jump walls do not turn the enemy, though the patrol limits above still do.
    if (m->isJumping) return;
    // The probe looks to the side the enemy is heading for. A resting hat has horizontalMove 0,
    // and reversing that leaves it at rest.
    if (CharacterInteract* probes = Interact(); probes && probes->FaceCheck(m->horizontalMove > 0.0f, eTypeFaceCheck::Enemy))
        m->horizontalMove = -m->horizontalMove;
}

void EnemyController::Activation() {
    if (!canDieByStomp) {
        if (PlayerController* player = PlayerController::Instance()) player->OnDie();
        return;
    }
    // Played before OnDie looks at canDie, so the hit is heard even when the enemy survives it.
    // OnDie is virtual, which is how a stomp reaches the hat's own handling.
    PlaySound(&SoundAndAudioManager::enemyGetHit);
    OnDie();
}

void EnemyController::BodyActivation() {
    // A dead enemy stays in the scene until its removal, or for good without canDestroy, and must
    // not kill during that time.
    if (isDie) return;
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

void EnemyController::OnDie() { Die(true); }

void EnemyController::OnDieNoJump() { Die(false); }

void EnemyController::BouncePlayer() {
    PlayerController* player = PlayerController::Instance();
    // A dead player stays dead: the bounce would hand the controls back to it.
    if (!player || player->dead()) return;
    if (CharacterMovement* pm = player->Movement()) pm->Jump(kBounce, true, eDirection::Up, true);
}

void EnemyController::Die(bool bounce) {
    if (!canDie || isDie) return;
    isDie = true;
    if (CharacterView* v = View()) v->SetAnimation(static_cast<int>(eStateCharacter::Lose), -1, false, 0.0f);
    if (bounce) BouncePlayer();
    CharacterMovement* m = Movement();
    if (m)
        if (Collider2D* body = m->BodyCollider()) body->SetEnabled(false);
    if (CapsuleCollider2D* f = foot.Get()) f->SetEnabled(false);
    if (Rigidbody2D* rb = m ? m->Body() : nullptr) {
        rb->velocity = {0.0f, 0.0f};
        // With its colliders off a dynamic body would drop through the floor; a static one holds
        // the enemy in place while the Lose animation plays.
        rb->bodyType = RigidbodyType2D::Static;
    }
    // For a boss this timer also leads to the win, so a boss killed through Die needs canDestroy
    // as well as isBoss.
    if (canDestroy) Invoke("DestroyGO", kDestroyAfter, [this] { DestroyGO(); });
}

void EnemyController::DestroyGO() {
    // A player who died before the boss's removal has lost: no win on top of the lose screen.
    if (isBoss)
        if (PlayerController* player = PlayerController::Instance(); player && !player->dead()) player->ShowWinPanel();
    scene().Destroy(gameObject());
}

void EnemyController::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // A handle can be tested again after the foot probe, whatever the probe has done to the
    // object, before its tag is read.
    ObjectRef keep = other->Self();
    if (IsGiant(transform()))
        if (CharacterInteract* probes = Interact()) {
            GameManager* gm = GameManager::Instance();
            // Only a giant probes under its feet on contact. Without a game manager the layer mask
            // is empty.
            probes->FootRaycast(other, gm ? gm->layerGround : LayerMask::Nothing());
        }
    if (!keep) return;
    if (keep->CompareTag(tags::kMushroom)) EatMushroom(*keep);
    // The hat is looked for on the object of the rigid body, so a collider on a child object
    // counts too. Moving and resting hats are treated alike, and Die still requires canDie. There
    // is no bounce, as the player had no part in it.
    if (canDieEnemy && collision.rigidbody && collision.rigidbody->gameObject().GetComponent<EnemyHatController>())
        OnDieNoJump();
}

void EnemyController::EatMushroom(GameObject& other) {
    Mushroom* mushroom = other.GetComponent<Mushroom>();
    if (!mushroom) return;
    // Only a Scale mushroom makes the enemy grow, but every kind is activated below. A scaleEnemy
    // of 3 gives the size IsGiant looks for.
    if (mushroom->eFeatureMushroom == eFeatureMushroom::Scale)
        if (CharacterView* v = View()) v->ScaleUp(mushroom->scaleEnemy);
    mushroom->BodyActivation();
}

void EnemyController::OnTriggerEnter2D(Collider2D& other) {
    ObjectRef keep = other.gameObject().Self();
    // The isDie test matters for a hat: a second OnDie means a stomp there, so a death zone would
    // otherwise arm an empty hat or send it off.
    if (other.gameObject().CompareTag(tags::kAreaDie) && !isDie) OnDie();
    if (!keep || keep->name != tags::kSwitchBoxGravity) return;
    if (HeadActivation* box = keep->GetComponent<HeadActivation>()) box->Activation();  // the gravity switch block
}

void EnemyHatController::StartEnemy() {
    // Kept on the first start only. Play can switch canDestroyBox on, and a later start would then
    // take the changed value for the designer's.
    if (!keptDesign) {
        keptDesign = true;
        designCanDestroyBox = canDestroyBox;
    }
    EnemyController::StartEnemy();
}

void EnemyHatController::Revive() {
    EnemyController::Revive();
    canRun = false;
    // The kept value is already there, because OnEnable revives only an enemy that has been
    // started, and starting passes through StartEnemy.
    canDestroyBox = designCanDestroyBox;
}

void EnemyHatController::SendAway(float speed) {
    CharacterMovement* m = Movement();
    PlayerController* player = PlayerController::Instance();
    if (!m || !player) return;
    m->runSpeed = speed;
    // Away from the player: a hat at x = 4 with the player at x = 5 goes left. At equal x it goes
    // right.
    m->horizontalMove = transform().position().x < player->transform().position().x ? -1.0f : 1.0f;
}

// Each stomp moves the hat one stage on. A living enemy becomes a resting hat, a resting hat
// becomes armed, and an armed or sliding one is sent off at full speed and may break blocks. The
// base Die is not called, so the colliders stay on, the body stays dynamic and no removal is
// scheduled. OnDieNoJump is not overridden and still goes through Die.
void EnemyHatController::OnDie() {
    if (isDie) {
        if (canRun) {
            canDestroyBox = true;
            SendAway(kStompedSpeed);
        } else {
            canRun = true;  // armed, still resting
        }
        return;
    }
    if (!canDie) return;
    isDie = true;
    if (CharacterView* v = View()) v->SetAnimation(static_cast<int>(eStateCharacter::Lose), -1, true, 0.0f);
    PlayerController* player = PlayerController::Instance();
    if (player && !player->dead()) {
        // The fall speed is cleared first, so the bounce starts from rest and its height does not
        // depend on how far the player fell.
        if (CharacterMovement* pm = player->Movement())
            if (Rigidbody2D* rb = pm->Body()) rb->velocity = {0.0f, 0.0f};
        BouncePlayer();
    }
    CharacterMovement* m = Movement();
    if (Rigidbody2D* rb = m ? m->Body() : nullptr) rb->velocity = {0.0f, 0.0f};
    // FixedUpdate goes on driving the hat, so clearing the velocity alone would not stop it; the
    // desired direction must be zero too.
    if (m) m->horizontalMove = 0.0f;
}

void EnemyHatController::BodyActivation() {
    // A living enemy kills on touch, and so does an armed or sliding hat. Only a resting hat can
    // be kicked, and the kick sets canRun, so the next touch is deadly.
    if (!isDie || canRun) {
        if (PlayerController* player = PlayerController::Instance()) player->OnDie();
        return;
    }
    canRun = true;
    SendAway(kKickSpeed);
}

// Takes the place of the base handling, so a hat eats no mushrooms here and does no foot probe.
// Only canDestroyBox is tested: when the designer sets it, blocks also break while the enemy still
// walks.
void EnemyHatController::OnCollisionEnter2D(const Collision2D& collision) {
    if (!collision.gameObject || !canDestroyBox) return;
    if (auto* target = collision.gameObject->GetComponent<IEnemyCollision>()) target->EnemyActivation();
}

void BossController::StartEnemy() {
    EnemyController::StartEnemy();
    // Comes after the base set-up, which has just filled Hp from the same maxHp, so the bar starts
    // full.
    if (HudLink* hud = HudLink::Find()) hud->ShowBossUI(maxHp);
}

void BossController::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    // Taken before the activation, which may remove the object; the handle is tested again before
    // the tag is read.
    ObjectRef keep = other->Self();
    if (auto* target = other->GetComponent<IEnemyCollision>()) target->EnemyActivation();
    if (keep && keep->CompareTag(tags::kMushroom)) EatMushroom(*keep);
}

// Each type lists the inherited fields it accepts. Those left out keep their class defaults, such
// as isBoss and isBreakHp for the hatted enemy or enemyCanJumpAlong and canDieEnemy for the boss.
void RegisterEnemies(Registry& r) {
    r.Component<EnemyController>("EnemyController")
        .Field("horizontalSpeed", &EnemyController::horizontalSpeed)
        .Field("verticalSpeed", &EnemyController::verticalSpeed)
        .Field("isRestrict", &EnemyController::isRestrict)
        .Field("minRestrictX", &EnemyController::minRestrictX)
        .Field("maxRestrictX", &EnemyController::maxRestrictX)
        .Field("canDie", &EnemyController::canDie)
        .Field("canDieByStomp", &EnemyController::canDieByStomp)
        .Field("canDestroy", &EnemyController::canDestroy)
        .Field("enemyCanJumpAlong", &EnemyController::enemyCanJumpAlong)
        .Field("isBreakHp", &EnemyController::isBreakHp)
        .Field("canDieEnemy", &EnemyController::canDieEnemy)
        .Field("maxHp", &EnemyController::maxHp)
        .Field("isBoss", &EnemyController::isBoss)
        .Field("foot", &EnemyController::foot);
    r.Component<EnemyHatController>("EnemyHatController")
        .Field("horizontalSpeed", &EnemyHatController::horizontalSpeed)
        .Field("verticalSpeed", &EnemyHatController::verticalSpeed)
        .Field("isRestrict", &EnemyHatController::isRestrict)
        .Field("minRestrictX", &EnemyHatController::minRestrictX)
        .Field("maxRestrictX", &EnemyHatController::maxRestrictX)
        .Field("canDie", &EnemyHatController::canDie)
        .Field("canDieByStomp", &EnemyHatController::canDieByStomp)
        .Field("canDestroy", &EnemyHatController::canDestroy)
        .Field("enemyCanJumpAlong", &EnemyHatController::enemyCanJumpAlong)
        .Field("canDieEnemy", &EnemyHatController::canDieEnemy)
        .Field("maxHp", &EnemyHatController::maxHp)
        .Field("foot", &EnemyHatController::foot)
        .Field("canDestroyBox", &EnemyHatController::canDestroyBox);
    r.Component<BossController>("BossController")
        .Field("horizontalSpeed", &BossController::horizontalSpeed)
        .Field("verticalSpeed", &BossController::verticalSpeed)
        .Field("isRestrict", &BossController::isRestrict)
        .Field("minRestrictX", &BossController::minRestrictX)
        .Field("maxRestrictX", &BossController::maxRestrictX)
        .Field("canDie", &BossController::canDie)
        .Field("canDieByStomp", &BossController::canDieByStomp)
        .Field("canDestroy", &BossController::canDestroy)
        .Field("isBreakHp", &BossController::isBreakHp)
        .Field("maxHp", &BossController::maxHp)
        .Field("isBoss", &BossController::isBoss)
        .Field("foot", &BossController::foot);
    r.Enum("eFeatureMushroom", eFeatureMushroomNames);
    r.Component<Mushroom>("Mushroom")
        .Field("horizontalSpeed", &Mushroom::horizontalSpeed)
        .Field("scaleEnemy", &Mushroom::scaleEnemy)
        .Field("scalePlayer", &Mushroom::scalePlayer)
        .Field("eFeatureMushroom", &Mushroom::eFeatureMushroom);
}

}  // namespace jf
