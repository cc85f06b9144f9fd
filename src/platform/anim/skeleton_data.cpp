/*
 * Turns JSON text into checked skeleton data, samples its animations onto a skeleton, and caches
 * loaded data by name. `Parse` runs a reader that takes bones, slots, skins, setup attachments and
 * animations in that order, because later parts name earlier ones and are stored as indexes into
 * them. The reader throws at the first fault, so a caller gets complete data or none.
 * `Animation::Apply` relies on those checks and uses the indexes without testing them again.
 * `SkeletonLibrary::Find` turns the thrown error into a log line and a null result.
 */
#include "platform/anim/skeleton_data.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <map>
#include <mutex>
#include <limits>
#include <optional>
#include <sstream>

#include "platform/anim/skeleton.hpp"
#include "platform/content/json_file.hpp"
#include "platform/log/log.hpp"

namespace jf {

using nlohmann::json;

// --- Reading ------------------------------------------------------------------------------------

// Reads one skeleton file into SkeletonData, naming the file, the object and the field of the
// first thing that is wrong.
class SkeletonReader {
public:
    explicit SkeletonReader(std::string_view file_) : file(file_) {}

    // Use a new reader for each file, as `Parse` does: `setupAttachments` is never cleared, and
    // its positions must match the slots of this one file. The skeleton takes its name from the
    // file name alone, so "characters/gorvin.json" gives "gorvin".
    std::shared_ptr<SkeletonData> Read(const json& root) {
        auto data = std::make_shared<SkeletonData>();
        out = data.get();
        std::string name = std::filesystem::path(file).stem().string();
        out->dataName = name;
        if (!root.is_object()) Fail("the file", "", "expected a JSON object at the top");
        Allow(root, "the file", {"bones", "slots", "skins", "animations"});
        ReadBones(root);
        ReadSlots(root);
        ReadSkins(root);
        CheckSetupAttachments();
        ReadAnimations(root);
        return data;
    }

private:
    // Never returns, which lets the callers use a value straight after the check that guards it.
    // An empty `field` leaves the field part out of the message, for faults that concern a whole
    // object.
    [[noreturn]] void Fail(const std::string& where, std::string_view field, const std::string& what) const {
        // Names come from the file: however long they are, the message shows excerpts.
        std::string msg = file + ": " + Excerpt(where, 200);
        if (!field.empty()) msg += ", field " + Quoted(field);
        throw SkeletonDataError(msg + ": " + Excerpt(what, 300));
    }

    static std::string Excerpt(std::string_view s, std::size_t longest) {
        if (s.size() <= longest) return std::string(s);
        // Three bytes are kept for the dots: with `longest` 40 the cut starts at 37. The loop then
        // steps back over UTF-8 continuation bytes, so a character is never split and the message
        // stays valid text. `longest` must be at least 3, or this unsigned subtraction wraps.
        std::size_t cut = longest - 3;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        return std::string(s.substr(0, cut)) + "...";
    }

    static std::string Quoted(std::string_view s) { return "\"" + Excerpt(s, 40) + "\""; }

    // Rejecting unknown fields catches misspellings: a mistyped optional field would otherwise be
    // skipped and its default used without a word. A new field in the format must therefore be
    // added to the matching list as well as read.
    void Allow(const json& obj, const std::string& where, const std::vector<std::string_view>& fields) const {
        for (const auto& [key, value] : obj.items())
            if (std::find(fields.begin(), fields.end(), key) == fields.end()) Fail(where, key, "unknown field");
    }

    // Returns a pointer into the document, valid while that document lives. A field holding JSON
    // null counts as present, so `Number` reports a wrong type for it instead of using the
    // fallback.
    const json* Member(const json& obj, std::string_view field) const {
        auto it = obj.find(std::string(field));
        return it == obj.end() ? nullptr : &*it;
    }

