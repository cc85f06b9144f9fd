/*
 * Ties a skeleton and its animation state to the frame cycle of a scene object. `SetSkeletonData`
 * builds the two together, and `Awake` calls it with data set directly or found by name. Each
 * frame `Update` moves time, `LateUpdate` writes the pose, and `Draw` turns that pose into quads,
 * with sprites cached by the data's sprite index.
 */
#include "platform/anim/skeleton_animation.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/engine/scene.hpp"
#include "platform/log/log.hpp"
#include "platform/render/sprite_atlas.hpp"

namespace jf {

const std::string& SkeletonAnimation::AnimationName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string none;
    if (animation)
        if (const TrackEntry* e = animation->GetCurrent(0)) return e->name();
    return none;
}

void SkeletonAnimation::SetAnimationName(std::string_view name) {
    if (!animation) {
        initialAnimation = std::string(name);
        return;
    }
    if (name.empty()) {
        animation->ClearTrack(0);
        return;
    }
    // Lets a caller set the same name every frame without restarting the animation. The queue is
    // left alone too.
    if (const TrackEntry* e = animation->GetCurrent(0); e && e->name() == name) return;
    animation->SetAnimation(0, name, loop);
}

void SkeletonAnimation::SetSkeletonData(SkeletonDataRef data) {
    skeletonData = std::move(data);
    // Both caches are indexed by the old data's sprite numbers; kept, they would show its pictures
    // for the new data.
    spriteCache.clear();
    spriteLooked.clear();
    pose.reset();
    animation.reset();
    if (!skeletonData) return;
    pose = std::make_unique<Skeleton>(skeletonData);
    animation = std::make_unique<AnimationState>(skeletonData);
    if (!initialSkin.empty() && !pose->SetSkin(initialSkin))
        Log::Error(gameObject().name + ": SkeletonAnimation.initialSkin: skeleton \"" + skeletonData->name() +
                   "\" has no skin \"" + initialSkin + "\"");
    if (!initialAnimation.empty()) animation->SetAnimation(0, initialAnimation, loop);
    // Derives the transforms at once, so the figure can be drawn before its first `LateUpdate`.
    RefreshPose();
}

void SkeletonAnimation::Awake() {
    // A skeleton built earlier through `SetSkeletonData` is kept, with whatever has been set on it
    // since.
    if (pose) return;
    SkeletonDataRef data = skeletonData;
    if (!data && !skeletonDataName.empty()) {
        if (SkeletonLibrary* library = scene().Service<SkeletonLibrary>()) {
            data = library->Find(skeletonDataName);
            if (!data)
                Log::Error(gameObject().name + ": SkeletonAnimation.skeletonDataName \"" + skeletonDataName +
                           "\": the skeleton data could not be read; the figure stays empty");
        } else {
            Log::Error(gameObject().name + ": SkeletonAnimation.skeletonDataName \"" + skeletonDataName +
                       "\": the scene has no skeleton library");
        }
    }
    if (data) SetSkeletonData(std::move(data));
}

void SkeletonAnimation::OnEnable() { scene().System<RenderSystem>().Add(*this); }

void SkeletonAnimation::OnDisable() {
    if (RenderSystem* render = scene().FindSystem<RenderSystem>()) render->Remove(*this);
}

void SkeletonAnimation::Draw(WorldDrawContext& context) {
    if (!pose) return;
    Sprites* sprites = scene().Service<Sprites>();
    if (!sprites) return;
    quads.clear();
    CollectQuads(quads);
    for (const SkeletonQuad& q : quads) {
        auto index = static_cast<std::size_t>(q.spriteIndex);
        if (index >= spriteCache.size()) {
            spriteCache.resize(index + 1);
            spriteLooked.resize(index + 1, false);
        }
        // A separate flag is needed because a null sprite is also what a failed lookup leaves;
        // testing the pointer alone would search again every frame.
        if (!spriteLooked[index]) {
            // A missing picture is reported once by the registry and then drawn as nothing.
            spriteLooked[index] = true;
            std::string error;
            spriteCache[index] = sprites->Find(q.sprite, &error);
            if (!spriteCache[index]) Log::Error(gameObject().name + ": SkeletonAnimation: " + error);
        }
        const Sprite* sprite = spriteCache[index].get();
        if (!sprite || !sprite->texture) continue;
        context.DrawSpriteOnto(*sprite, q.world, Rect{-0.5f, -0.5f, 1.0f, 1.0f}, q.color);
    }
}

void SkeletonAnimation::Update() {
    // The state multiplies by its own `timeScale` as well, so 2 here and 0.5 there play at normal
    // speed.
    if (animation) animation->Update(scene().time().deltaTime * timeScale);
}

void SkeletonAnimation::LateUpdate() { RefreshPose(); }

void SkeletonAnimation::RefreshPose() {
    if (!pose || !animation) return;
    // The result is ignored on purpose: when nothing plays, a pose set by hand stays, and its
    // world transforms still have to be derived.
    animation->Apply(*pose);
    pose->UpdateWorldTransform();
}

void SkeletonAnimation::CollectQuads(std::vector<SkeletonQuad>& out) const {
    if (pose) pose->CollectQuads(transform().LocalToWorld(), out);
}

}  // namespace jf
