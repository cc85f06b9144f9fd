/*
 * Turns a JSON document into a fixed template and builds game objects from it. Parse runs a
 * DocumentParser, which lays out the objects as one flat node list, parents before children, with
 * nested templates copied in, and then decodes components, overrides and shapes and checks the
 * colliders. Faults go into the caller's list and parsing continues where it can, but one new
 * error is enough for no template to come back. BuildAll walks the list twice, creating objects
 * first and applying values second, so a value can point at any object by index.
 */
#include "platform/content/template.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/engine/transform.hpp"
#include "platform/physics/collider_2d.hpp"

namespace jf {

namespace detail {

/// A field value set by a file; `base` is added to the node indices the value holds (the
/// position of the file's first node inside the file it was nested into).
struct FieldValue {
    // Points at the component type's own field entry. SetValue and the duplicate checks compare it
    // by address, not by name.
    const FieldInfo* field = nullptr;
    // Adds up over several levels: a file copied in at node 5 gets base 5, and if the result is
    // copied in at node 10 the base becomes 15, so a stored index 2 means node 17.
    int base = 0;
    // Copying a node copies only this pointer, so the instances of a template share one decoded
    // value; it must stay constant.
    std::shared_ptr<const StoredValue> value;
};

struct ComponentSpec {
    const ComponentType* type = nullptr;
    bool enabled = true;
    // Holds at most one entry per field, because the parser writes through SetValue.
    std::vector<FieldValue> values;
};

struct NodeSpec {
    std::string name;
    std::string label;   // the name in messages (a level map adds the Tiled id to unnamed objects)
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    float rotation = 0.0f;
    Vec3 scale{1, 1, 1};
    int parent = -1;     // index into the nodes, always lower than this node's own index
    // Kept apart from `shape` because an empty list in the file is still a shape: with "shape": []
    // this is true and the outline has no points.
    bool hasShape = false;
    std::vector<Vec2> shape;   // local outline points
    std::vector<ComponentSpec> components;
};

struct TemplateData {
    std::vector<NodeSpec> nodes;   // parents before children, depth first
    // Indices into `nodes`, in file order. Expand and Build use the first one as the object that
    // stands for the whole template.
    std::vector<int> roots;
    std::optional<Vec2> size;
    int nesting = 1;               // the longest chain of templates down to here, this one included
};

}  // namespace detail

using detail::ComponentSpec;
using detail::FieldValue;
using detail::NodeSpec;
using detail::TemplateData;

namespace {

// ReadObject reports a key that is not listed here. A new object key must be added here as well as
// to the code that reads it, or files using it are refused.
const char* const kObjectKeys[] = {"name", "label", "id", "tag", "layer", "active", "position", "rotation",
                                   "scale", "shape", "components", "children", "template", "overrides"};

bool IsObjectKey(const std::string& key) {
    return std::find_if(std::begin(kObjectKeys), std::end(kObjectKeys), [&](const char* k) { return key == k; }) !=
           std::end(kObjectKeys);
}

// The last write wins: an override takes the slot of the value that came with the template. The
// whole entry is replaced, `base` included, since the new value's indices count from a different
// file's first node.
void SetValue(ComponentSpec& c, FieldValue v) {
    for (FieldValue& existing : c.values) {
        if (existing.field == v.field) {
            existing = std::move(v);
            return;
        }
    }
    c.values.push_back(std::move(v));
}

// Lets ApplyShape tell a real outline field from one that merely happens to be called "points",
// such as a number or a list of strings.
bool IsPointList(const TypeDesc& t) {
    return t.kind == ValueKind::Array && t.element &&
           (t.element->kind == ValueKind::Vec2 || t.element->kind == ValueKind::Vec3);
}

// True when values of kind `t` hold no reference to an object of the file, so that they can be
// set on an object outside any scene.
bool IsPlain(const TypeDesc& t, const Registry& registry) {
    switch (t.kind) {
        case ValueKind::Object:
        case ValueKind::Component:
        case ValueKind::ObjectOrTemplate:
        case ValueKind::Listeners:
            return false;
        case ValueKind::Array:
            // An array type without a known element type counts as not plain, so its values are
            // not applied outside a scene.
            return t.element && IsPlain(*t.element, registry);
        case ValueKind::Struct:
            // Structs are looked up by name and are plain only if all their fields are, at any
            // depth. A struct the registry does not list counts as not plain.
            for (const StructType* s : registry.structs())
                if (s->name == t.name)
                    return std::all_of(s->fields.begin(), s->fields.end(),
                                       [&registry](const FieldInfo& f) { return IsPlain(f.type, registry); });
            return false;
        default:
            return true;
    }
}

// A fresh collider of the kind of `prototype`, or nothing when it is not one of the colliders.
std::unique_ptr<Collider2D> FreshCollider(const Component* prototype) {
    if (!prototype) return nullptr;
    // Compares the exact dynamic type. A class derived from one of these colliders matches none of
    // them and gets no shape check at parse time.
    const std::type_info& type = typeid(*prototype);
    if (type == typeid(BoxCollider2D)) return std::make_unique<BoxCollider2D>();
    if (type == typeid(CircleCollider2D)) return std::make_unique<CircleCollider2D>();
    if (type == typeid(CapsuleCollider2D)) return std::make_unique<CapsuleCollider2D>();
    if (type == typeid(PolygonCollider2D)) return std::make_unique<PolygonCollider2D>();
    if (type == typeid(ChainCollider2D)) return std::make_unique<ChainCollider2D>();
    return nullptr;
}

// A template name is a path inside the templates folder: no way out of it, nothing absolute.
bool IsTemplateName(std::string_view name) {
    // Backslashes are refused as well, since some platforms read them as folder separators, and so
    // is a zero byte, which would cut the path short in C file functions.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The test is `<=` so that a trailing slash is caught: for "enemies/" the second pass starts
    // at 8, the length, and finds an empty part. For "walker" the start moves to 7, past the
    // length of 6, and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Files being parsed on this thread: a template that instances another parses that one first.
thread_local int parsesUnderway = 0;

// Reads one file into template data: first the tree of objects (with nested templates
// expanded), then every field value, so that references may point anywhere in the file.
class DocumentParser final : public DecodeContext {
public:
    // Both references are kept, so the options and the error list must outlive the parser.
    DocumentParser(const ParseOptions& options_, std::vector<ContentError>& errors_)
        : options(options_), errors(errors_), data(std::make_shared<TemplateData>()) {}

    std::shared_ptr<const Template> Run(const Json& doc) {
        // The list may already hold errors from other files. Only growth from this point counts as
        // a failure of this document.
        const std::size_t errorsBefore = errors.size();
        if (!doc.is_object()) {
            FailFile("expected a JSON object {\"objects\": [...]}");
            return nullptr;
        }
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == "objects") continue;
            if (it.key() == "size") {
                location = {};
                location.field = "size";
                Vec3 v;
                if (!DecodeVector(it.value(), *this, false, v)) continue;
                // Written as a negated "more than 0", so that a NaN would be refused along with
                // zero and negative sizes.
                if (!(v.x > 0.0f && v.y > 0.0f)) FailExpected(*this, "width and height more than 0", it.value());
                else data->size = v.xy();
                continue;
            }
            FailFile("unknown key \"" + ShowText(it.key()) + "\"");
        }
        if (!doc.contains("objects") || !doc["objects"].is_array()) {
            FailFile("expected \"objects\": [...]");
            return nullptr;
        }
        const Json& objects = doc["objects"];
        // Expand copies a template as one object with everything below it, which works only when
        // there is a single root.
        if (options.singleRoot && objects.size() != 1) {
            FailFile("a template holds exactly one root object, this one has " + std::to_string(objects.size()));
            return nullptr;
        }
        ReadTree(objects);
        // Field values are read even after a fault in the tree, so one pass reports them all.
        PrepareNodes();
        // Needs the whole tree first: references may name objects that come later in the file, and
        // decoders ask for the component types and transforms that PrepareNodes has just worked
        // out.
        DecodeFields();
        // Runs after overrides and shapes, so it sees the final values. A cancelled parse has only
        // some of them and would report faults that are not there.
        if (!cancelled) CheckColliders();
        if (errors.size() != errorsBefore || cancelled) return nullptr;
        // The template shares `data` with this parser, so nothing may change it from here on.
        return std::make_shared<Template>(options.name, options.file, data);
    }