    float Number(const json& obj, std::string_view field, float fallback, const std::string& where) const {
        const json* v = Member(obj, field);
        if (!v) return fallback;
        if (!v->is_number()) Fail(where, field, std::string("expected a number, found ") + v->type_name());
        float f = 0.0f;
        if (!FloatOf(*v, f)) Fail(where, field, "expected a number within float range, found " + Excerpt(v->dump(), 40));
        return f;
    }

    // A number that a float holds: finite and within its range.
    static bool FloatOf(const json& v, float& out) {
        // Goes through double so that the range can be tested before narrowing. 1e39 is a fine
        // double but lies beyond the largest float, about 3.4e38, and converting it would be
        // undefined.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
        out = static_cast<float>(d);
        return true;
    }

    float RequiredNumber(const json& obj, std::string_view field, const std::string& where) const {
        if (!Member(obj, field)) Fail(where, field, "missing");
        return Number(obj, field, 0.0f, where);
    }

    // For an optional field, a missing one and an empty text both come back as "". A caller that
    // must tell them apart asks `Member` too, as `ReadBones` does for the parent.
    std::string Text(const json& obj, std::string_view field, const std::string& where, bool required) const {
        const json* v = Member(obj, field);
        if (!v) {
            if (required) Fail(where, field, "missing");
            return {};
        }
        if (!v->is_string()) Fail(where, field, std::string("expected a text, found ") + v->type_name());
        std::string s = v->get<std::string>();
        if (required && s.empty()) Fail(where, field, "must not be empty");
        return s;
    }

    const json& ObjectField(const json& obj, std::string_view field, const std::string& where) const {
        // The field must exist, as the pointer is used unchecked; callers test with `Member`
        // first. `ArrayField` has the same rule.
        const json& v = *Member(obj, field);
        if (!v.is_object()) Fail(where, field, std::string("expected an object, found ") + v.type_name());
        return v;
    }

    const json& ArrayField(const json& obj, std::string_view field, const std::string& where) const {
        const json& v = *Member(obj, field);
        if (!v.is_array()) Fail(where, field, std::string("expected a list, found ") + v.type_name());
        return v;
    }

    Color ParseColor(const json& obj, std::string_view field, const std::string& where) const {
        const json* v = Member(obj, field);
        if (!v) return Color::White();
        if (!v->is_string()) Fail(where, field, std::string("expected a colour text \"rrggbbaa\", found ") + v->type_name());
        std::string s = v->get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        // Checked before `std::stoi` sees the digits, because that function accepts signs and
        // leading spaces and throws when it finds no digit.
        const bool hex = std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
        if ((s.size() != 6 && s.size() != 8) || !hex)
            Fail(where, field, "expected a colour \"rrggbb\" or \"rrggbbaa\", found " + Quoted(v->get<std::string>()));
        // Two hex digits make one channel from 0 to 1: "ff8000" gives 1, 128 / 255 = about 0.5,
        // and 0, with alpha 1 because six digits carry none.
        auto channel = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        return Color{channel(0), channel(2), channel(4), s.size() == 8 ? channel(6) : 1.0f};
    }

    // The curve shapes the way from this key to the next, so the one on a last key is read and
    // checked but has no effect in `Sample`. Without the field the curve stays linear.
    Curve ParseCurve(const json& key, const std::string& where) const {
        Curve c;
        const json* v = Member(key, "curve");
        if (!v) return c;
        if (v->is_string()) {
            const std::string s = v->get<std::string>();
            if (s == "linear") return c;
            if (s == "stepped") {
                c.type = Curve::Type::Stepped;
                return c;
            }
            Fail(where, "curve", "expected \"linear\", \"stepped\" or [x1, y1, x2, y2], found " + Quoted(s));
        }
        if (!v->is_array() || v->size() != 4 || !std::all_of(v->begin(), v->end(), [](const json& n) { return n.is_number(); }))
            Fail(where, "curve", "expected \"linear\", \"stepped\" or four numbers [x1, y1, x2, y2]");
        c.type = Curve::Type::Bezier;
        if (!FloatOf((*v)[0], c.x1) || !FloatOf((*v)[1], c.y1) || !FloatOf((*v)[2], c.x2) || !FloatOf((*v)[3], c.y2))
            Fail(where, "curve", "expected four numbers within float range");
        // Within this range the curve's x never runs backwards, which the search in `Curve::Ease`
        // depends on. y1 and y2 are left free, so a curve may overshoot its end values and come
        // back.
        if (c.x1 < 0 || c.x1 > 1 || c.x2 < 0 || c.x2 > 1) Fail(where, "curve", "x1 and x2 must lie between 0 and 1");
        return c;
    }

