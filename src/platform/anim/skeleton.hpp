#pragma once
// A skeleton: one posable instance of skeleton data (bone poses, slot attachments and colours).

#include <string_view>
#include <vector>

#include "platform/anim/skeleton_data.hpp"

namespace jf {

/// A bone's current pose (relative to its parent) and its transform in skeleton space.
struct Bone {
    float x = 0.0f;         ///< position in the parent's space
    float y = 0.0f;         ///< position in the parent's space
    float rotation = 0.0f;  ///< degrees
    float scaleX = 1.0f;    ///< scale along the bone's x axis
    float scaleY = 1.0f;    ///< scale along the bone's y axis
    /// Bone space to skeleton space (flip included), valid after `UpdateWorldTransform`.
    Affine2D world;
};

/// A slot's current attachment and colour.
struct Slot {
    int attachment = -1;   ///< attachment name id, -1 for none
    Color color;           ///< tint of the picture
};

/// One picture to draw: an attachment in its slot's place in the draw order.
struct SkeletonQuad {
    /// The atlas sprite name.
    std::string_view sprite;
    /// Index of the sprite in the data's `sprites()` (a renderer can cache per data).
    int spriteIndex = 0;
    /// Maps the unit square centred on the origin (-0.5 to 0.5) to the picture in the world.
    Affine2D world;
    /// The slot's colour times the skeleton's.
    Color color;
    /// The slot index.
    int slot = 0;
};

/// A posable instance of skeleton data. The animation state poses the bones and slots; then
/// `UpdateWorldTransform` derives each bone's transform, and `CollectQuads` lists what to draw.
class Skeleton final {
public:
    /// A skeleton in the setup pose with the default skin; `data` must not be null.
    explicit Skeleton(SkeletonDataRef data);

    /// The data this skeleton poses.
    const SkeletonData& data() const { return *shared; }
    /// The shared data reference.
    const SkeletonDataRef& dataRef() const { return shared; }

    /// Bone poses, in the data's bone order.
    std::vector<Bone>& bones() { return bonePoses; }
    const std::vector<Bone>& bones() const { return bonePoses; }
    /// Slot states, in draw order.
    std::vector<Slot>& slots() { return slotStates; }
    const std::vector<Slot>& slots() const { return slotStates; }
    /// The bone named `name`, or nullptr.
    Bone* FindBone(std::string_view name);
    /// The slot named `name`, or nullptr.
    Slot* FindSlot(std::string_view name);

    /// Switches to the skin named `name` ("" or "default": the default skin alone). Slots keep
    /// their attachment names and show the new skin's pictures of those names. Returns false
    /// (and keeps the skin) when the data has no such skin.
    bool SetSkin(std::string_view name);
    /// The name of the skin in use.
    const std::string& skinName() const { return activeSkin->name; }
    /// Shows the attachment named `attachment` in slot `slot` ("" hides it). Returns false when
    /// the slot or the attachment does not exist. A playing animation poses slots again each frame.
    bool SetAttachment(std::string_view slot, std::string_view attachment);
    /// The attachment that slot `slot` shows (from the skin in use, else the default skin), or nullptr.
    const AttachmentData* AttachmentOf(int slot) const;

    /// Puts bones and slots back to the setup pose.
    void SetToSetupPose();
    /// Puts the bones back to the setup pose.
    void SetBonesToSetupPose();
    /// Puts the slots back to their setup attachments and colours.
    void SetSlotsToSetupPose();
    /// Derives every bone's skeleton-space transform from the poses (call after posing).
    void UpdateWorldTransform();

    /// Appends what to draw, back to front: each slot that shows an attachment and is not fully
    /// transparent, placed by `toWorld` (the owning object's local-to-world matrix).
    void CollectQuads(const Affine2D& toWorld, std::vector<SkeletonQuad>& out) const;

    /// Mirrors the whole figure left to right about its origin.
    bool flipX = false;
    /// A tint multiplied into every slot's colour.
    Color color;

private:
    SkeletonDataRef shared;
    const SkinData* activeSkin;
    std::vector<Bone> bonePoses;
    std::vector<Slot> slotStates;
};

}  // namespace jf