    // --- DecodeContext -----------------------------------------------------------------------

    const Registry& registry() const override { return *options.registry; }

    // Records an error at the current `location` and returns false, so that a decoder can end with
    // `return Fail(...)`. Callers must set `location` before they decode, or the message names the
    // object handled before.
    bool Fail(std::string message) override {
        // Names and keys come from the file: however long they are, a message shows excerpts.
        ContentError e;
        e.file = options.file;
        e.object = ShowText(location.node >= 0 ? PathOf(location.node) : location.pendingPath, 200);
        e.component = ShowText(location.component, 80);
        e.field = ShowText(location.field, 80);
        e.message = ShowText(message, 400);
        errors.push_back(std::move(e));
        return false;
    }

    bool ResolveObject(const Json& value, int& node) override {
        // -1 means "no object". A JSON null succeeds with it; whether null is allowed for a
        // required field is decided in DecodeFields.
        node = -1;
        if (value.is_null()) return true;
        if (!IsReference(value)) return FailExpected(*this, "object reference {\"ref\": \"path\"} or {\"id\": id}", value);
        for (auto it = value.begin(); it != value.end(); ++it)
            if (it.key() != "ref" && it.key() != "id" && it.key() != "index")
                return Fail("unknown key \"" + it.key() + "\" in a reference");
        // A path is tried first, so when a reference holds both "ref" and "id" the id is not
        // looked at.
        if (value.contains("ref")) {
            if (!value["ref"].is_string()) return FailExpected(*this, "object path", value["ref"]);
            const std::string path = value["ref"].get<std::string>();
            // The path starts at the object whose field is being decoded. For an override that is
            // the object it changes, not the instance it is written on.
            node = ResolvePath(location.node, path);
            if (node < 0) return Fail("dangling reference \"" + path + "\": no such object");
            return true;
        }
        const Json& id = value["id"];
        if (!id.is_string() && !id.is_number_integer()) return FailExpected(*this, "object id", id);
        // Ids are keyed by their JSON text, so the number 7 (key 7) and the string "7" (key "7"
        // with its quotes) are different ids.
        auto it = ids.find(id.dump());
        if (it == ids.end()) return Fail("dangling reference to id " + id.dump() + ": no such object");
        node = it->second;
        return true;
    }

    // Filled by PrepareNodes, so it can be asked only while fields are decoded, not while the tree
    // is read.
    const std::vector<const ComponentType*>& ComponentsOf(int node) const override {
        return types[static_cast<std::size_t>(node)];
    }

    // Climbs the parent links and puts each label in front: "Walker" below "Enemies" gives
    // "Enemies/Walker". It uses labels, which can differ from names, so the result is meant for
    // messages and need not work as a reference.
    std::string PathOf(int node) const override {
        std::string path;
        for (int n = node; n >= 0; n = data->nodes[static_cast<std::size_t>(n)].parent) {
            const std::string& label = data->nodes[static_cast<std::size_t>(n)].label;
            path = path.empty() ? label : label + "/" + path;
        }
        return path;
    }

    // Where the node's origin lands once its own and its ancestors' transforms are applied. It is
    // relative to the file, not to a parent given later to BuildAll.
    Vec3 PositionOf(int node) const override { return fileSpace[static_cast<std::size_t>(node)].Apply({0, 0, 0}); }