    // The returned id is the position in the table, so entries may only be appended; sorting or
    // removing would change what stored ids mean. With "a" and "b" in the table, "b" gives 1, and
    // a new "c" is added and gives 2.
    int Intern(std::vector<std::string>& table, const std::string& s) const {
        auto it = std::find(table.begin(), table.end(), s);
        if (it != table.end()) return static_cast<int>(it - table.begin());
        table.push_back(s);
        return static_cast<int>(table.size() - 1);
    }

    void ReadBones(const json& root) {
        if (!Member(root, "bones")) Fail("the file", "bones", "missing (a skeleton needs at least a root bone)");
        const json& list = ArrayField(root, "bones", "the file");
        if (list.empty()) Fail("the file", "bones", "needs at least a root bone");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& b = list[i];
            std::string where = "bone " + std::to_string(i);
            if (!b.is_object()) Fail(where, "", "expected an object");
            BoneData bone;
            bone.name = Text(b, "name", where, true);
            where = "bone " + Quoted(bone.name);
            Allow(b, where, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "length"});
            if (out->FindBone(bone.name) >= 0) Fail(where, "name", "a second bone of this name");
            const std::string parent = Text(b, "parent", where, false);
            if (!parent.empty()) {
                // Only bones already appended can be found, so a parent's index is always lower
                // than its child's. That rules out cycles and a bone being its own parent, and it
                // is the order `Skeleton::UpdateWorldTransform` needs.
                bone.parent = out->FindBone(parent);
                if (bone.parent < 0) Fail(where, "parent", Quoted(parent) + " is not a bone listed before this one");
            } else if (Member(b, "parent")) {
                // Leaving the field out is the way to make a root bone; an empty name is treated
                // as a mistake.
                Fail(where, "parent", "must not be empty");
            }
            bone.x = Number(b, "x", 0.0f, where);
            bone.y = Number(b, "y", 0.0f, where);
            bone.rotation = Number(b, "rotation", 0.0f, where);
            bone.scaleX = Number(b, "scaleX", 1.0f, where);
            bone.scaleY = Number(b, "scaleY", 1.0f, where);
            bone.length = Number(b, "length", 0.0f, where);
            out->boneData.push_back(std::move(bone));
        }
    }

    void ReadSlots(const json& root) {
        if (!Member(root, "slots")) return;
        const json& list = ArrayField(root, "slots", "the file");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& s = list[i];
            std::string where = "slot " + std::to_string(i);
            if (!s.is_object()) Fail(where, "", "expected an object");
            SlotData slot;
            slot.name = Text(s, "name", where, true);
            where = "slot " + Quoted(slot.name);
            Allow(s, where, {"name", "bone", "attachment", "color"});
            if (out->FindSlot(slot.name) >= 0) Fail(where, "name", "a second slot of this name");
            const std::string bone = Text(s, "bone", where, true);
            slot.bone = out->FindBone(bone);
            if (slot.bone < 0) Fail(where, "bone", Quoted(bone) + " is not a bone");
            slot.color = ParseColor(s, "color", where);
            // Kept as text because the attachments are not known until the skins are read. One
            // entry is added for each slot, empty ones included, so that position i here and in
            // `slotData` means the same slot.
            setupAttachments.push_back(Text(s, "attachment", where, false));
            out->slotData.push_back(std::move(slot));
        }
    }

    void ReadSkins(const json& root) {
        SkinData defaults;
        defaults.name = "default";
        defaults.slots.resize(out->slotData.size());
        // The default skin comes first and exists even when the file lists no skins, so a skeleton
        // always has one to start with and to fall back on.
        out->skinData.push_back(std::move(defaults));
        if (!Member(root, "skins")) return;
        const json& skins = ObjectField(root, "skins", "the file");
        for (const auto& [skinName, slots] : skins.items()) {
            const std::string where = "skin " + Quoted(skinName);
            if (!slots.is_object()) Fail(where, "", "expected an object of slots");
            // Taken anew for each skin, and after the `push_back` for an added one, because
            // growing `skinData` can move its elements and leave an older pointer dangling.
            SkinData* skin = &out->skinData.front();
            if (skinName != "default") {
                SkinData extra;
                extra.name = skinName;
                extra.slots.resize(out->slotData.size());
                out->skinData.push_back(std::move(extra));
                skin = &out->skinData.back();
            }
            for (const auto& [slotName, attachments] : slots.items()) {
                const int slot = out->FindSlot(slotName);
                if (slot < 0) Fail(where, slotName, "is not a slot");
                const std::string slotWhere = where + ", slot " + Quoted(slotName);
                if (!attachments.is_object()) Fail(slotWhere, "", "expected an object of attachments");
                for (const auto& [attachmentName, a] : attachments.items()) {
                    const std::string at = slotWhere + ", attachment " + Quoted(attachmentName);
                    if (!a.is_object()) Fail(at, "", "expected an object");
                    Allow(a, at, {"sprite", "x", "y", "rotation", "scaleX", "scaleY", "width", "height"});
                    AttachmentData att;
                    att.sprite = Text(a, "sprite", at, true);
                    // Attachments that use the same sprite share one index, so a renderer that
                    // caches by index looks the picture up once.
                    att.spriteIndex = Intern(out->spriteNames, att.sprite);
                    att.x = Number(a, "x", 0.0f, at);
                    att.y = Number(a, "y", 0.0f, at);
                    att.rotation = Number(a, "rotation", 0.0f, at);
                    att.scaleX = Number(a, "scaleX", 1.0f, at);
                    att.scaleY = Number(a, "scaleY", 1.0f, at);
                    att.width = RequiredNumber(a, "width", at);
                    att.height = RequiredNumber(a, "height", at);
                    if (att.width <= 0) Fail(at, "width", "must be greater than 0");
                    if (att.height <= 0) Fail(at, "height", "must be greater than 0");
                    // Width and height are folded into the scale, so the matrix maps the unit
                    // square straight to the picture: `scaleX` 2 with width 50 gives 100 units
                    // across. A later change to the size fields alone would not move the picture;
                    // `local` must be rebuilt.
                    att.local = Affine2D::TRS({att.x, att.y, 0}, att.rotation,
                                              {att.scaleX * att.width, att.scaleY * att.height, 1});
                    // Name ids are shared by all slots and skins, so the same name has the same id
                    // in each skin. That is what lets a slot keep its id while the skin changes.
                    const int id = Intern(out->attachmentNames, attachmentName);
                    skin->slots[static_cast<std::size_t>(slot)].emplace_back(id, std::move(att));
                }
            }
        }
    }

    bool SlotHasAttachment(int slot, int id) const {
        for (const SkinData& skin : out->skinData)
            if (skin.Find(slot, id)) return true;
        return false;
    }

    // An attachment name of a slot must name a picture of that slot in some skin.
    int SlotAttachment(int slot, const std::string& name, const std::string& where, std::string_view field) const {
        // The name table covers the whole file, so a known id may still belong to another slot
        // only; the second test catches that case.
        const int id = out->FindAttachmentName(name);
        if (id < 0 || !SlotHasAttachment(slot, id))
            Fail(where, field, Quoted(name) + " is not an attachment of slot " + Quoted(out->slotData[static_cast<std::size_t>(slot)].name) + " in any skin");
        return id;
    }

    void CheckSetupAttachments() {
        // Must run after `ReadSkins`, since a name is valid only if some skin has a picture for
        // it. An empty name leaves the slot's attachment at its default.
        for (std::size_t i = 0; i < setupAttachments.size(); ++i) {
            if (setupAttachments[i].empty()) continue;
            SlotData& slot = out->slotData[i];
            slot.attachment = SlotAttachment(static_cast<int>(i), setupAttachments[i], "slot " + Quoted(slot.name), "attachment");
        }
    }

    // Reads the keys of a timeline, calling `value` for each key object; checks time order.
    template <class F>
    std::vector<float> ReadKeys(const json& keys, const std::string& where, const std::vector<std::string_view>& fields, F&& value) const {
        // An empty list is refused because `Sample` and `Animation::Apply` read the first and last
        // key without a test. `value` is called once for each key, in order, so the lists it fills
        // stay as long as the returned times.
        if (!keys.is_array() || keys.empty()) Fail(where, "", "expected a non-empty list of keys");
        std::vector<float> times;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string at = where + " key " + std::to_string(i);
            const json& k = keys[i];
            if (!k.is_object()) Fail(at, "", "expected an object");
            Allow(k, at, fields);
            const float t = Number(k, "time", 0.0f, at);
            if (t < 0) Fail(at, "time", "must not be negative");
            // Equal times are allowed and make a jump: with keys at 0, 1, 1 and 2, the value runs
            // up to the second key and continues from the third at time 1.
            if (!times.empty() && t < times.back())
                Fail(at, "time", "keys must be in time order (" + Format(t) + " comes after " + Format(times.back()) + ")");
            times.push_back(t);
            value(k, at);
        }
        return times;
    }

    static std::string Format(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    void ReadAnimations(const json& root) {
        if (!Member(root, "animations")) return;
        const json& animations = ObjectField(root, "animations", "the file");
        for (const auto& [animName, a] : animations.items()) {
            const std::string where = "animation " + Quoted(animName);
            if (!a.is_object()) Fail(where, "", "expected an object");
            Allow(a, where, {"duration", "bones", "slots"});
            Animation anim;
            anim.name = animName;
            // The latest key time over every timeline of this animation; it becomes the duration
            // when the file gives none.
            float last = 0.0f;
            if (Member(a, "bones")) {
                for (const auto& [boneName, timelines] : ObjectField(a, "bones", where).items()) {
                    const int bone = out->FindBone(boneName);
                    if (bone < 0) Fail(where + ", bones", boneName, "is not a bone");
                    const std::string boneWhere = where + ", bone " + Quoted(boneName);
                    if (!timelines.is_object()) Fail(boneWhere, "", "expected an object of timelines");
                    Allow(timelines, boneWhere, {"rotate", "translate", "scale"});
                    for (const auto& [kind, keys] : timelines.items()) {
                        BoneTimeline tl;
                        tl.bone = bone;
                        // `Allow` has let through just three kinds, so whatever is neither
                        // "rotate" nor "translate" is "scale". A new kind needs a case of its own
                        // here.
                        tl.property = kind == "rotate" ? BoneProperty::Rotate
                                      : kind == "translate" ? BoneProperty::Translate : BoneProperty::Scale;
                        // The value that changes nothing: scale keys multiply the setup scale,
                        // while the others are added to the setup value. A scale key giving only x
                        // therefore leaves y as it was.
                        const float fallback = tl.property == BoneProperty::Scale ? 1.0f : 0.0f;
                        const std::vector<std::string_view> fields =
                            tl.property == BoneProperty::Rotate ? std::vector<std::string_view>{"time", "angle", "curve"}
                                                                : std::vector<std::string_view>{"time", "x", "y", "curve"};
                        tl.times = ReadKeys(keys, boneWhere + ", " + kind, fields, [&](const json& k, const std::string& at) {
                            if (tl.property == BoneProperty::Rotate)
                                tl.values.emplace_back(Number(k, "angle", 0.0f, at), 0.0f);
                            else
                                tl.values.emplace_back(Number(k, "x", fallback, at), Number(k, "y", fallback, at));
                            tl.curves.push_back(ParseCurve(k, at));
                        });
                        last = std::max(last, tl.times.back());
                        anim.bones.push_back(std::move(tl));
                    }
                }
            }
            if (Member(a, "slots")) {
                for (const auto& [slotName, timelines] : ObjectField(a, "slots", where).items()) {
                    const int slot = out->FindSlot(slotName);
                    if (slot < 0) Fail(where + ", slots", slotName, "is not a slot");
                    const std::string slotWhere = where + ", slot " + Quoted(slotName);
                    if (!timelines.is_object()) Fail(slotWhere, "", "expected an object of timelines");
                    Allow(timelines, slotWhere, {"attachment", "color"});
                    if (const json* keys = Member(timelines, "attachment")) {
                        AttachmentTimeline tl;
                        tl.slot = slot;
                        // These keys take no curve because a name cannot be interpolated. A null
                        // name stores -1, the id for an empty slot, while a missing name is an
                        // error, so hiding a slot has to be written out.
                        tl.times = ReadKeys(*keys, slotWhere + ", attachment", {"time", "name"}, [&](const json& k, const std::string& at) {
                            const json* n = Member(k, "name");
                            if (!n) Fail(at, "name", "missing (null hides the slot)");
                            if (n->is_null()) {
                                tl.names.push_back(-1);
                                return;
                            }
                            if (!n->is_string()) Fail(at, "name", std::string("expected a text or null, found ") + n->type_name());
                            tl.names.push_back(SlotAttachment(slot, n->get<std::string>(), at, "name"));
                        });
                        last = std::max(last, tl.times.back());
                        anim.attachments.push_back(std::move(tl));
                    }
                    if (const json* keys = Member(timelines, "color")) {
                        ColorTimeline tl;
                        tl.slot = slot;
                        tl.times = ReadKeys(*keys, slotWhere + ", color", {"time", "color", "curve"}, [&](const json& k, const std::string& at) {
                            if (!Member(k, "color")) Fail(at, "color", "missing");
                            tl.colors.push_back(ParseColor(k, "color", at));
                            tl.curves.push_back(ParseCurve(k, at));
                        });
                        last = std::max(last, tl.times.back());
                        anim.colors.push_back(std::move(tl));
                    }
                }
            }
            // With last keys at 0.8 and 1.2 the default is 1.2. A given 2 holds the final pose for
            // another 0.8 seconds, and a given 1 is refused because keys would be cut off. As
            // `last` starts at 0, a negative duration is refused too.
            anim.duration = Number(a, "duration", last, where);
            if (anim.duration < last)
                Fail(where, "duration", Format(anim.duration) + " ends before the last key at " + Format(last));
            out->animationData.emplace(animName, std::move(anim));
        }
    }

    std::string file;
    // Points at the object `Read` is building and does not own it; `Read` sets it before calling
    // the helpers, which all write or look up through it.
    SkeletonData* out = nullptr;
    std::vector<std::string> setupAttachments;   // per slot, resolved once the skins are read
};

