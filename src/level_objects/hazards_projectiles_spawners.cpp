#include "level_objects/hazards_projectiles_spawners.hpp"

#include <cmath>

#include "core/character_movement.hpp"
#include "core/enemy_controller.hpp"
#include "core/game_names.hpp"
#include "core/hud_link.hpp"
#include "core/map_manager.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "level_objects/hazards_shared.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/pool/object_pool.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/tween/transform_tweens.hpp"

namespace jf {

namespace {

// The enemy a collider belongs to: on the collider's own object or on the body it is part of.
EnemyController* EnemyOf(Collider2D& collider) {
    if (auto* enemy = collider.gameObject().GetComponent<EnemyController>()) return enemy;
    Rigidbody2D* body = collider.attachedRigidbody();
    return body ? body->gameObject().GetComponent<EnemyController>() : nullptr;
}

}  // namespace

namespace hazards {

void PlaySound(AudioClipRef SoundAndAudioManager::*clip) {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

void KillPlayer() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

Transform* MapPool() {
    MapManager* maps = MapManager::Instance();
    GameObject* pool = maps ? maps->mapPool.Get() : nullptr;
    return pool ? &pool->transform() : nullptr;
}

void HitBoss(Scene& scene, EnemyController& enemy) {
    enemy.Hp -= 1;
    // Past 0 the boss is dead already: the bar stays empty and keeps its markers.
    if (enemy.Hp < 0) {
        PlaySound(&SoundAndAudioManager::enemyGetHit);
        return;
    }
    scene.System<EventBus>().Emit("Update_Hp_Boss", static_cast<float>(enemy.Hp) / static_cast<float>(enemy.maxHp));
    if (enemy.Hp != 0) {
        PlaySound(&SoundAndAudioManager::enemyGetHit);
        return;
    }
    PlaySound(&SoundAndAudioManager::bossDie);
    enemy.OnDie();
}

}  // namespace hazards

using hazards::KillPlayer;
using hazards::PlaySound;

// --- Bullets and the gun ---------------------------------------------------------------------

void Bullet::OnStart(float speed, bool player) {
    isPlayer = player;
    if (Rigidbody2D* body = rigid2D.Get()) body->velocity = {speed, 0.0f};
    // Turned to face the way it flies, also back to the right: the pool hands a bullet out again
    // as its last shot left it.
    if (transform().childCount() > 0) transform().GetChild(0).SetLocalScale({speed < 0.0f ? -1.0f : 1.0f, 1.0f, 1.0f});
    if (!isPlayer) return;
    Invoke("RecycleObj", kPlayerBulletLife, [this] { RecycleObj(); });
    PlaySound(&SoundAndAudioManager::gunShot);
}

void Bullet::RecycleObj() { scene().System<ObjectPool>().Recycle(gameObject()); }

void Bullet::OnDisable() {
    // A hit that recycles the bullet first cancels its timed recycle, which would otherwise
    // take the next shot that reuses it; and a bullet handed out again without `OnStart` is a
    // level's bullet, facing right.
    CancelInvoke();
    isPlayer = false;
    if (transform().childCount() > 0) transform().GetChild(0).SetLocalScale({1.0f, 1.0f, 1.0f});
}

void Bullet::OnTriggerEnter2D(Collider2D& other) {
    if (!isActiveAndEnabled()) return;
    GameObject& go = other.gameObject();
    if (go.CompareTag(tags::kPlayer)) {
        if (isPlayer) return;
        KillPlayer();
        RecycleObj();
    } else if (go.CompareTag(tags::kEnemy)) {
        if (!isPlayer) return;
        if (EnemyController* enemy = EnemyOf(other)) {
            if (enemy->gameObject().GetComponent<BossController>()) {
                hazards::HitBoss(scene(), *enemy);
            } else {
                // Only the boss has a bar to tell.
                enemy->Hp -= 1;
                PlaySound(&SoundAndAudioManager::enemyGetHit);
                if (enemy->Hp == 0) enemy->OnDie();
            }
        }
        RecycleObj();
    } else if (go.CompareTag(tags::kBird)) {
        if (!isPlayer) return;
        Bird* bird = go.GetComponent<Bird>();
        if (!bird) {
            if (Rigidbody2D* body = other.attachedRigidbody()) bird = body->gameObject().GetComponent<Bird>();
        }
        if (bird) bird->OnDie();
        RecycleObj();
    } else if (go.CompareTag(tags::kGround)) {
        RecycleObj();
    }
}

void Gun::Activation() {
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    player->numBullet = numBullet;
    player->amount = 0;
    PlaySound(&SoundAndAudioManager::getItem);
    player->Shot();
    scene().System<ObjectPool>().Recycle(gameObject());
}

// --- Rockets ---------------------------------------------------------------------------------

void AreaSpawnBullet::Activation() {
    if (isActivation) return;
    isActivation = true;
    Transform* pool = hazards::MapPool();
    ObjectPool& objects = scene().System<ObjectPool>();
    for (int i = 0; i < amountBullet && bullet; ++i) {
        const float down = static_cast<float>(i);
        GameObject& go = objects.Spawn(bullet, {posSpawn.x, posSpawn.y - down, 0.0f}, 0.0f, pool);
        go.transform().SetLocalScale({scale, scale, 0.0f});
        if (Rocket* rocket = go.GetComponent<Rocket>()) {
            rocket->duration = duration;
            rocket->OnStart({posTarget.x, posTarget.y - down, 0.0f});
        }
    }
    PlaySound(&SoundAndAudioManager::rocketAppear);
    objects.Recycle(gameObject());
}

void Rocket::OnStart(Vec3 target) {
    if (SkeletonAnimation* s = skeleton.Get())
        if (Skeleton* pose = s->skeleton()) pose->flipX = target.x >= transform().localPosition().x;
    DOKill(transform());
    DOLocalMove(transform(), target, duration).SetEase(Ease::InSine).OnComplete([this] { Recycle(); });
}

void Rocket::Activation() {
    KillPlayer();
    Recycle();
}

void Rocket::Recycle() {
    DOKill(transform());
    scene().System<ObjectPool>().Recycle(gameObject());
}

void Rocket::OnDisable() {
    // However it went (its target, the player, the level's end), its flight goes with it, so
    // the flight cannot recycle the rocket again once the pool has handed it out anew.
    DOKill(transform());
}

// --- Enemy spawner ---------------------------------------------------------------------------

void PointSpawnEnemy::Activation() {
    if (isActivation) return;
    isActivation = true;
    if (GameObject* hint = tutorial.Get()) hint->SetActive(true);
    StartRoutine(SpawnEnemies());
}

Routine PointSpawnEnemy::SpawnEnemies() {
    for (int i = 0; i < amountSpawn; ++i) {
        if (enemyPrefab) {
            GameObject& go = scene().System<ObjectPool>().Spawn(enemyPrefab, &transform());
            go.transform().SetPosition(transform().position());
            if (auto* enemy = go.GetComponent<EnemyController>()) {
                if (isJump) enemy->verticalSpeed = true;
                if (isJump2)
                    if (auto* m = go.GetComponent<CharacterMovement>()) m->Jump(0.2f, false, eDirection::Up, true);
                enemy->horizontalSpeed = horizontalMove;
            }
        }
        co_await wait(duration);
    }
}

// --- The boss bar's break block ---------------------------------------------------------------

namespace {

// The world body of the break block: hands the player's bumps to the block on the HUD.
class BreakHpBody final : public Component {
public:
    Ref<BreakHp> owner;