    // Gives the outline in file space, while the node stores it in local space. An object drawn
    // without points is an error here; one with an empty list gives no points.
    bool ShapeOf(int node, std::vector<Vec3>& points) override {
        const NodeSpec& n = data->nodes[static_cast<std::size_t>(node)];
        if (!n.hasShape) return Fail("object \"" + PathOf(node) + "\" has no points (draw it as a polyline or polygon)");
        points.clear();
        for (Vec2 p : n.shape) points.push_back(fileSpace[static_cast<std::size_t>(node)].Apply(Vec3(p)));
        return true;
    }

    bool FindTemplate(std::string_view name, PrefabRef& out) override { return LookUpTemplate(name, out, true); }

    // Lists what the template brought, without the instance's root: a root 4 with the span [4, 9)
    // gives 5 to 8. Children that this file adds below the instance come later in the node list
    // and are not included. An object that is not an instance gives an empty list.
    std::vector<int> InstanceNodes(int node) const override {
        std::vector<int> out;
        auto it = instanceSpans.find(node);
        if (it == instanceSpans.end()) return out;
        for (int n = it->second.first; n < it->second.second; ++n)
            if (n != node) out.push_back(n);
        return out;
    }

    // Returns the lowest index, which is the first match in depth-first file order. The type must
    // be the very same entry; a derived type does not match.
    int FindNodeWith(const ComponentType& type) const override {
        for (std::size_t i = 0; i < types.size(); ++i)
            for (const ComponentType* t : types[i])
                if (t == &type) return static_cast<int>(i);
        return -1;
    }

    // Stores the old length so that PopField can cut the text back: "shape" has length 5, becomes
    // "shape[2]", and is resized to 5 again. Pushes and pops must pair up, and `location` must not
    // be reset between them.
    void PushField(std::string part) override {
        fieldStack.push_back(location.field.size());
        location.field += part;
    }

    void PopField() override {
        location.field.resize(fieldStack.back());
        fieldStack.pop_back();
    }

private:
    // Where the next error is reported. With `node` at -1 the message falls back on `pendingPath`,
    // and with both unset it belongs to the file as a whole.
    struct Location {
        int node = -1;
        std::string pendingPath;   // the object's path before its node exists
        std::string component;
        std::string field;
    };
    // The component is named by indices because the node and component vectors still grow while
    // the tree is read, which would break pointers into them. `json` points into the document,
    // which must stay alive until Run returns.
    struct PendingComponent {
        int node;
        int component;
        const Json* json;
    };
    struct PendingOverrides {
        int node;
        const Json* json;
    };

    // A template by name. A field naming a template that is reported on its own (a broken
    // level) stays empty, so a scene that lists the levels still loads without that one.
    bool LookUpTemplate(std::string_view name, PrefabRef& out, bool forField) {
        out = nullptr;
        if (!IsTemplateName(name))
            return Fail("expected a template name, a path inside prefabs/ (\"enemies/walker\"), got \"" + ShowText(name) + "\"");
        std::string why;
        // Without a template source every name is unknown. When the source gives a reason in
        // `why`, that text is reported instead of the general message.
        if (options.templates) {
            if (auto t = options.templates->FindTemplate(name, why)) {
                out = t;
                return true;
            }
            // Applies to fields only. An object that instances the template has nothing to copy,
            // so for it the missing template is always an error.
            if (forField && options.templates->ReportedApart(name)) return true;
        }
        return Fail(why.empty() ? "unknown template \"" + std::string(name) + "\"" : why);
    }

    void FailFile(std::string message) {
        location = {};
        Fail(std::move(message));
    }

    // --- The tree of objects -----------------------------------------------------------------

    // Reads the objects of `list` and everything below them, parents before children, depth
    // first. The walk keeps its own stack: a file's nesting never deepens the call stack.
    void ReadTree(const Json& list) {
        // A JSON object still to be read. The parent already has its node index by the time an
        // entry is pushed.
        struct Pending {
            const Json* json;
            int parent;
            std::string parentPath;
        };
        std::vector<Pending> stack;
        // Pushed in reverse so that the first object is popped first. With roots A and B, A comes
        // off, its children go on top of B, and all of A's subtree gets its nodes before B does.
        for (auto it = list.rbegin(); it != list.rend(); ++it) stack.push_back({&*it, -1, std::string()});
        while (!stack.empty()) {
            const Pending p = std::move(stack.back());
            stack.pop_back();
            const int node = ReadObject(*p.json, p.parent, p.parentPath);
            // An object that could not be made takes its children with it: they are never pushed
            // and so report nothing of their own.
            if (node < 0) continue;
            if (p.parent < 0) data->roots.push_back(node);
            const Json& o = *p.json;
            if (!o.contains("children")) continue;
            location = {};
            location.node = node;
            const Json& kids = o["children"];
            if (!kids.is_array()) {
                location.field = "children";
                FailExpected(*this, "array of objects", kids);
                continue;
            }
            if (kids.empty()) continue;
            // Checked once for all the children, before they are pushed. Expand makes the same
            // check for the nodes a template brings.
            if (depths[static_cast<std::size_t>(node)] + 1 > kMaxObjectDepth) {
                location.field = "children";
                Fail("objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep");
                continue;
            }
            const std::string path = PathOf(node);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({&*it, node, path});
        }
    }

