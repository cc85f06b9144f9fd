#include "core/player_controller.hpp"

#include "core/activation.hpp"
#include "core/character_input.hpp"
#include "core/character_interact.hpp"
#include "core/character_movement.hpp"
#include "core/character_view.hpp"
#include "core/context_buttons.hpp"
#include "core/end_screens.hpp"
#include "core/game_manager.hpp"
#include "core/game_registry.hpp"
#include "core/map_controller.hpp"
#include "core/map_manager.hpp"
#include "core/game_names.hpp"
#include "core/invisible_coat.hpp"
#include "core/mushroom.hpp"
#include "core/user_config.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {

CharacterView* PlayerController::View() {
    return view.Get(*this);
}
CharacterInteract* PlayerController::Interact() {
    return interact.Get(*this);
}
CharacterMovement* PlayerController::Movement() {
    return movement.Get(*this);
}
CharacterInput* PlayerController::Controls() {
    return input.Get(*this);
}

void PlayerController::OnRegistered() {
    // A platform the player rides carries it as a child: whatever takes the platform away (its
    // recycling, a restart, leaving the level) lets the player go first, where it stands.
    gameObject().KeepWhenHolderGoes();
}

void PlayerController::Start() {
    // Hidden until the first level's map starts the player.
    gameObject().SetActive(false);
}

void PlayerController::OnStart() {
    // A lose screen still waiting for the last attempt's death is not for this one.
    CancelInvoke("ShowLosePanel");
    isDead = false;
    isWon = false;
    vanished = false;
    gunsToResume = 0;
    coinCollected = 0;
    isSwitchControl = false;
    gameObject().SetActive(true);
    playerHasControl = true;
    if (CharacterMovement* m = Movement()) {
        if (Collider2D* body = m->BodyCollider()) body->SetEnabled(true);
    }
    if (CharacterInput* in = Controls()) in->canJump = true;
    if (CharacterMovement* m = Movement()) m->OnStart();
    if (CharacterView* v = View()) v->OnStart();
}

void PlayerController::Update() {
    if (!playerHasControl) return;
    CharacterMovement* m = Movement();
    if (isTestPcControl)
        if (CharacterInput* in = Controls()) in->ManualUpdate(isSwitchControl);
    if (m) m->ManualUpdate();
    if (CharacterView* v = View()) {
        if (m) v->FacingDirection(m->horizontalMove);
        Rigidbody2D* rb = m ? m->Body() : nullptr;
        if (m) v->AnimationFollowMove(m->IsGrounded(), rb ? rb->velocity : Vec2{});
    }
}

void PlayerController::FixedUpdate() {
    if (!playerHasControl) return;
    if (CharacterMovement* m = Movement()) m->ManualFixedUpdate();
}

void PlayerController::OnDie() {
    CharacterMovement* m = Movement();
    Collider2D* body = m ? m->BodyCollider() : nullptr;
    // Already dead in this attempt: the flag also holds for a player built without a body
    // collider, whose switched-off collider cannot tell.
    // Nor does a level already won end in the lose screen.
    if (isDead || isWon || (body && !body->enabled())) return;
    isDead = true;
    MapManager* maps = MapManager::Registered();
    diedIn = maps ? maps->currentMap : ComponentRef<MapController>{};
    diedInMap = diedIn.Get() != nullptr;
    if (UserConfig* config = UserConfig::Instance()) config->SetAmountDie(config->AmountDie() + 1);
    if (CharacterView* v = View()) v->SetAnimation(static_cast<int>(jf::eStateCharacter::Lose), -1, true, 0.0f);
    playerHasControl = false;
    if (body) body->SetEnabled(false);
    if (CapsuleCollider2D* f = foot.Get()) f->SetEnabled(false);
    if (Rigidbody2D* rb = m ? m->Body() : nullptr) {
        rb->velocity = {};
        rb->AddForce({0.0f, 1050.0f});  // a hop up, then a fall through the level
    }
    EndScreens::CloseMenus();
    Invoke("ShowLosePanel", 1.0f, [this] { ShowLosePanel(); });
    StopAllRoutines();
}

void PlayerController::ShowLosePanel() {
    // The level the player died in was left or restarted during the second's wait: the
    // screen that did it is in charge now.
    if (diedInMap) {
        MapManager* maps = MapManager::Registered();
        MapController* now = maps ? maps->currentMap.Get() : nullptr;
        if (!diedIn.Get() || now != diedIn.Get()) return;
    }
    gameObject().SetActive(false);
    EndScreens::OpenLose();
}

void PlayerController::ShowWinPanel() {
    // A dead player falling through the goal wins nothing.
    if (isDead) return;
    isWon = true;
    gameObject().SetActive(false);
    EndScreens::OpenWin();
}

void PlayerController::ActiveJump() {
    if (CharacterInput* in = Controls()) in->canJump = true;
}

void PlayerController::DisactiveJump() {
    if (CharacterInput* in = Controls()) in->canJump = false;
}

void PlayerController::AddForce(Vec2 force) {
    playerHasControl = false;
    CharacterMovement* m = Movement();
    if (Rigidbody2D* rb = m ? m->Body() : nullptr) {
        rb->velocity = {};
        rb->AddForce(force);
    }
}

void PlayerController::SwitchGravity() {
    CharacterMovement* m = Movement();
    if (!m) return;
    m->SwitchGravity();
    Rigidbody2D* rb = m->Body();
    if (CharacterView* v = View()) v->SwitchGravity(rb && rb->gravityScale > 0.0f);
}

