/*
 * Walks a mushroom through its movement component, turns it round when the face check hits, and
 * recycles it on touch. Reuse from the pool goes through a flag: OnEnable sets it, and the next
 * Update or FixedUpdate, whichever comes first, runs Start again.
 */
#include "core/mushroom.hpp"

#include "core/character_interact.hpp"
#include "core/character_movement.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/pool/object_pool.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf {

CharacterInteract* Mushroom::Interact() { return interact.Get(*this); }
CharacterMovement* Mushroom::Movement() { return movement.Get(*this); }

void Mushroom::Start() {
    started = true;
    restart = false;
    consumed = false;
    if (CharacterMovement* m = Movement()) m->horizontalMove = horizontalSpeed ? 1.0f : -1.0f;
}

void Mushroom::OnEnable() {
    // One the pool hands out again starts once the box that released it has set it up.
    consumed = false;
    // Before the first Start `started` is false, so a new mushroom is not marked for a restart.
    if (started) restart = true;
}

void Mushroom::Update() {
    if (restart) Start();
    if (CharacterMovement* m = Movement()) m->ManualUpdate();
}

void Mushroom::FixedUpdate() {
    if (restart) Start();
    CharacterMovement* m = Movement();
    if (!m) return;
    m->ManualFixedUpdate();
    if (CharacterInteract* probes = Interact(); probes && probes->FaceCheck(m->horizontalMove > 0.0f, eTypeFaceCheck::Mushroom))
        m->horizontalMove = -m->horizontalMove;
}

void Mushroom::BodyActivation() {
    // A second touch after the first would otherwise replay the sound and recycle the object
    // twice.
    if (consumed) return;
    consumed = true;
    if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->getItem, 1.0f);
    scene().System<ObjectPool>().Recycle(gameObject());
}

}  // namespace jf
