#pragma once
// Skeleton data: the bones, slots, skins and animations of one animated figure, read once from
// a JSON file and shared by every skeleton posed from it.
//
// The file (content/skeletons/<name>.json) is one object; every number is optional unless said:
//
//   {
//     "bones": [                         parents before children; the first bone is the root
//       { "name": "root" },
//       { "name": "body", "parent": "root", "x": 0, "y": 0.4, "rotation": 0,
//         "scaleX": 1, "scaleY": 1, "length": 0.3 }
//     ],
//     "slots": [                         in draw order, back to front
//       { "name": "body", "bone": "body", "attachment": "body", "color": "ffffffff" }
//     ],
//     "skins": {                         "default" is the fallback of every other skin
//       "default": {
//         "body": {                      slot name -> attachment name -> attachment
//           "body": { "sprite": "characters/gorvin/body", "x": 0, "y": 0.1, "rotation": 0,
//                     "scaleX": 1, "scaleY": 1, "width": 0.6, "height": 0.7 }
//         }
//       },
//       "winter": { ... }
//     },
//     "animations": {
//       "run": {
//         "duration": 0.6,               optional; at least the last key's time
//         "bones": {
//           "body": {
//             "rotate":    [ { "time": 0, "angle": -5, "curve": "linear" }, ... ],
//             "translate": [ { "time": 0, "x": 0, "y": 0.05, "curve": "stepped" }, ... ],
//             "scale":     [ { "time": 0, "x": 1, "y": 1, "curve": [0.25, 0, 0.75, 1] }, ... ]
//           }
//         },
//         "slots": {
//           "eyes": {
//             "attachment": [ { "time": 0, "name": "eyes_open" }, { "time": 0.5, "name": null } ],
//             "color":      [ { "time": 0, "color": "ffffffff" }, { "time": 0.3, "color": "ff000080" } ]
//           }
//         }
//       }
//     }
//   }
//
// Units: world units and degrees (counter-clockwise), y up. An attachment's x, y is the centre of
// its picture in its bone's space, width and height its size. Colours are "rrggbb" or
// "rrggbbaa" (a leading '#' is allowed). Key values are relative to the setup pose: rotate keys
// add degrees to the bone's rotation (interpolated as written, so 0 to 360 is a full turn),
// translate keys add to its position, scale keys multiply its scale; attachment keys (null:
// nothing shown) and colour keys replace the slot's. A key's curve shapes the way to the next
// key: "linear" (the default), "stepped" (hold until the next key) or a cubic Bézier
// [x1, y1, x2, y2] from (0, 0) to (1, 1) with 0 <= x1, x2 <= 1.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/math.hpp"
#include "platform/engine/transform.hpp"

namespace jf {

class Skeleton;

/// A damaged skeleton file; the message names the file, the object and the field.
class SkeletonDataError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A bone's setup pose, relative to its parent.
struct BoneData {
    std::string name;       ///< unique among the bones
    int parent = -1;        ///< index of the parent bone, -1 for a root
    float x = 0.0f;         ///< position in the parent's space
    float y = 0.0f;         ///< position in the parent's space
    float rotation = 0.0f;  ///< degrees
    float scaleX = 1.0f;    ///< scale along the bone's own x axis
    float scaleY = 1.0f;    ///< scale along the bone's own y axis
    float length = 0.0f;    ///< for tools and debugging; does not affect the pose
};

/// A slot: a place in the draw order, on a bone, showing one attachment at a time.
struct SlotData {
    std::string name;       ///< unique among the slots
    int bone = 0;           ///< index of the bone the slot sits on
    int attachment = -1;    ///< setup attachment (an attachment name id), -1 for none
    Color color;            ///< setup colour
};

/// A picture placed on a bone.
struct AttachmentData {
    std::string sprite;     ///< atlas sprite name, e.g. "characters/gorvin/head"
    int spriteIndex = 0;    ///< index of `sprite` in `SkeletonData::sprites()`
    float x = 0.0f;         ///< centre of the picture in bone space
    float y = 0.0f;         ///< centre of the picture in bone space
    float rotation = 0.0f;  ///< degrees, relative to the bone
    float scaleX = 1.0f;    ///< extra scale of the picture
    float scaleY = 1.0f;    ///< extra scale of the picture
    float width = 0.0f;     ///< size in world units
    float height = 0.0f;    ///< size in world units
    /// Maps the unit square centred on the origin (-0.5 to 0.5) to the picture in bone space.
    Affine2D local;
};

/// A set of attachments by slot and attachment name.
struct SkinData {
    std::string name;       ///< "default" for the fallback skin
    /// Per slot index: (attachment name id, attachment) pairs.
    std::vector<std::vector<std::pair<int, AttachmentData>>> slots;

    /// The attachment of `slot` named by `nameId`, or nullptr.
    const AttachmentData* Find(int slot, int nameId) const;
};

/// How a key eases towards the next one.
struct Curve {
    enum class Type : std::uint8_t { Linear, Stepped, Bezier };
    Type type = Type::Linear;                            ///< the kind of curve
    float x1 = 0.0f, y1 = 0.0f, x2 = 1.0f, y2 = 1.0f;    ///< Bézier control points

