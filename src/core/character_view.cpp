/*
 * Shows what a character is doing: which skin graphic is active, which skeletal animation plays,
 * and how the transforms are turned, scaled and flipped. AnimationFollowMove chooses a state from
 * ground contact and velocity and hands it to SetAnimation, which looks up the table row and
 * drives the skeleton in use. The member eStateCharacter remembers the state last asked for, so a
 * request can be repeated every frame without restarting its animation. OnStart selects the skin
 * before it asks for the idle animation and the facing, because both act on the skeleton of that
 * skin.
 */
#include "core/character_view.hpp"

#include <cmath>

#include "core/game_registry.hpp"
#include "core/user_config.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "core/sound_and_audio_manager.hpp"

namespace jf {

int CharacterView::SkinIndex() const {
    if (!isPlayer) return 0;
    UserConfig* config = UserConfig::Instance();
    const int skin = config ? config->SkinUsing() : 0;
    // A damaged store may name a character the game does not have: the first one plays, rather
    // than no picture at all.
    return skin >= 0 && skin < static_cast<int>(graphics.size()) ? skin : 0;
}

// Only a found skeleton is cached; after a miss the next call searches again.
SkeletonAnimation* CharacterView::SkeletonCharacter() {
    if (!skeleton) {
        GameObject* graphic = currentGraphic.Get();
        int index = SkinIndex();
        // SkinIndex is limited by the size of graphics, not by the children of currentGraphic, so
        // the child count needs its own test.
        if (graphic && index >= 0 && index < graphic->transform().childCount())
            skeleton = graphic->transform().GetChild(index).gameObject().GetComponentInChildren<SkeletonAnimation>(true);
    }
    return skeleton;
}

const DataAnimation* CharacterView::Row(int index) const {
    if (index < 0 || index >= static_cast<int>(dataAnimations.size())) return nullptr;
    return &dataAnimations[static_cast<std::size_t>(index)];
}

void CharacterView::OnStart() {
    transform().SetLocalRotation(0.0f);
    transform().SetLocalScale({1, 1, 1});
    if (GameObject* graphic = currentGraphic.Get()) graphic->transform().SetLocalScale({1, 1, 1});
    Invisible(true);
    SetSkin(SkinIndex());
    SwitchGravity(true);
    SetAnimation(static_cast<int>(jf::eStateCharacter::Idle), -1, true, 0.0f);
    FacingDirection(1.0f);
}

// The skeleton is looked up through SkinIndex, not through id, so for the player the config must
// already name this skin.
void CharacterView::SetSkin(int id) {
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        GameObject* g = graphics[i].Get();
        if (static_cast<int>(i) == id) {
            skeleton = nullptr;  // look the skeleton of the skin in use up again
            if (g) g->SetActive(true);
            SkeletonAnimation* skel = SkeletonCharacter();
            // The length of the gag feeds the timer in AnimationFollowMove; a skin without "idle
            // 1" leaves the former value.
            if (skel && skel->state())
                if (const Animation* idle1 = skel->state()->data().FindAnimation("idle 1")) duration = idle1->duration;
        } else if (g) {
            g->SetActive(false);
        }
    }
}

void CharacterView::SetAnimation(int currentAnimation, int nextAnimation, bool loop, float delay) {
    const DataAnimation* row = Row(currentAnimation);
    if (!row) return;
    if (row->eStateCharacter == eStateCharacter) return;  // already playing: not restarted
    // Placed after the repeat test, so the sound is heard once on entering the jump and not on
    // every frame in the air.
    if (currentAnimation == static_cast<int>(jf::eStateCharacter::Jump))
        if (SoundAndAudioManager* sound = SoundAndAudioManager::Instance()) sound->PlayAudioEffect(sound->jump, 1.0f);
    SkeletonAnimation* skel = SkeletonCharacter();
    AnimationState* state = skel ? skel->state() : nullptr;
    if (nextAnimation == -1) {
        eStateCharacter = row->eStateCharacter;
        if (state) state->SetAnimation(0, row->nameAnimation, loop);
        return;
    }
    const DataAnimation* next = Row(nextAnimation);
    if (state) state->SetAnimation(0, row->nameAnimation, false);
    if (next) {
        if (state) state->AddAnimation(0, next->nameAnimation, loop, delay);
        // The follow-up state is recorded at once, while the first animation still plays. After
        // Idle1 then Idle, the Idle requests of the next frames therefore return early and do not
        // cut the gag short.
        eStateCharacter = next->eStateCharacter;
    }
}