// `file` is not opened here: it serves the error messages and gives the skeleton its name, so text
// from another source can be parsed under a made-up path.
std::shared_ptr<const SkeletonData> SkeletonData::Parse(std::string_view text, std::string_view file) {
    std::string problem;
    std::optional<json> root = ParseBoundedJson(text, problem);
    if (!root) throw SkeletonDataError(std::string(file) + ": not valid JSON (" + problem + ")");
    return SkeletonReader(file).Read(*root);
}

std::shared_ptr<const SkeletonData> SkeletonData::Load(const std::string& path) {
    std::string text, problem;
    // The comparison below depends on the exact wording that `ReadContentFile` reports. If that
    // wording changes, the message shows the raw text instead.
    if (!ReadContentFile(path, text, problem))
        throw SkeletonDataError(path + ": " + (problem == "cannot open the file" ? std::string("cannot be read") : problem));
    return Parse(text, path);
}

// Returns -1 when there is no such bone. While a file is being read it sees just the bones added
// so far, which `ReadBones` uses to enforce parent order and unique names.
int SkeletonData::FindBone(std::string_view name) const {
    for (std::size_t i = 0; i < boneData.size(); ++i)
        if (boneData[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slotData.size(); ++i)
        if (slotData[i].name == name) return static_cast<int>(i);
    return -1;
}

const SkinData* SkeletonData::FindSkin(std::string_view name) const {
    for (const SkinData& s : skinData)
        if (s.name == name) return &s;
    return nullptr;
}

// `TrackEntry` keeps this pointer rather than a copy, so the skeleton data must outlive the
// entries that play from it.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    auto it = animationData.find(name);
    return it == animationData.end() ? nullptr : &it->second;
}

