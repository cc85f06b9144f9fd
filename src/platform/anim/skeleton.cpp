/*
 * Holds one figure's changeable pose over shared skeleton data. Bone poses and slot states run
 * parallel to the data's bones and slots, so one index serves both. Posing changes local values
 * only; `UpdateWorldTransform` must follow to derive the matrices that `CollectQuads` reads, or
 * the pictures are placed by the previous pose.
 */
#include "platform/anim/skeleton.hpp"

namespace jf {

// `shared` is declared before `activeSkin`, so it is already set when the skin pointer is taken
// from it; swapping the two members would break this.
Skeleton::Skeleton(SkeletonDataRef data) : shared(std::move(data)), activeSkin(&shared->defaultSkin()) {
    bonePoses.resize(shared->bones().size());
    slotStates.resize(shared->slots().size());
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    const int i = shared->FindBone(name);
    return i < 0 ? nullptr : &bonePoses[static_cast<std::size_t>(i)];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    const int i = shared->FindSlot(name);
    return i < 0 ? nullptr : &slotStates[static_cast<std::size_t>(i)];
}

bool Skeleton::SetSkin(std::string_view name) {
    const SkinData* skin = shared->FindSkin(name.empty() ? std::string_view("default") : name);
    if (!skin) return false;
    activeSkin = skin;
    return true;
}

bool Skeleton::SetAttachment(std::string_view slot, std::string_view attachment) {
    const int s = shared->FindSlot(slot);
    if (s < 0) return false;
    if (attachment.empty()) {
        slotStates[static_cast<std::size_t>(s)].attachment = -1;
        return true;
    }
    const int id = shared->FindAttachmentName(attachment);
    if (id < 0) return false;
    bool exists = false;
    // A picture in some skin is enough, even if the one in use lacks it. The call then succeeds,
    // though the slot may show nothing until the skin changes.
    for (const SkinData& skin : shared->skins()) exists = exists || skin.Find(s, id);
    if (!exists) return false;
    slotStates[static_cast<std::size_t>(s)].attachment = id;
    return true;
}

// `slot` must be a valid index, as it is not checked here. The slot stores a name id rather than a
// picture, which is why a skin change takes effect without touching the slots.
const AttachmentData* Skeleton::AttachmentOf(int slot) const {
    const int id = slotStates[static_cast<std::size_t>(slot)].attachment;
    if (id < 0) return nullptr;
    if (const AttachmentData* a = activeSkin->Find(slot, id)) return a;
    const SkinData& defaults = shared->defaultSkin();
    return activeSkin == &defaults ? nullptr : defaults.Find(slot, id);
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    const std::vector<BoneData>& setup = shared->bones();
    for (std::size_t i = 0; i < setup.size(); ++i) {
        Bone& b = bonePoses[i];
        b.x = setup[i].x;
        b.y = setup[i].y;
        b.rotation = setup[i].rotation;
        b.scaleX = setup[i].scaleX;
        b.scaleY = setup[i].scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    const std::vector<SlotData>& setup = shared->slots();
    for (std::size_t i = 0; i < setup.size(); ++i) {
        slotStates[i].attachment = setup[i].attachment;
        slotStates[i].color = setup[i].color;
    }
}

void Skeleton::UpdateWorldTransform() {
    const Affine2D root{flipX ? -1.0f : 1.0f, 0, 0, 1, 0, 0, 0};
    const std::vector<BoneData>& setup = shared->bones();
    // One forward pass is enough because the reader accepts only parents listed before their
    // children, so a parent's matrix is already up to date. The flip enters at parentless bones
    // and reaches the others through them.
    for (std::size_t i = 0; i < bonePoses.size(); ++i) {
        Bone& b = bonePoses[i];
        const Affine2D local = Affine2D::TRS({b.x, b.y, 0}, b.rotation, {b.scaleX, b.scaleY, 1});
        const int parent = setup[i].parent;
        b.world = (parent < 0 ? root : bonePoses[static_cast<std::size_t>(parent)].world) * local;
    }
}

void Skeleton::CollectQuads(const Affine2D& toWorld, std::vector<SkeletonQuad>& out) const {
    const std::vector<SlotData>& setup = shared->slots();
    for (std::size_t i = 0; i < slotStates.size(); ++i) {
        const AttachmentData* a = AttachmentOf(static_cast<int>(i));
        if (!a) continue;
        const Color& sc = slotStates[i].color;
        const Color c{sc.r * color.r, sc.g * color.g, sc.b * color.b, sc.a * color.a};
        if (c.a <= 0.0f) continue;
        const Bone& bone = bonePoses[static_cast<std::size_t>(setup[i].bone)];
        // Read right to left: unit square to bone, bone to skeleton, skeleton to world.
        out.push_back(SkeletonQuad{a->sprite, a->spriteIndex, toWorld * bone.world * a->local, c, static_cast<int>(i)});
    }
}

}  // namespace jf