    // Reads one object (without its children); its node, or -1 when it could not be made.
    int ReadObject(const Json& o, int parent, const std::string& parentPath) {
        location = {};
        location.pendingPath = parentPath.empty() ? "#" + std::to_string(data->nodes.size()) : parentPath + "/?";
        if (!o.is_object()) {
            // There is no node for this entry, so the message names its parent. For a root the
            // parent is -1 and the pending path, such as "#3", is used.
            location.node = parent;
            Fail("expected an object {\"name\": ..., \"components\": [...]}, got " + ShowValue(o));
            return -1;
        }
        // Once the limit has been passed, the remaining objects are dropped without further
        // messages.
        if (tooManyObjects) return -1;
        // Picks what to call the object in messages until its node exists: label, then name, then
        // template. An object with only "template": "enemies/walker" is reported under that text.
        std::string label = o.contains("label") && o["label"].is_string() ? o["label"].get<std::string>()
                            : o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                            : o.contains("template") && o["template"].is_string() ? o["template"].get<std::string>()
                                                                                   : std::string();
        label = ShowText(label, kMaxNameLength);
        location.pendingPath = parentPath.empty() ? label : parentPath + "/" + label;
        // An unknown key is reported but does not stop the object, so the faults in its other keys
        // show up in the same run.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!IsObjectKey(it.key())) {
                location.field = it.key();
                Fail("unknown key");
                location.field.clear();
            }
        int node = -1;
        if (o.contains("template")) {
            location.field = "template";
            const Json& t = o["template"];
            if (!t.is_string()) {
                FailExpected(*this, "template name", t);
                return -1;
            }
            PrefabRef prefab;
            if (!LookUpTemplate(t.get<std::string>(), prefab, false)) return -1;
            // Taken before Expand appends anything. The copy is one unbroken block, so this and
            // the size afterwards give the half-open span for InstanceNodes.
            const int first = static_cast<int>(data->nodes.size());
            node = Expand(static_cast<const Template&>(*prefab), parent);
            if (node < 0) return -1;
            instanceSpans[node] = {first, static_cast<int>(data->nodes.size())};
            location.field.clear();
        } else {
            if (o.contains("overrides")) {
                location.field = "overrides";
                Fail("overrides belong to a template instance (an object with \"template\")");
                location.field.clear();
            }
            if (!RoomFor(1)) return -1;
            node = static_cast<int>(data->nodes.size());
            NodeSpec n;
            n.name = "GameObject";
            n.label = n.name;
            n.parent = parent;
            data->nodes.push_back(std::move(n));
            // `children` and `depths` run parallel to `nodes`: whatever appends a node must append
            // to both, here and in Expand.
            children.emplace_back();
            depths.push_back(parent < 0 ? 0 : depths[static_cast<std::size_t>(parent)] + 1);
            if (parent >= 0) children[static_cast<std::size_t>(parent)].push_back(node);
        }
        location.node = node;
        location.pendingPath.clear();
        // For an instance this writes onto the copied root: keys given here replace the template's
        // values, and the others keep them.
        ReadObjectProperties(o, node);
        // On an instance these are added after the components that came with the template; they do
        // not replace them.
        if (o.contains("components")) ReadComponents(o["components"], node);
        // Held back until all nodes exist, because an override may refer to objects that come
        // later in the file.
        if (o.contains("overrides") && o.contains("template")) pendingOverrides.push_back({node, &o["overrides"]});
        return node;
    }

    // True when `count` more objects keep the file within `kMaxObjects`; reported once when not.
    bool RoomFor(std::size_t count) {
        // Reaching the limit exactly is allowed. After the first refusal the flag also makes
        // ReadObject drop whatever follows.
        if (data->nodes.size() + count <= kMaxObjects) return true;
        if (!tooManyObjects) Fail("the file makes more than " + std::to_string(kMaxObjects) + " objects (templates expanded)");
        tooManyObjects = true;
        return false;
    }

    // Copies the nodes of `t` (already parsed and checked) below `parent`; returns its root, or
    // -1 when the copy would pass the limits of a file.
    int Expand(const Template& t, int parent) {
        const TemplateData& src = t.data();
        // A template that instances nothing has nesting 1, so a file that instances it has nesting
        // 2.
        if (src.nesting + 1 > kMaxTemplateNesting) {
            Fail("templates nest more than " + std::to_string(kMaxTemplateNesting) + " deep (each instancing the next)");
            return -1;
        }
        // All limits are checked before the first node is copied, so a refused template leaves the
        // node list as it was.
        const int top = parent < 0 ? 0 : depths[static_cast<std::size_t>(parent)] + 1;
        std::vector<int> srcDepths(src.nodes.size(), 0);
        int deepest = 0;
        for (std::size_t i = 0; i < src.nodes.size(); ++i) {
            const int p = src.nodes[i].parent;
            // One forward pass is enough, because a parent's depth is already known when its
            // children are reached.
            srcDepths[i] = p < 0 ? 0 : srcDepths[static_cast<std::size_t>(p)] + 1;
            deepest = std::max(deepest, srcDepths[i]);
        }
        // With the parent at depth 3, `top` is 4; a template whose deepest node lies 2 below its
        // root then reaches depth 6, which is compared with the limit.
        if (top + deepest > kMaxObjectDepth) {
            Fail("objects nest more than " + std::to_string(kMaxObjectDepth) + " levels deep (templates expanded)");
            return -1;
        }
        if (!RoomFor(src.nodes.size())) return -1;
        data->nesting = std::max(data->nesting, src.nesting + 1);
        const int base = static_cast<int>(data->nodes.size());
        for (std::size_t i = 0; i < src.nodes.size(); ++i) {
            const NodeSpec& s = src.nodes[i];
            NodeSpec n = s;
            // Parent indices shift by the copy's position: at base 10, a source parent 0 becomes
            // 10. The source root hangs below `parent`, or stays a root when that is -1.
            n.parent = s.parent < 0 ? parent : s.parent + base;
            for (ComponentSpec& c : n.components)
                for (FieldValue& v : c.values) v.base += base;
            const int index = static_cast<int>(data->nodes.size());
            data->nodes.push_back(std::move(n));
            children.emplace_back();
            depths.push_back(top + srcDepths[i]);
            if (data->nodes.back().parent >= 0) children[static_cast<std::size_t>(data->nodes.back().parent)].push_back(index);
        }
        return base + src.roots.front();
    }

