#include "level_objects/hazards_projectiles_spawners.hpp"

#include "core/enemy_controller.hpp"
#include "core/game_names.hpp"
#include "core/game_registry.hpp"
#include "core/player_controller.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/transform.hpp"
#include "platform/events/event_bus.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/pool/object_pool.hpp"

namespace jf {

namespace {

void PlaySound(AudioClipRef SoundAndAudioManager::*clip) {
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->*clip, 1.0f);
}

// The enemy a collider belongs to: on the collider's own object or on the body it is part of.
EnemyController* EnemyOf(Collider2D& collider) {
    if (auto* enemy = collider.gameObject().GetComponent<EnemyController>()) return enemy;
    Rigidbody2D* body = collider.attachedRigidbody();
    return body ? body->gameObject().GetComponent<EnemyController>() : nullptr;
}

}  // namespace

void AreaDie::Activation() {
    if (PlayerController* player = PlayerController::Instance()) player->OnDie();
}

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

void Bullet::RecycleObj() {
    CancelInvoke("RecycleObj");
    scene().System<ObjectPool>().Recycle(gameObject());
}

void Bullet::OnTriggerEnter2D(Collider2D& other) {
    GameObject& go = other.gameObject();
    if (go.CompareTag(tags::kPlayer)) {
        if (isPlayer) return;
        if (PlayerController* player = PlayerController::Instance()) player->OnDie();
        RecycleObj();
    } else if (go.CompareTag(tags::kEnemy)) {
        if (!isPlayer) return;
        if (EnemyController* enemy = EnemyOf(other)) {
            enemy->Hp -= 1;
            scene().System<EventBus>().Emit("Update_Hp_Boss",
                                            static_cast<float>(enemy->Hp) / static_cast<float>(enemy->maxHp));
            if (enemy->Hp != 0) {
                PlaySound(&SoundAndAudioManager::enemyGetHit);
            } else {
                const bool boss = enemy->gameObject().GetComponent<BossController>() != nullptr;
                PlaySound(boss ? &SoundAndAudioManager::bossDie : &SoundAndAudioManager::enemyGetHit);
                enemy->OnDie();
            }
        }
        RecycleObj();
    } else if (go.CompareTag(tags::kBird)) {
        // Birds fly in another family of hazards; until they are here a shot one only stops
        // the bullet.
        if (isPlayer) RecycleObj();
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

void RegisterHazardsProjectilesSpawners(Registry& r) {
    r.Component<AreaDie>("AreaDie");
    r.Component<Bullet>("Bullet").Field("rigid2D", &Bullet::rigid2D);
    r.Component<Gun>("Gun").Field("numBullet", &Gun::numBullet);
}

}  // namespace jf
