// The falling blocks: dropping on the player alone, after a delay, once the enemies are dead or
// when a troll area fires, and the column of boxes that falls and breaks on the floor.

#include "core/enemy_controller.hpp"
#include "core/player_controller.hpp"
#include "core/vfx_manager.hpp"
#include "level_objects/grounds_and_movers.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "level_objects/mover_actions.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/tween/transform_tweens.hpp"

namespace jf {

namespace {

void KillPlayer() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

// How close to the floor line a box of a falling column counts as lying on it.
constexpr float kOnFloor = 0.01f;

}  // namespace

void BoxFall::Activation() { KillPlayer(); }

// While isCheck is on, one listed enemy that is still alive holds the box up. A reference whose
// enemy is gone counts as dead, and with an empty list the box falls at the first update.
void BoxFall::Update() {
    if (!isCheck) return;
    for (const auto& enemy : gameObjects)
        if (const EnemyController* e = enemy.Get(); e && !e->isDie) return;
    // Cleared before the tween starts, so the fall begins once and not again on every frame.
    isCheck = false;
    DOLocalMoveY(transform(), targetY, 0.2f).SetEase(Ease::InSine);
}

void BoxFallTwo::Activation() {
    Invoke("fall", delay, [this] { fall(); });
}

void BoxFallTwo::fall() { DOLocalMoveY(transform(), TargetY, duration).SetEase(Ease::InSine); }

void PointObjFall::Activation() {
    GameObject* group = objFall.Get();
    if (!group) return;
    // The boxes become deadly before the group moves, so a player touched at the very start of the
    // fall is already at risk.
    for (Transform* child : group->transform().children())
        if (BoxBreak* box = child->gameObject().GetComponent<BoxBreak>()) box->canKillPlayer = true;
    // A repeated activation replaces the running fall with a new one from the current height,
    // instead of two tweens pulling on the same group.
    DOKill(group->transform());
    DOMoveY(group->transform(), targetPositionY, durationFall).SetEase(Ease::InSine);
}

void BoxMove::Troll() {
    DOKill(transform());
    DOMove(transform(), targetposition, duration).SetEase(Ease::InSine);
}

void BoxTroll::Activation() { KillPlayer(); }

void BoxTroll::Troll() {
    DOKill(transform());
    DOMoveY(transform(), targetY, duration).SetEase(Ease::InSine).OnComplete([this] {
        // Landed: a solid block from now on.
        for (BoxCollider2D* box : gameObject().GetComponents<BoxCollider2D>()) box->isTrigger = false;
        // These objects are switched off, not on, at the moment of landing.
        for (const ObjectRef& other : endActivations)
            if (GameObject* go = other.Get()) go->SetActive(false);
    });
}

// --- The falling column ----------------------------------------------------------------------

void BoxGravity::Start() {
    // Until Update releases the column, its boxes are solid and harmless.
    for (Transform* child : transform().children()) {
        GameObject& box = child->gameObject();
        if (BoxBreak* b = box.GetComponent<BoxBreak>()) b->canKillPlayer = false;
        if (Collider2D* c = box.GetComponent<Collider2D>()) c->isTrigger = false;
    }
}

// Moves through stages over many frames: waits while `target` is still there, arms the boxes and
// schedules the fall once, breaks boxes as they reach the floor line until amountBreak is met,
// then turns what is left.
void BoxGravity::Update() {
    if (target) return;
    if (!isFall) {
        isFall = true;
        for (Transform* child : transform().children()) {
            GameObject& box = child->gameObject();
            if (BoxBreak* b = box.GetComponent<BoxBreak>()) b->canKillPlayer = true;
            if (Collider2D* c = box.GetComponent<Collider2D>()) c->isTrigger = true;
        }
        Invoke("Fall", delay, [this] { Fall(); });
        return;
    }
    if (count < amountBreak) {
        GameObject* lowest = nullptr;
        for (Transform* child : transform().children()) {
            // The first child found on the line is enough. One box at most breaks per update, so
            // two that arrive together go in successive updates. With a floor line at 0, a box at
            // 0.008 counts as lying on it.
            if (child->position().y <= targetPositionY + kOnFloor) {
                lowest = &child->gameObject();
                break;
            }
        }
        if (!lowest) return;
        movers::PlaySound(&SoundAndAudioManager::blockBreak);
        if (VFXManager* vfx = VFXManager::Instance())
            vfx->SpawnVFX(vfx->prefabBoxBreak, nullptr, {transform().position().x, targetPositionY, 9.0f});
        // Detached before recycling, so the next search through the children no longer finds this
        // box.
        lowest->transform().SetParent(nullptr, true);
        movers::Recycle(*lowest);
        ++count;
        return;
    }
    if (count != amountBreak) return;
    // Steps one past amountBreak so the turn starts only once: with amountBreak 3, count goes 1,
    // 2, 3, then 4 here, and later updates leave at the test above.
    ++count;
    if (rotate != 1 && rotate != 2) return;
    DORotate(transform(), rotate == 1 ? 90.0f : -90.0f, 0.5f, RotateMode::Fast)
        .SetEase(Ease::Linear)
        .OnComplete([this] { OnEndRotate(); });
}

void BoxGravity::Fall() {
    // `duration` is the time for 0.8 units, which keeps the speed the same from any height. From y
    // 4.8 to 0.8 the drop is 4, five times 0.8, so a duration of 0.1 gives a fall of 0.5 seconds.
    const float drop = transform().position().y - targetPositionY;
    DOMoveY(transform(), targetPositionY, duration * (drop / 0.8f)).SetEase(Ease::Linear);
}

// After the turn, only boxes lying on the floor line become solid; those higher up keep the
// trigger state that Update gave them.
void BoxGravity::OnEndRotate() {
    for (Transform* child : transform().children()) {
        if (child->position().y > targetPositionY + kOnFloor) continue;
        if (BoxCollider2D* box = child->gameObject().GetComponent<BoxCollider2D>()) box->isTrigger = false;
    }
}

}  // namespace jf