// Intended: a second gun picked up while shooting starts a second routine beside the first.
void PlayerController::Shot() { StartRoutine(Shooting()); }

namespace {

// Counts a shooting routine among the guns firing for as long as its frame lives.
struct GunFiring {
    std::shared_ptr<int> count;
    explicit GunFiring(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    GunFiring(const GunFiring&) = delete;
    GunFiring& operator=(const GunFiring&) = delete;
    ~GunFiring() { --*count; }
};

}  // namespace

Routine PlayerController::Shooting() {
    const GunFiring counted(firing);
    while (isShot()) {
        ++amount;
        float d = 1.0f;
        if (CharacterView* v = View())
            if (SkeletonAnimation* skel = v->SkeletonCharacter())
                if (skel->skeleton() && skel->skeleton()->flipX) d = -1.0f;
        MapManager* maps = MapManager::Instance();
        GameObject* muzzle = bulletPosSpawn.Get();
        if (bullet && muzzle) {
            Vec3 p = muzzle->transform().position();
            GameObject* poolParent = maps ? maps->mapPool.Get() : nullptr;
            GameObject& shot = scene().System<ObjectPool>().Spawn(
                bullet, Vec3{p.x + 0.8f * d, p.y, p.z}, 0.0f, poolParent ? &poolParent->transform() : nullptr);
            if (auto* b = shot.GetComponent<IBullet>()) b->OnStart(d * speed, true);
        }
        co_await wait(1.0f);
    }
}

void PlayerController::Vanish() {
    if (!vanished) {
        vanished = true;
        gunsToResume = *firing;
    }
    // Hiding the object stops the shooting routines; `Reappear` starts them again.
    gameObject().SetActive(false);
}

void PlayerController::Reappear() {
    if (!vanished) return;
    vanished = false;
    const int guns = gunsToResume;
    gunsToResume = 0;
    gameObject().SetActive(true);
    if (isDead || isWon) return;
    // The gun goes on where it left off: it still holds the bullets it had not fired.
    for (int i = 0; i < guns; ++i) Shot();
}

void PlayerController::OnCollisionEnter2D(const Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    ObjectRef keep = other->Self();
    if (other->CompareTag(tags::kMushroom)) {
        if (Mushroom* mushroom = other->GetComponent<Mushroom>()) {
            if (mushroom->eFeatureMushroom == eFeatureMushroom::DisableJump) {
                DisactiveJump();
            } else {
                if (CharacterView* v = View()) v->ScaleUp(mushroom->scalePlayer);
                FootAndBody(*other);
            }
            // Consumed last (a mushroom the body contact above already took ignores this).
            if (keep) mushroom->BodyActivation();
            return;
        }
    }
    if (other->CompareTag(tags::kInvisibleCoat)) {
        if (InvisibleCoat* coat = other->GetComponent<InvisibleCoat>()) {
            if (coat->eFeatureInvisibleCoat == eFeatureInvisibleCoat::Invisible)
                if (CharacterView* v = View()) v->Invisible(false);
            FootAndBody(*other);
            // Picked up last, whether the feet landed on it or the body ran into it: a landing
            // ends the foot-and-body step before any body contact.
            if (keep) coat->BodyActivation();
            return;
        }
    }
    if (CharacterInteract* probes = Interact()) probes->HeadRaycast(other);
    if (keep) FootAndBody(*keep);
}

void PlayerController::FootAndBody(GameObject& other) {
    ObjectRef keep = other.Self();
    GameManager* gm = GameManager::Instance();
    if (CharacterInteract* probes = Interact())
        if (probes->FootRaycast(&other, gm ? gm->layerObjectInteract : LayerMask::Nothing())) return;
    if (!keep) return;
    if (auto* thing = keep->GetComponent<IBodyActivation>()) thing->BodyActivation();
}

void PlayerController::OnTriggerEnter2D(Collider2D& other) {
    ObjectRef target = other.gameObject().Self();
    CharacterMovement* m = Movement();
    Rigidbody2D* rb = m ? m->Body() : nullptr;
    CharacterInteract* probes = Interact();
    // Intended: rising or level, the head probe runs twice in a row (once while falling).
    if (probes && rb && rb->velocity.y >= 0.0f && target) probes->HeadRaycast(target.Get());
    if (probes && target) probes->HeadRaycast(target.Get());
    if (!target) return;
    if (auto* item = target->GetComponent<ItemActivation>()) item->Activation();
}

void PlayerController::OnCollisionExit2D(const Collision2D& collision) {
    GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag(tags::kBarMove) || other->CompareTag(tags::kBomb)) {
        // Stepping off the bar or bomb that carried the player as its child.
        transform().SetParent(nullptr, true);
        if (auto* bar = other->GetComponent<ICarrier>()) bar->Pause();
        return;
    }
    // A pipe that showed one of the HUD's context buttons while the player stood on it.
    if (auto* pipe = other->GetComponent<IContextButtonPipe>()) pipe->PlayerLeft();
}

void RegisterPlayerController(Registry& r) {
    r.Component<PlayerController>("PlayerController")
        .Field("canDestroyOnLoad", &PlayerController::canDestroyOnLoad)
        .Field("foot", &PlayerController::foot)
        .Field("bullet", &PlayerController::bullet)
        .Field("bulletPosSpawn", &PlayerController::bulletPosSpawn)
        .Field("speed", &PlayerController::speed)
        .Field("isTestPcControl", &PlayerController::isTestPcControl);
}

}  // namespace jf