    void OnCollisionEnter2D(const Collision2D& collision) override {
        BreakHp* block = owner.Get();
        if (block && collision.gameObject && collision.gameObject->CompareTag(tags::kPlayer)) block->Hit();
    }
};

}  // namespace

BoxCollider2D& BreakHp::BlockCollider() {
    if (GameObject* go = block.Get()) return *go->GetComponent<BoxCollider2D>();
    GameObject& go = scene().CreateObject("BreakHpBlock");
    auto& body = go.AddComponent<Rigidbody2D>();
    body.bodyType = RigidbodyType2D::Kinematic;
    body.gravityScale = 0.0f;
    auto& box = go.AddComponent<BoxCollider2D>();
    // A trigger until a break-block boss makes it solid.
    box.isTrigger = true;
    go.AddComponent<BreakHpBody>().owner = SelfRef(this);
    block = go.Self();
    go.SetActive(isActiveAndEnabled());
    Follow();
    return box;
}

void BreakHp::OnEnable() {
    if (GameObject* go = block.Get()) go->SetActive(true);
    Follow();
}

void BreakHp::OnDisable() {
    // The bar is hidden: nothing stands in the world where it showed.
    if (GameObject* go = block.Get()) go->SetActive(false);
}

void BreakHp::LateUpdate() { Follow(); }

void BreakHp::OnDestroy() {
    if (GameObject* go = block.Get()) scene().Destroy(*go);
}

void BreakHp::Hit() {
    if (!isBreak) return;
    PlaySound(&SoundAndAudioManager::stoneBreak);
    HudLink* hud = HudLink::Find();
    EnemyController* enemy = hud ? hud->FollowedEnemy() : nullptr;
    if (enemy) hazards::HitBoss(scene(), *enemy);
}

void BreakHp::Follow() {
    GameObject* go = block.Get();
    Camera* camera = Camera::Main(scene());
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (!go || !camera || !rect) return;
    // The bar's rectangle as the screen lays it out now.
    scene().System<UiSystem>().Layout();
    Vec3 corners[4];
    rect->GetWorldCorners(corners);
    const Vec3 low = camera->ScreenToWorldPoint({corners[0].x, corners[0].y, 0.0f});
    const Vec3 high = camera->ScreenToWorldPoint({corners[2].x, corners[2].y, 0.0f});
    go->transform().SetPosition({(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, 0.0f});
    if (auto* box = go->GetComponent<BoxCollider2D>()) box->size = {std::abs(high.x - low.x), std::abs(high.y - low.y)};
}

}  // namespace jf