void CharacterView::SwitchGravity(bool isHaveGravitation) {
    GameObject* graphic = currentGraphic.Get();
    if (isHaveGravitation) {
        transform().SetLocalRotation(0.0f);
        if (graphic) graphic->transform().SetLocalScale({1, 1, 1});
    } else {
        // Upside down without mirroring left to right.
        transform().SetLocalRotation(180.0f);
        // For a graphic under this transform the mirrored x cancels the sideways part of the half
        // turn: point (1, 2) becomes (-1, 2), then (1, -2).
        if (graphic) graphic->transform().SetLocalScale({-1, 1, 1});
    }
}

void CharacterView::ScaleUp(float scale) { transform().SetLocalScale({scale, scale, 1}); }

void CharacterView::FacingDirection(float horizontalMove) {
    // Within 0.01 of zero the last facing is kept, so a character that stops does not turn round.
    if (horizontalMove > 0.01f || horizontalMove < -0.01f) facingRight = horizontalMove > 0.01f;
    if (SkeletonAnimation* skel = SkeletonCharacter())
        if (Skeleton* s = skel->skeleton()) s->flipX = !facingRight;
}

// True shows and false hides. Only the first child is switched, so this object and its own
// components stay active.
void CharacterView::Invisible(bool isShow) {
    if (transform().childCount() > 0) transform().GetChild(0).gameObject().SetActive(isShow);
}

void CharacterView::AnimationFollowMove(bool isGrounded, Vec2 velocity) {
    using S = jf::eStateCharacter;
    if (isGrounded && std::fabs(velocity.x) > 1.0f) {
        isRunIdle1 = false;
        SetAnimation(static_cast<int>(S::Run), -1, true, 0.0f);
    } else if (isGrounded && isRunIdle1) {
        // With a gag of 2 s the timer restarts at -2 and passes 5 about 7 s later, which is 5 s
        // after the gag has ended.
        timeRunIdle1 += scene().time().deltaTime;
        if (timeRunIdle1 > kIdle1After) {
            // Counting from minus the gag's length: the next gag comes 5 s after this one ends.
            timeRunIdle1 = -duration;
            SetAnimation(static_cast<int>(S::Idle1), static_cast<int>(S::Idle), true, 0.0f);
            return;
        }
        SetAnimation(static_cast<int>(S::Idle), -1, true, 0.0f);
    } else if (isGrounded) {
        // First standing frame after a run or a fall: the count starts from zero here and grows
        // from the next frame on.
        isRunIdle1 = true;
        timeRunIdle1 = 0.0f;
        SetAnimation(static_cast<int>(S::Idle), -1, true, 0.0f);
    } else {
        if (velocity.y > -0.1f) SetAnimation(static_cast<int>(S::Jump), -1, false, 0.0f);
        else SetAnimation(static_cast<int>(S::Fall), -1, false, 0.0f);
        isRunIdle1 = false;
    }
}

void RegisterCharacterView(Registry& r) {
    r.Enum("eStateCharacter", eStateCharacterNames);
    r.Struct<DataAnimation>("DataAnimation")
        .Field("eStateCharacter", &DataAnimation::eStateCharacter)
        .Field("nameAnimation", &DataAnimation::nameAnimation);
    // Only the designer-set fields are registered; the run-time state starts from the defaults in
    // the class.
    r.Component<CharacterView>("CharacterView")
        .Field("currentGraphic", &CharacterView::currentGraphic)
        .Field("graphics", &CharacterView::graphics)
        .Field("dataAnimations", &CharacterView::dataAnimations)
        .Field("isPlayer", &CharacterView::isPlayer);
}

}  // namespace jf
