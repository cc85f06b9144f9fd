/*
 * Builds the tables that content files are read against and answers lookups in them. The header's
 * templates reduce each C++ type to a type index, function pointers and member-pointer bytes, and
 * the Add functions here check these and append them in order of registration. A clash of names or
 * types throws std::logic_error before the entry is stored. Fields and handlers then go into the
 * type record that AddComponentType or AddStructType returned. Lookups hand out pointers into the
 * registry's own storage, so they are valid no longer than the registry itself.
 */
#include "platform/content/registry.hpp"

#include <algorithm>

#include "platform/physics/layers.hpp"

namespace jf {

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view methodName) const {
    for (const MethodInfo& m : methods)
        if (m.name == methodName) return &m;
    return nullptr;
}

std::optional<Json> FieldInfo::encode(const void* owner) const {
    // A null owner gets the same answer as a kind that cannot be written: no value, not an error.
    if (!ops->encode || !owner) return std::nullopt;
    // The accessor only locates the member; nothing is written through it.
    return ops->encode(access(const_cast<void*>(owner), member), *registry);
}

const FieldInfo* StructType::FindField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

Registry::Registry() {
    // The names of the physics layers' fallback table, until the game sets the table it read.
    const Layers fallback;
    // Unnamed layers are skipped but the others keep their own index: with names only at 0 and 2,
    // the list holds numbers 0 and 2.
    for (int i = 0; i < Layers::kCount; ++i)
        if (!fallback.LayerToName(i).empty()) layerNames.emplace_back(fallback.LayerToName(i), i);
}

Registry::~Registry() = default;

void Registry::SetLayers(std::vector<std::pair<std::string, int>> layers) { layerNames = std::move(layers); }

ComponentType& Registry::AddComponentType(std::string_view name, std::type_index type, jf::Component& (*add)(GameObject&),
                                          void* (*owner)(jf::Component&), std::unique_ptr<jf::Component> (*create)()) {
    auto t = std::make_unique<ComponentType>();
    t->name = std::string(name);
    t->type = type;
    t->add = add;
    t->owner = owner;
    // The group is copied now, so a later BeginGroup does not move types already registered.
    t->group = currentGroup;
    // Without a factory the prototype stays null, so code that wants default values must test it
    // first.
    if (create) t->prototype = create();
    // Both checks come before the first insertion, so a refused type leaves the maps and the list
    // as they were.
    if (componentsByName.count(t->name)) throw std::logic_error("component type " + t->name + " registered twice");
    if (componentsByType.count(t->type)) throw std::logic_error("C++ type of " + t->name + " registered twice");
    // The record lives on the heap, so this reference, the map entries and the builder's pointer
    // survive both the move below and later growth of the list.
    ComponentType& ref = *t;
    componentsByName.emplace(ref.name, &ref);
    componentsByType.emplace(ref.type, &ref);
    componentTypes.push_back(std::move(t));
    return ref;
}

StructType& Registry::AddStructType(std::string_view name, std::type_index type, std::shared_ptr<const void> (*create)()) {
    auto t = std::make_unique<StructType>();
    t->name = std::string(name);
    t->type = type;
    t->prototype = create();
    // The C++ type must be unique as well as the name, because FindStruct searches by type and
    // would never reach a second entry.
    for (const auto& s : structTypes)
        if (s->name == t->name || s->type == t->type) throw std::logic_error("struct type " + t->name + " registered twice");
    StructType& ref = *t;
    structTypes.push_back(std::move(t));
    return ref;
}