    void ReadObjectProperties(const Json& o, int node) {
        // Stays valid for the whole function because nothing here adds nodes. A property with a
        // bad value is reported and keeps what it had, the default or the template's value.
        NodeSpec* n = &data->nodes[static_cast<std::size_t>(node)];
        auto field = [this](const char* key) { location.field = key; };
        auto name = [this](const Json& j, std::string& out) {
            if (!j.is_string()) return FailExpected(*this, "string", j);
            if (j.get_ref<const std::string&>().size() > kMaxNameLength)
                return FailExpected(*this, "at most " + std::to_string(kMaxNameLength) + " characters", j);
            out = j.get<std::string>();
            return true;
        };
        if (o.contains("name")) {
            field("name");
            // A new name also becomes the label, or an instance would still be reported under the
            // template's label. "label" is read after it so that an explicit one wins.
            if (name(o["name"], n->name)) n->label = n->name;
        }
        if (o.contains("label")) {
            field("label");
            std::string label;
            if (name(o["label"], label)) n->label = label;
        }
        if (o.contains("id")) {
            field("id");
            const Json& id = o["id"];
            if (!id.is_string() && !id.is_number_integer()) {
                FailExpected(*this, "object id (number or string)", id);
            } else if (!ids.emplace(id.dump(), node).second) {
                // The first object with an id keeps it; references to that id still lead there.
                Fail("id " + ShowValue(id) + " is used by another object of this file");
            }
        }
        if (o.contains("tag")) {
            field("tag");
            name(o["tag"], n->tag);
        }
        if (o.contains("layer")) {
            field("layer");
            const Json& l = o["layer"];
            if (l.is_string()) {
                if (auto index = registry().LayerIndex(l.get<std::string>())) n->layer = *index;
                else Fail("unknown layer \"" + ShowText(l.get<std::string>()) + "\"");
            } else if (l.is_number_integer() && (l.is_number_unsigned() ? l.get<std::uint64_t>() < 32
                                                                        : l.get<std::int64_t>() >= 0 && l.get<std::int64_t>() < 32)) {
                // The range test reads the number in its stored signedness, so a huge unsigned
                // value cannot wrap round to a small or negative one. -1 and 32 are both refused,
                // and what gets here fits an int.
                n->layer = static_cast<int>(l.get<std::int64_t>());
            } else {
                FailExpected(*this, "layer name or number 0 to 31", l);
            }
        }
        if (o.contains("active")) {
            field("active");
            if (o["active"].is_boolean()) n->active = o["active"].get<bool>();
            else FailExpected(*this, "true or false", o["active"]);
        }
        if (o.contains("position")) {
            field("position");
            Vec3 v;
            // Decoded into a local first, so a failed read leaves the node's position untouched.
            if (ReadPlainVector(o["position"], true, v)) n->position = v;
        }
        if (o.contains("rotation")) {
            field("rotation");
            if (!FiniteFloat(o["rotation"], n->rotation)) FailExpected(*this, "degrees", o["rotation"]);
        }
        if (o.contains("scale")) {
            field("scale");
            Vec3 v;
            if (ReadPlainVector(o["scale"], true, v)) {
                // Two numbers leave z at 1: [2, 3] becomes (2, 3, 1), while [2, 3, 4] keeps its 4.
                const bool has2 = o["scale"].is_array() && o["scale"].size() == 2;
                n->scale = {v.x, v.y, has2 ? 1.0f : v.z};
            }
        }
        if (o.contains("shape")) {
            field("shape");
            const Json& s = o["shape"];
            bool ok = s.is_array();
            std::vector<Vec2> points;
            // Stops at the first bad point, so one broken shape gives one message, with the
            // point's index in the field path, as in "shape[2]".
            for (std::size_t i = 0; ok && i < s.size(); ++i) {
                Vec3 v;
                FieldScope scope(*this, "[" + std::to_string(i) + "]");
                ok = ReadPlainVector(s[i], false, v);
                points.push_back(v.xy());
            }
            if (!s.is_array()) FailExpected(*this, "array of points [[x, y], ...]", s);
            if (ok) {
                // Stored only when every point was read; otherwise a shape copied from a template
                // stays in place.
                n->shape = std::move(points);
                n->hasShape = true;
                // Only shapes given in this file are listed. Those that came with a template were
                // passed to its components when that file was parsed.
                shapeNodes.push_back(node);
            }
        }
        location.field.clear();
    }

    bool ReadPlainVector(const Json& j, bool allowZ, Vec3& out) {
        // References are refused because the tree is still being read: ids and paths are
        // incomplete and `fileSpace` is empty until PrepareNodes.
        if (IsReference(j)) return FailExpected(*this, "numbers", j);
        return DecodeVector(j, *this, allowZ, out);
    }