int SkeletonData::FindAttachmentName(std::string_view name) const {
    for (std::size_t i = 0; i < attachmentNames.size(); ++i)
        if (attachmentNames[i] == name) return static_cast<int>(i);
    return -1;
}

// An index outside the skin's slots gives nullptr, the same answer as a slot without a picture of
// that name.
const AttachmentData* SkinData::Find(int slot, int nameId) const {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return nullptr;
    for (const auto& [id, attachment] : slots[static_cast<std::size_t>(slot)])
        if (id == nameId) return &attachment;
    return nullptr;
}

// --- Posing -------------------------------------------------------------------------------------

float Curve::Ease(float t) const {
    switch (type) {
        case Type::Linear: return t;
        // Holds the earlier key's value for the whole span and changes over only when the next key
        // is reached.
        case Type::Stepped: return t >= 1.0f ? 1.0f : 0.0f;
        case Type::Bezier: break;
    }
    // Find the curve parameter whose x is t (x rises monotonically for x1, x2 in 0..1), then
    // read its y.
    auto bez = [](float p1, float p2, float s) {
        const float u = 1.0f - s;
        return 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s;
    };
    // Halves the interval 20 times, leaving it about a millionth wide. For t 0.5 with x1 and x2 at
    // 0, x is s cubed, so s settles near 0.794; with y1 and y2 at 1 the result is then about 0.99.
    float lo = 0.0f, hi = 1.0f, s = t;
    for (int i = 0; i < 20; ++i) {
        s = 0.5f * (lo + hi);
        if (bez(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bez(y1, y2, 0.5f * (lo + hi));
}

namespace {

// The value of a keyed timeline at `time`: held before the first and after the last key.
template <class T>
T Sample(const std::vector<float>& times, const std::vector<T>& values, const std::vector<Curve>& curves, float time) {
    // These two tests also settle a timeline with a single key, and they guarantee that key i + 1
    // exists below.
    if (time <= times.front()) return values.front();
    if (time >= times.back()) return values.back();
    // Finds the last key at or before `time`: with keys at 0, 1 and 3 and a time of 2, the search
    // stops at index 2, so i is 1 and f is (2 - 1) / 2 = 0.5.
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    const float f = span > 0.0f ? (time - times[i]) / span : 1.0f;
    // Must stay unclamped: a Bezier curve may return less than 0 or more than 1, and clamping
    // would flatten that overshoot.
    return Mathf::LerpUnclamped(values[i], values[i + 1], curves[i].Ease(f));
}

// Full weight returns `to` itself, free of rounding. Otherwise the weight is a share of the
// distance: from 10 to 30 at 0.25 gives 15.
float Blend(float from, float to, float alpha) { return alpha >= 1.0f ? to : from + (to - from) * alpha; }

}  // namespace

// Blends the keyed values into the pose the skeleton already holds; bones and slots without a
// timeline are left alone. Keys are relative to the setup pose: a setup rotation of 30 with a key
// of 15 gives 45, and a setup scale of 2 with a key of 1.5 gives 3. The skeleton must come from
// the same data as the animation, since the stored indexes are used unchecked, and its world
// transforms need updating afterwards.
void Animation::Apply(Skeleton& skeleton, float time, float alpha) const {
    const std::vector<BoneData>& setup = skeleton.data().bones();
    std::vector<Bone>& pose = skeleton.bones();
    for (const BoneTimeline& tl : bones) {
        const Vec2 v = Sample(tl.times, tl.values, tl.curves, time);
        Bone& b = pose[static_cast<std::size_t>(tl.bone)];
        const BoneData& s = setup[static_cast<std::size_t>(tl.bone)];
        switch (tl.property) {
            case BoneProperty::Rotate:
                b.rotation = Blend(b.rotation, s.rotation + v.x, alpha);
                break;
            case BoneProperty::Translate:
                b.x = Blend(b.x, s.x + v.x, alpha);
                b.y = Blend(b.y, s.y + v.y, alpha);
                break;
            case BoneProperty::Scale:
                b.scaleX = Blend(b.scaleX, s.scaleX * v.x, alpha);
                b.scaleY = Blend(b.scaleY, s.scaleY * v.y, alpha);
                break;
        }
    }
    std::vector<Slot>& slots = skeleton.slots();
    for (const AttachmentTimeline& tl : attachments) {
        // Before the first key its name already applies, as `Sample` does for values. `alpha`
        // plays no part, since names cannot be mixed, so in a crossfade the incoming animation's
        // attachments show at once.
        std::size_t i = 0;
        if (time >= tl.times.front())
            i = static_cast<std::size_t>(std::upper_bound(tl.times.begin(), tl.times.end(), time) - tl.times.begin()) - 1;
        slots[static_cast<std::size_t>(tl.slot)].attachment = tl.names[i];
    }
    for (const ColorTimeline& tl : colors) {
        Slot& slot = slots[static_cast<std::size_t>(tl.slot)];
        const Color c = Sample(tl.times, tl.colors, tl.curves, time);
        // Unlike bone keys, colour keys replace the setup colour instead of building on it.
        slot.color = alpha >= 1.0f ? c : Mathf::LerpUnclamped(slot.color, c, alpha);
    }
}

// --- Library ------------------------------------------------------------------------------------

struct SkeletonLibrary::Cache {
    // Guards `data`; take it before any lookup or insertion.
    std::mutex lock;
    // The transparent comparison lets `find` take a string view without building a string first.
    std::map<std::string, SkeletonDataRef, std::less<>> data;
};

SkeletonLibrary::SkeletonLibrary(std::string dir) : root(std::move(dir)), cache(std::make_unique<Cache>()) {}

// Defined here, where `Cache` is a complete type, because the unique pointer needs that to delete
// it.
SkeletonLibrary::~SkeletonLibrary() = default;

SkeletonDataRef SkeletonLibrary::Find(std::string_view name) {
    // Held while the file is read, so two threads asking for the same name load it once. The cost
    // is that a request for another name waits as well.
    std::lock_guard guard(cache->lock);
    if (auto it = cache->data.find(name); it != cache->data.end()) return it->second;
    SkeletonDataRef data;
    // The name may contain folders: "characters/gorvin" is looked for as characters/gorvin.json
    // under `root`.
    const std::string path = root + "/" + std::string(name) + ".json";
    try {
        data = SkeletonData::Load(path);
    } catch (const SkeletonDataError& e) {
        Log::Error(std::string("skeleton \"") + std::string(name) + "\": " + e.what());
    }
    // A failed load is stored as null too, so a bad file is read and reported once, and later
    // calls return null quietly. A file corrected afterwards is picked up only by a new library.
    cache->data.emplace(std::string(name), data);
    return data;
}

}  // namespace jf