void Registry::AddEnumType(EnumType e) {
    // Each pair is compared once, so names and values map one to one. With A = 0, B = 1, C = 0,
    // the throw comes at i = 2, k = 0 and names C and A.
    for (std::size_t i = 0; i < e.values.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (e.values[k].first == e.values[i].first || e.values[k].second == e.values[i].second)
                throw std::logic_error("enum " + e.name + " names \"" + e.values[i].first + "\" twice or gives it the value of \"" +
                                       e.values[k].first + "\"");
    for (const EnumType& x : enumTypes)
        if (x.name == e.name || x.type == e.type) throw std::logic_error("enum " + e.name + " registered twice");
    // Enums are stored by value, so a pointer from FindEnum may dangle after another enum is
    // added. The same holds for asset kinds.
    enumTypes.push_back(std::move(e));
}

void Registry::AddAssetKind(AssetKindInfo k) {
    for (const AssetKindInfo& x : assetKinds)
        if (x.name == k.name || x.type == k.type) throw std::logic_error("asset kind " + k.name + " registered twice");
    assetKinds.push_back(std::move(k));
}

void Registry::CheckFieldName(const std::string& owner, const std::vector<FieldInfo>& fields, const std::string& name) {
    // "gift" passes, while "type" or "items[0]" throws. Struct members obey the same rule, since
    // AddField serves both.
    if (name.empty() || name == "type" || name == "enabled" || name.find_first_of("./[]") != std::string::npos)
        throw std::logic_error("field name \"" + name + "\" of " + owner + " is reserved or malformed");
    for (const FieldInfo& f : fields)
        if (f.name == name) throw std::logic_error("field " + owner + "." + name + " registered twice");
}

void Registry::AddField(const std::string& owner, std::vector<FieldInfo>& fields, std::string_view name, const ValueOps& ops,
                        void* (*access)(void*, const MemberBytes&), const MemberBytes& member) {
    CheckFieldName(owner, fields, std::string(name));
    FieldInfo f;
    f.name = std::string(name);
    // The description is made at once, from a registry that holds only what has been registered so
    // far.
    f.type = ops.describe(*this);
    f.ops = &ops;
    f.access = access;
    f.member = member;
    // This back pointer stays good because a Registry cannot be copied or moved.
    f.registry = this;
    // The new field must go last: Required marks the back of the list right after this call.
    fields.push_back(std::move(f));
}

void Registry::AddMethod(ComponentType& type, std::string_view name, const ValueOps* argumentOps,
                         std::function<void()> (*binder)(const MethodInfo&, jf::Component&, const StoredValue*, const BuildContext&),
                         const MemberBytes& method) {
    // Overloads cannot share a name, even with different arguments, because handlers are found by
    // name alone.
    if (type.FindMethod(name)) throw std::logic_error("handler " + type.name + "." + std::string(name) + " registered twice");
    MethodInfo m;
    m.name = std::string(name);
    // For a handler without argument both the description and the operations stay empty, and
    // decodeArgument must not be called on it.
    if (argumentOps) m.argument = argumentOps->describe(*this);
    m.argumentOps = argumentOps;
    m.binder = binder;
    m.method = method;
    type.methods.push_back(std::move(m));
}

const ComponentType* Registry::FindComponent(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = componentsByName.find(name);
    return it == componentsByName.end() ? nullptr : it->second;
}

const ComponentType* Registry::FindComponent(std::type_index type) const {
    // The match is exact: a class derived from a registered one is not found through its base.
    auto it = componentsByType.find(type);
    return it == componentsByType.end() ? nullptr : it->second;
}

const StructType* Registry::FindStruct(std::type_index type) const {
    for (const auto& s : structTypes)
        if (s->type == type) return s.get();
    return nullptr;
}

const EnumType* Registry::FindEnum(std::type_index type) const {
    for (const EnumType& e : enumTypes)
        if (e.type == type) return &e;
    return nullptr;
}

const AssetKindInfo* Registry::FindAssetKind(std::type_index type) const {
    for (const AssetKindInfo& k : assetKinds)
        if (k.type == type) return &k;
    return nullptr;
}

const AssetKindInfo* Registry::FindAssetKind(std::string_view name) const {
    for (const AssetKindInfo& k : assetKinds)
        if (k.name == name) return &k;
    return nullptr;
}

std::optional<int> Registry::LayerIndex(std::string_view name) const {
    // SetLayers does not check for repeated names; the first entry wins here.
    for (const auto& [n, i] : layerNames)
        if (n == name) return i;
    return std::nullopt;
}

std::vector<const ComponentType*> Registry::components() const {
    std::vector<const ComponentType*> out;
    for (const auto& t : componentTypes) out.push_back(t.get());
    return out;
}

std::vector<const ComponentType*> Registry::Group(std::string_view name) const {
    std::vector<const ComponentType*> out;
    for (const auto& t : componentTypes)
        if (!name.empty() && t->group == name) out.push_back(t.get());
    return out;
}

std::vector<const StructType*> Registry::structs() const {
    std::vector<const StructType*> out;
    for (const auto& t : structTypes) out.push_back(t.get());
    return out;
}

}  // namespace jf