    void ReadComponents(const Json& list, int node) {
        location.field = "components";
        if (!list.is_array()) {
            FailExpected(*this, "array of components", list);
            location.field.clear();
            return;
        }
        // Cleared so that errors about a single entry are not reported against the field
        // "components".
        location.field.clear();
        // Adds each component with its type and enabled flag only; its fields are put off to
        // DecodeFields. A bad entry is reported and skipped, and the rest are still read.
        for (const Json& c : list) {
            location.component.clear();
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Fail("expected a component {\"type\": \"Name\", ...}, got " + ShowValue(c));
                continue;
            }
            const std::string typeName = c["type"].get<std::string>();
            location.component = typeName;
            const ComponentType* type = registry().FindComponent(typeName);
            if (!type) {
                Fail("unknown component type");
                continue;
            }
            if (!type->add) {
                Fail("an abstract type cannot be added to an object");
                continue;
            }
            ComponentSpec spec;
            spec.type = type;
            if (c.contains("enabled")) {
                location.field = "enabled";
                if (c["enabled"].is_boolean()) spec.enabled = c["enabled"].get<bool>();
                else FailExpected(*this, "true or false", c["enabled"]);
                location.field.clear();
            }
            // Fetched afresh for each entry; the index stored below is the new component's
            // position in this list.
            auto& comps = data->nodes[static_cast<std::size_t>(node)].components;
            comps.push_back(std::move(spec));
            pendingComponents.push_back({node, static_cast<int>(comps.size()) - 1, &c});
        }
        location.component.clear();
    }

    // --- Field values ------------------------------------------------------------------------

    void PrepareNodes() {
        const std::size_t count = data->nodes.size();
        // Rebuilt from the finished tree, in the same order as each node's components, so an index
        // into one is valid in the other.
        types.assign(count, {});
        fileSpace.assign(count, {});
        for (std::size_t i = 0; i < count; ++i) {
            const NodeSpec& n = data->nodes[i];
            for (const ComponentSpec& c : n.components) types[i].push_back(c.type);
            Affine2D local = Affine2D::TRS(n.position, n.rotation, n.scale);
            // Parents come first in the list, so the parent's transform is ready. With no rotation
            // or scaling, a child at x = 2 below a parent at x = 10 lands at x = 12.
            fileSpace[i] = n.parent < 0 ? local : fileSpace[static_cast<std::size_t>(n.parent)] * local;
        }
    }

    // Returns false when decoding must stop. The callback is asked on every 16th item and on the
    // last: with 40 items it sees 0.4, 0.8 and 1.
    bool Progress(std::size_t done, std::size_t total) {
        if (!options.progress || cancelled) return !cancelled;
        if (done % 16 != 0 && done != total) return true;
        if (!options.progress(total == 0 ? 1.0f : static_cast<float>(done) / static_cast<float>(total))) {
            cancelled = true;
            location = {};
            // Recorded as an error, so the caller gets a reason along with the empty result.
            Fail("loading was cancelled");
        }
        return !cancelled;
    }

    void DecodeFields() {
        const std::size_t total = pendingComponents.size() + pendingOverrides.size();
        std::size_t done = 0;
        for (const PendingComponent& p : pendingComponents) {
            if (!Progress(++done, total)) return;
            // The reference holds through the loop because decoding changes only the list of
            // values, never the nodes or components.
            ComponentSpec& spec = data->nodes[static_cast<std::size_t>(p.node)].components[static_cast<std::size_t>(p.component)];
            location = {};
            location.node = p.node;
            location.component = spec.type->name;
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                // Both were handled by ReadComponents and are not fields of the type.
                if (it.key() == "type" || it.key() == "enabled") continue;
                location.field = it.key();
                const FieldInfo* f = spec.type->FindField(it.key());
                if (!f) {
                    Fail("unknown field");
                    continue;
                }
                if (f->required && it.value().is_null()) {
                    Fail("must be set; it is null");
                    continue;
                }
                DecodeInto(p.node, p.component, *f, it.value());
            }
            // Catches required fields the file does not mention, which the loop above cannot see.
            // Components copied from a template are not in this list; they were checked when their
            // own file was parsed.
            for (const FieldInfo& f : spec.type->fields)
                if (f.required && !p.json->contains(f.name)) {
                    location.field = f.name;
                    Fail("must be set; the file leaves it out");
                }
        }
        // Overrides come after the components so that their values replace the earlier ones in
        // SetValue.
        for (const PendingOverrides& p : pendingOverrides) {
            if (!Progress(++done, total)) return;
            location = {};
            location.node = p.node;
            location.field = "overrides";
            if (!p.json->is_object()) {
                FailExpected(*this, "object {\"Component.field\": value, ...}", *p.json);
                continue;
            }
            // One set per overrides object. It catches a field reached by two spellings, such as
            // "Mover.speed" and "speed", where the order of the keys would otherwise decide.
            std::set<std::pair<int, const FieldInfo*>> seen;
            for (auto it = p.json->begin(); it != p.json->end(); ++it) ApplyOverride(p.node, it.key(), it.value(), seen);
        }
        // Last, because a shape gives way to any points set by a component or an override above.
        for (int node : shapeNodes) ApplyShape(node);
    }

    void DecodeInto(int node, int component, const FieldInfo& f, const Json& value) {
        // A failed decode stores nothing, so a value the template brought remains.
        auto stored = f.decode(value, *this);
        if (!stored) return;
        auto& spec = data->nodes[static_cast<std::size_t>(node)].components[static_cast<std::size_t>(component)];
        // The base is 0 because indices found while decoding already count from this file's first
        // node, even when the component was copied from a template.
        SetValue(spec, {&f, 0, std::move(stored)});
        explicitlySet.emplace(node, &f);
    }

    // An override key: [object path "/"] then "Component.field", "field" (unique among the
    // object's components) or "Component" with an object of fields.
    void ApplyOverride(int instance, const std::string& key, const Json& value, std::set<std::pair<int, const FieldInfo*>>& seen) {
        auto decode = [&](int node, int component, const FieldInfo& f, const Json& v) {
            if (!seen.emplace(node, &f).second) {
                Fail("set twice in the same overrides");
                return;
            }
            DecodeInto(node, component, f, v);
        };
        location = {};
        location.node = instance;
        location.field = key;
        int node = instance;
        std::string rest = key;
        // The last slash splits the object path from the field, so the path may have several
        // parts: "Body/Arm/Mover.speed" gives "Body/Arm" and "Mover.speed".
        if (const auto slash = key.rfind('/'); slash != std::string::npos) {
            const std::string path = key.substr(0, slash);
            rest = key.substr(slash + 1);
            node = ResolvePath(instance, path);
            // A path with ".." can lead out of the instance. The ancestor check refuses that, so
            // overrides reach only the instance and what lies below it.
            if (node < 0 || !IsInside(node, instance)) {
                Fail("no object \"" + path + "\" inside this instance");
                return;
            }
        }
        location.node = node;
        const auto& comps = data->nodes[static_cast<std::size_t>(node)].components;
        // Finds the first component of that type; its index is also the one DecodeInto expects.
        auto componentNamed = [&comps](const std::string& name) {
            for (std::size_t i = 0; i < comps.size(); ++i)
                if (comps[i].type->name == name) return static_cast<int>(i);
            return -1;
        };
        if (const auto dot = rest.find('.'); dot != std::string::npos) {
            const std::string typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
            location.component = typeName;
            location.field = fieldName;
            const int c = componentNamed(typeName);
            if (c < 0) {
                Fail("the object has no such component");
                return;
            }
            const FieldInfo* f = comps[static_cast<std::size_t>(c)].type->FindField(fieldName);
            if (!f) {
                Fail("unknown field");
                return;
            }
            decode(node, c, *f, value);
            return;
        }
        // An object of fields needs a component of that name. A reference is also a JSON object,
        // so it is ruled out here and treated as the value of a field below.
        if (const int c = componentNamed(rest); c >= 0 && value.is_object() && !IsReference(value)) {
            location.component = rest;
            for (auto it = value.begin(); it != value.end(); ++it) {
                location.field = it.key();
                const FieldInfo* f = comps[static_cast<std::size_t>(c)].type->FindField(it.key());
                if (!f) {
                    // Only this field is skipped; the others in the same object are still applied.
                    Fail("unknown field");
                    continue;
                }
                decode(node, c, *f, it.value());
            }
            return;
        }
        location.field = rest;
        int found = -1;
        std::string owners;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            if (comps[i].type->FindField(rest)) {
                owners += (owners.empty() ? "" : " and ") + comps[i].type->name;
                if (found < 0) found = static_cast<int>(i);
                else found = -2;
            }
        }
        if (found == -1) {
            Fail("unknown field");
            return;
        }
        if (found == -2) {
            Fail("ambiguous field: both " + owners + " have it; write \"Component." + rest + "\"");
            return;
        }
        location.component = comps[static_cast<std::size_t>(found)].type->name;
        decode(node, found, *comps[static_cast<std::size_t>(found)].type->FindField(rest), value);
    }

    // An object drawn as a shape passes its points to a point-list field named "points" of its
    // components (a collider outline, a path), unless the file sets that field itself.
    void ApplyShape(int node) {
        auto& comps = data->nodes[static_cast<std::size_t>(node)].components;
        // The points are turned back into JSON so that the field's own decoder builds the stored
        // value, in whatever point type the field uses.
        Json points = Json::array();
        for (Vec2 p : data->nodes[static_cast<std::size_t>(node)].shape) points.push_back(Json::array({p.x, p.y}));
        for (std::size_t c = 0; c < comps.size(); ++c) {
            const FieldInfo* f = comps[c].type->FindField("points");
            // Only values set by this file count as explicit. Points that came with a template are
            // replaced when the instance is given a shape of its own.
            if (!f || !IsPointList(f->type) || explicitlySet.count({node, f})) continue;
            location = {};
            location.node = node;
            location.component = comps[c].type->name;
            location.field = "points";
            DecodeInto(node, static_cast<int>(c), *f, points);
        }
    }

    // A collider's fields must describe a shape the physics world can build (sizes more than 0,
    // a polygon with an area...): a file that sets them otherwise is wrong now, not when its
    // level is played.
    void CheckColliders() {
        // Plain values look up no objects, so an empty list is enough to apply them.
        const std::vector<GameObject*> noObjects;
        for (std::size_t i = 0; i < data->nodes.size(); ++i) {
            // Covers components copied from templates too, since an override or a new shape may
            // have changed their values.
            for (const ComponentSpec& c : data->nodes[i].components) {
                std::unique_ptr<Collider2D> probe = FreshCollider(PrototypeOf(*c.type));
                if (!probe) continue;
                const bool plain = std::all_of(c.values.begin(), c.values.end(),
                                               [this](const FieldValue& v) { return IsPlain(v.field->type, registry()); });
                // A collider with a reference among its values is left out, because there is no
                // object yet for the reference to lead to.
                if (!plain) continue;
                void* owner = c.type->owner(*probe);
                // Fields the file does not set keep the defaults of the fresh collider, so the
                // check sees the same combination as a built object.
                for (const FieldValue& v : c.values) v.field->apply(*v.value, BuildContext(noObjects, v.base), owner);
                const std::string problem = probe->Validate();
                if (problem.empty()) continue;
                location = {};
                location.node = static_cast<int>(i);
                location.component = c.type->name;
                // Splits the field from the text: a problem such as "radius: must be more than 0"
                // is reported on the field "radius" with the rest as its message. Without a colon
                // the whole text is the message.
                const auto colon = problem.find(": ");
                if (colon != std::string::npos) location.field = problem.substr(0, colon);
                Fail(colon == std::string::npos ? problem : problem.substr(colon + 2));
            }
        }
    }

    // --- Paths -------------------------------------------------------------------------------

    bool IsInside(int node, int ancestor) const {
        for (int n = node; n >= 0; n = data->nodes[static_cast<std::size_t>(n)].parent)
            if (n == ancestor) return true;
        return false;
    }

    // "Child/Grandchild", "../Sibling", "." relative to `from`; "/Root/Child" from the file's
    // roots. -1 stands for "above the roots" while walking, and for "not found" at the end.
    int ResolvePath(int from, const std::string& path) const {
        // For "../Door" from a node whose parent is 1, the walk goes to 1 and then to its child
        // "Door". An empty path gives `from` itself.
        int current = !path.empty() && path[0] == '/' ? -1 : from;
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            const std::string part = path.substr(start, end - start);
            start = end + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // Going up from a root leads to -1, from where the next part is looked up among
                // the roots, so "../Other" finds a neighbouring root. A second step up has nowhere
                // to go.
                if (current < 0) return -1;
                current = data->nodes[static_cast<std::size_t>(current)].parent;
                continue;
            }
            const std::vector<int>& candidates = current < 0 ? data->roots : children[static_cast<std::size_t>(current)];
            int next = -1;
            // Matches names, not labels. Among siblings with the same name the first in file order
            // is taken; the others can be reached by id.
            for (int c : candidates)
                if (data->nodes[static_cast<std::size_t>(c)].name == part) {
                    next = c;
                    break;
                }
            if (next < 0) return -1;
            current = next;
        }
        return current;
    }

    const ParseOptions& options;
    std::vector<ContentError>& errors;
    std::shared_ptr<TemplateData> data;
    // Child indices per node, needed only to resolve paths; the finished template keeps just the
    // parent links.
    std::vector<std::vector<int>> children;
    // The nodes each placed template instance brought, by its root: [first, end).
    std::map<int, std::pair<int, int>> instanceSpans;
    std::vector<int> depths;   // per node: how far below the file's roots
    bool tooManyObjects = false;
    std::vector<std::vector<const ComponentType*>> types;
    std::vector<Affine2D> fileSpace;
    // Belongs to this file alone: Expand does not bring over the ids of a template, so two files
    // may use the same ones.
    std::map<std::string, int> ids;
    std::vector<PendingComponent> pendingComponents;
    std::vector<PendingOverrides> pendingOverrides;
    std::vector<int> shapeNodes;
    // What this file set through components, overrides or shapes, by node and field. Values copied
    // from templates are not recorded.
    std::set<std::pair<int, const FieldInfo*>> explicitlySet;
    Location location;
    std::vector<std::size_t> fieldStack;
    bool cancelled = false;
};

}  // namespace