    /// The eased fraction for a linear fraction `t` of the way between two keys.
    float Ease(float t) const;
};

/// The bone property a bone timeline drives.
enum class BoneProperty : std::uint8_t { Rotate, Translate, Scale };

/// Keys of one bone property; `values` hold (angle, 0) for rotate, (x, y) otherwise.
struct BoneTimeline {
    int bone = 0;                                   ///< index of the bone
    BoneProperty property = BoneProperty::Rotate;   ///< what the keys drive
    std::vector<float> times;                       ///< key times in seconds, in order
    std::vector<Vec2> values;                       ///< key values
    std::vector<Curve> curves;   ///< curve of the way from key i to key i + 1
};

/// Attachment switches of one slot (name id, -1 for none).
struct AttachmentTimeline {
    int slot = 0;                ///< index of the slot
    std::vector<float> times;    ///< key times in seconds, in order
    std::vector<int> names;      ///< attachment name id per key, -1 for none
};

/// Colour keys of one slot.
struct ColorTimeline {
    int slot = 0;                ///< index of the slot
    std::vector<float> times;    ///< key times in seconds, in order
    std::vector<Color> colors;   ///< key colours
    std::vector<Curve> curves;   ///< curve of the way from key i to key i + 1
};

/// A named animation: key timelines over `duration` seconds.
struct Animation {
    std::string name;                              ///< the name game code plays it by
    float duration = 0.0f;                         ///< length in seconds
    std::vector<BoneTimeline> bones;               ///< bone keys
    std::vector<AttachmentTimeline> attachments;   ///< attachment switches
    std::vector<ColorTimeline> colors;             ///< slot colour keys

    /// Poses `skeleton` at `time` seconds into the animation, blended over the pose it has by
    /// `alpha` (1: the animation's pose exactly). Properties without keys are left alone.
    void Apply(Skeleton& skeleton, float time, float alpha) const;
};

/// The shared, immutable description of a figure.
class SkeletonData final {
public:
    /// Reads skeleton data from JSON text. `file` names the source in error messages.
    /// Throws `SkeletonDataError` naming the file, the object and the field that is wrong.
    static std::shared_ptr<const SkeletonData> Parse(std::string_view json, std::string_view file);
    /// Reads the skeleton file at `path`; throws `SkeletonDataError` when it is unreadable or bad.
    static std::shared_ptr<const SkeletonData> Load(const std::string& path);

    /// The name given when reading (the file's).
    const std::string& name() const { return dataName; }
    /// Bones, parents before children.
    const std::vector<BoneData>& bones() const { return boneData; }
    /// Slots in draw order.
    const std::vector<SlotData>& slots() const { return slotData; }
    /// Skins; the first is "default" (possibly empty).
    const std::vector<SkinData>& skins() const { return skinData; }
    /// The default skin.
    const SkinData& defaultSkin() const { return skinData.front(); }
    /// Animations by name.
    const std::map<std::string, Animation, std::less<>>& animations() const { return animationData; }
    /// Every distinct sprite name the attachments use; `AttachmentData::spriteIndex` points here.
    const std::vector<std::string>& sprites() const { return spriteNames; }

    /// Index of the bone named `name`, or -1.
    int FindBone(std::string_view name) const;
    /// Index of the slot named `name`, or -1.
    int FindSlot(std::string_view name) const;
    /// The skin named `name`, or nullptr.
    const SkinData* FindSkin(std::string_view name) const;
    /// The animation named `name`, or nullptr. Its `duration` is the animation's length.
    const Animation* FindAnimation(std::string_view name) const;
    /// Id of an attachment name used anywhere in the skins, or -1.
    int FindAttachmentName(std::string_view name) const;
    /// The attachment name of an id.
    const std::string& AttachmentName(int id) const { return attachmentNames.at(static_cast<std::size_t>(id)); }

private:
    friend class SkeletonReader;
    std::string dataName;
    std::vector<BoneData> boneData;
    std::vector<SlotData> slotData;
    std::vector<SkinData> skinData;
    std::map<std::string, Animation, std::less<>> animationData;
    std::vector<std::string> attachmentNames;
    std::vector<std::string> spriteNames;
};

/// A shared reference to skeleton data.
using SkeletonDataRef = std::shared_ptr<const SkeletonData>;

/// Skeleton data by name, read on first request from `<dir>/<name>.json` (the game's
/// content/skeletons). Provided to scenes as a service.
class SkeletonLibrary final {
public:
    /// A library reading from `dir`.
    explicit SkeletonLibrary(std::string dir);
    ~SkeletonLibrary();
    SkeletonLibrary(const SkeletonLibrary&) = delete;
    SkeletonLibrary& operator=(const SkeletonLibrary&) = delete;
    /// The data named `name` ("characters/gorvin"); nullptr after one error line naming the file
    /// and the field when it is missing or bad. A failed name is reported once.
    SkeletonDataRef Find(std::string_view name);
    /// The folder read from.
    const std::string& dir() const { return root; }

private:
    struct Cache;   // data read so far; level files resolve skeletons on the loading thread

    std::string root;
    std::unique_ptr<Cache> cache;
};

}  // namespace jf