std::shared_ptr<const Template> Template::Parse(const Json& document, const ParseOptions& options,
                                                std::vector<ContentError>& errors) {
    // Each level of templates instancing templates parses the next one first; deeper than a file
    // may nest anyway, the chain stops before it runs out of stack.
    if (parsesUnderway >= 2 * kMaxTemplateNesting) {
        errors.push_back({options.file, "", "", "",
                          "templates nest more than " + std::to_string(kMaxTemplateNesting) + " deep (each instancing the next)"});
        return nullptr;
    }
    ++parsesUnderway;
    // Counts down in a destructor, so the depth is right again after an exception as well as after
    // a normal return.
    struct Leave {
        ~Leave() { --parsesUnderway; }
    } leave;
    DocumentParser parser(options, errors);
    return parser.Run(document);
}

Template::Template(std::string name_, std::string file_, std::shared_ptr<const TemplateData> data_)
    : templateName(std::move(name_)), fileName(std::move(file_)), templateData(std::move(data_)) {}

std::vector<GameObject*> Template::BuildAll(Scene& scene, Transform* parent) const {
    // Lives until the function returns, so creating objects, applying values and switching objects
    // off all happen within it.
    Scene::ConstructionScope scope(scene);
    const auto& nodes = templateData->nodes;
    std::vector<GameObject*> objects(nodes.size(), nullptr);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeSpec& n = nodes[i];
        // The parent was created earlier in this loop because its index is lower. The file's roots
        // go below `parent`, which may be null.
        Transform* p = n.parent < 0 ? parent : &objects[static_cast<std::size_t>(n.parent)]->transform();
        GameObject& go = scene.CreateObject(n.name, p);
        go.tag = n.tag;
        go.layer = n.layer;
        go.transform().SetLocalPosition(n.position);
        go.transform().SetLocalRotation(n.rotation);
        go.transform().SetLocalScale(n.scale);
        for (const ComponentSpec& c : n.components) {
            // Components must be added in the order of the specs: the second pass matches them to
            // their values by position alone.
            Component& comp = c.type->add(go);
            if (!c.enabled) comp.SetEnabled(false);
        }
        objects[i] = &go;
    }
    // A separate pass, because a value may refer to an object or component that comes later in the
    // list; by now all of them exist.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& comps = objects[i]->components();
        for (std::size_t c = 0; c < nodes[i].components.size(); ++c) {
            const ComponentSpec& spec = nodes[i].components[c];
            void* owner = spec.type->owner(*comps[c]);
            // `objects` is in node order, so an index in a value plus its base picks the object
            // built from that node.
            for (const FieldValue& v : spec.values) v.field->apply(*v.value, BuildContext(objects, v.base), owner);
        }
    }
    // Objects are switched off only after all values are applied.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!nodes[i].active) objects[i]->SetActive(false);
    std::vector<GameObject*> roots;
    for (int r : templateData->roots) roots.push_back(objects[static_cast<std::size_t>(r)]);
    return roots;
}

GameObject& Template::Build(Scene& scene, Transform* parent) const {
    // Checked before anything is created, so a call that throws leaves the scene unchanged.
    if (templateData->roots.empty()) throw std::logic_error("scene file " + fileName + " has no root object to build alone");
    // All roots are built, but only the first is returned, so this suits templates with a single
    // root.
    return *BuildAll(scene, parent).front();
}

std::size_t Template::objectCount() const { return templateData->nodes.size(); }

std::size_t Template::rootCount() const { return templateData->roots.size(); }

std::optional<Vec2> Template::size() const { return templateData->size; }

// Looks at the first root alone and lists the types in the order they are added, repeats included.
// A template without roots gives an empty list.
std::vector<const ComponentType*> Template::rootComponents() const {
    std::vector<const ComponentType*> out;
    if (templateData->roots.empty()) return out;
    for (const ComponentSpec& c : templateData->nodes[static_cast<std::size_t>(templateData->roots.front())].components)
        out.push_back(c.type);
    return out;
}

}  // namespace jf
