#pragma once
// The content registry: every component class that scene, template and level files may name
// registers its type name, a factory, its designer-set fields and its bindable handlers, once,
// next to the class, in an explicit registration function of its family:
//
//   void RegisterHeadHitBlocks(Registry& r) {
//       r.Enum<eTypeGift>("eTypeGift", {{"Coin", 0}, {"Enemy", 1}, {"Mushroom", 2}, {"InvisibleCoat", 3}});
//       r.Component<BoxGift>("BoxGift")
//           .Field("gift", &BoxGift::gift)
//           .Field("maxAmountActive", &BoxGift::maxAmountActive);
//   }
//
// Loading, checking and the Tiled project file all come from this one list. Register
// everything before the first file is loaded; the registry is read-only afterwards (files
// are parsed on a loader thread).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/content/field_codec.hpp"

namespace jf {

/// One designer-set field of a component or struct type.
struct FieldInfo {
    std::string name;   ///< the name files use
    TypeDesc type;      ///< the kind of value
    /// Reads a value; nullptr after recording the problem in `ctx`.
    std::function<std::shared_ptr<const StoredValue>(const Json&, DecodeContext&)> decode;
    /// Sets the field of `owner` (the component or struct, already cast to its own type).
    std::function<void(const StoredValue&, const BuildContext&, void* owner)> apply;
    /// The field's current value on `owner` as JSON, when the kind can be written (for defaults).
    std::function<std::optional<Json>(const void* owner)> encode;
};

/// A handler that button bindings may call ("HomeUI.PressedPlayBtn"), with at most one argument.
struct MethodInfo {
    std::string name;                   ///< the handler's name
    std::optional<TypeDesc> argument;   ///< the argument's kind, if it takes one
    /// Reads the argument of a binding; nullptr after recording the problem.
    std::function<std::shared_ptr<const StoredValue>(const Json&, DecodeContext&)> decodeArgument;
    /// A listener calling the handler on `target` (a weak call: nothing once the target is gone).
    std::function<std::function<void()>(Component& target, const StoredValue* argument, const BuildContext&)> bind;
};

/// A registered component type.
struct ComponentType {
    std::string name;                                  ///< the type name files use
    std::type_index type = typeid(void);               ///< the C++ type
    std::function<jf::Component&(GameObject&)> add;    ///< adds a fresh instance to an object
    std::function<void*(jf::Component&)> owner;        ///< the instance as its own type, for fields
    std::unique_ptr<jf::Component> prototype;          ///< a default instance: casts and default values
    std::vector<FieldInfo> fields;                     ///< designer-set fields in order
    std::vector<MethodInfo> methods;                   ///< bindable handlers

    /// The field named `name`, or nullptr.
    const FieldInfo* FindField(std::string_view fieldName) const;
    /// The handler named `name`, or nullptr.
    const MethodInfo* FindMethod(std::string_view methodName) const;
};

/// A registered struct of fields (a value kind made of named members).
struct StructType {
    std::string name;                                  ///< the type name (the Tiled class name)
    std::type_index type = typeid(void);               ///< the C++ type
    std::shared_ptr<const void> prototype;             ///< a default value, for defaults
    std::vector<FieldInfo> fields;                     ///< the members in order

    /// The member named `name`, or nullptr.
    const FieldInfo* FindField(std::string_view fieldName) const;
};

/// A registered enumeration: its name and the names of its values.
struct EnumType {
    std::string name;                                  ///< the type name ("eTypeGift")
    std::type_index type = typeid(void);               ///< the C++ type
    std::vector<std::pair<std::string, long long>> values;  ///< names and values in order
};

/// A registered kind of named asset (sprite, sound clip, skeleton...).
struct AssetKindInfo {
    std::string name;                                  ///< the kind's name ("sprite")
    std::type_index type = typeid(void);               ///< the C++ handle type
    /// Resolves a name into a handle at `out` (of the kind's type); false when there is none.
    std::function<bool(std::string_view, void* out)> resolve;
    /// True when an asset of that name exists.
    std::function<bool(std::string_view)> exists;
};

/// The registry of component types, value kinds, enums, asset kinds and layer names.
class Registry {
public:
    /// Adds fields and handlers to a registered component type.
    template <class T>
    class ComponentBuilder {
    public:
        explicit ComponentBuilder(ComponentType& t) : type(&t) {}

        /// A designer-set field `name` stored in `member` (a member of T or of a base of T).
        template <class V, class C>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Field(std::string name, V C::* member) {
            static_assert(HasFieldCodec<V>, "no FieldCodec for this field's type");
            Registry::CheckFieldName(type->name, type->fields, name);
            type->fields.push_back(Registry::MakeField<T>(*registry, std::move(name), member));
            return *this;
        }
        /// A handler without argument that button bindings may call.
        template <class C>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Method(std::string name, void (C::*method)()) {
            MethodInfo m;
            m.name = std::move(name);
            m.bind = [method](jf::Component& target, const StoredValue*, const BuildContext&) -> std::function<void()> {
                T* t = static_cast<T*>(&target);
                Ref<T> ref(t, target.Anchor());
                return [ref, method] {
                    if (T* p = ref.Get()) (p->*method)();
                };
            };
            AddMethod(std::move(m));
            return *this;
        }
        /// A handler with one argument, which the binding gives as "arg". The argument is any
        /// field value kind taken by value or const reference (a transform as `Ref<Transform>`).
        template <class C, class A>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Method(std::string name, void (C::*method)(A)) {
            using V = std::remove_cvref_t<A>;
            static_assert(HasFieldCodec<V>, "no FieldCodec for this handler's argument");
            MethodInfo m;
            m.name = std::move(name);
            m.argument = FieldCodec<V>::Describe(*registry);
            m.decodeArgument = [](const Json& j, DecodeContext& ctx) -> std::shared_ptr<const StoredValue> {
                typename FieldCodec<V>::Stored s{};
                if (!FieldCodec<V>::Decode(j, ctx, s)) return nullptr;
                return std::make_shared<StoredAs<typename FieldCodec<V>::Stored>>(std::move(s));
            };
            m.bind = [method](jf::Component& target, const StoredValue* arg, const BuildContext& b) -> std::function<void()> {
                T* t = static_cast<T*>(&target);
                Ref<T> ref(t, target.Anchor());
                V value{};
                if (arg) FieldCodec<V>::Apply(static_cast<const StoredAs<typename FieldCodec<V>::Stored>&>(*arg).value, b, value);
                return [ref, method, value] {
                    if (T* p = ref.Get()) (p->*method)(value);
                };
            };
            AddMethod(std::move(m));
            return *this;
        }

    private:
        friend class Registry;
        void AddMethod(MethodInfo m) {
            if (type->FindMethod(m.name)) throw std::logic_error("handler " + type->name + "." + m.name + " registered twice");
            type->methods.push_back(std::move(m));
        }
        ComponentType* type;
        Registry* registry = nullptr;
    };

    /// Adds members to a registered struct type.
    template <class S>
    class StructBuilder {
    public:
        explicit StructBuilder(StructType& t, Registry& r) : type(&t), registry(&r) {}
        /// A member `name` stored in `member`.
        template <class V>
        StructBuilder& Field(std::string name, V S::* member) {
            static_assert(HasFieldCodec<V>, "no FieldCodec for this member's type");
            Registry::CheckFieldName(type->name, type->fields, name);
            type->fields.push_back(Registry::MakeField<S>(*registry, std::move(name), member));
            return *this;
        }

    private:
        StructType* type;
        Registry* registry;
    };

    Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry();

    /// Registers component class T under `name`; chain `.Field(...)` and `.Method(...)`.
    /// An abstract T gets no factory (files cannot add it) but its fields still register.
    template <class T>
    ComponentBuilder<T> Component(std::string name) {
        static_assert(std::is_base_of_v<jf::Component, T>, "components derive from jf::Component");
        auto t = std::make_unique<ComponentType>();
        t->name = name;
        t->type = typeid(T);
        t->owner = [](jf::Component& c) -> void* { return static_cast<T*>(&c); };
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            t->add = [](GameObject& go) -> jf::Component& { return go.AddComponent<T>(); };
            t->prototype = std::make_unique<T>();
        }
        ComponentBuilder<T> builder(AddComponentType(std::move(t)));
        builder.registry = this;
        return builder;
    }
    /// Registers struct type S (a value kind of named members) under `name`.
    template <class S>
    StructBuilder<S> Struct(std::string name) {
        static_assert(std::is_default_constructible_v<S>, "struct values start from their defaults");
        auto t = std::make_unique<StructType>();
        t->name = std::move(name);
        t->type = typeid(S);
        t->prototype = std::make_shared<S>();
        return StructBuilder<S>(AddStructType(std::move(t)), *this);
    }
    /// Registers the value names of enum E, which files use instead of numbers.
    template <class E>
    void Enum(std::string name, std::vector<std::pair<std::string, long long>> values) {
        static_assert(std::is_enum_v<E>, "Enum registers an enum type");
        AddEnumType(EnumType{std::move(name), typeid(E), std::move(values)});
    }
    /// Registers a kind of named asset with handle type V and the resolver that turns a name
    /// into a handle (false: no such asset). The resolver runs on the loader thread: it may
    /// only read catalogue data prepared before loading starts.
    template <class V>
    void AssetKind(std::string name, std::function<bool(std::string_view, V&)> resolve) {
        AssetKindInfo k;
        k.name = std::move(name);
        k.type = typeid(V);
        k.resolve = [resolve](std::string_view n, void* out) { return resolve(n, *static_cast<V*>(out)); };
        k.exists = [resolve](std::string_view n) {
            V probe{};
            return resolve(n, probe);
        };
        AddAssetKind(std::move(k));
    }
    /// Sets the table of layer names files may use for an object's layer (replacing the
    /// names of the fallback table of `Layers`).
    void SetLayers(std::vector<std::pair<std::string, int>> layers);

    /// The component type named `name`, or nullptr.
    const ComponentType* FindComponent(std::string_view name) const;
    /// The component type registered for C++ type `type`, or nullptr.
    const ComponentType* FindComponent(std::type_index type) const;
    /// The struct type registered for `type`, or nullptr.
    const StructType* FindStruct(std::type_index type) const;
    /// The enum registered for `type`, or nullptr.
    const EnumType* FindEnum(std::type_index type) const;
    /// The asset kind registered for handle type `type`, or nullptr.
    const AssetKindInfo* FindAssetKind(std::type_index type) const;
    /// The asset kind named `name`, or nullptr.
    const AssetKindInfo* FindAssetKind(std::string_view name) const;
    /// The layer number of `name`, or nothing when the name is unknown.
    std::optional<int> LayerIndex(std::string_view name) const;
    /// The layer names and numbers.
    const std::vector<std::pair<std::string, int>>& layers() const { return layerNames; }

    /// Every component type in order of registration.
    std::vector<const ComponentType*> components() const;
    /// Every struct type in order of registration.
    std::vector<const StructType*> structs() const;
    /// Every enum in order of registration.
    const std::vector<EnumType>& enums() const { return enumTypes; }

private:
    ComponentType& AddComponentType(std::unique_ptr<ComponentType> t);
    StructType& AddStructType(std::unique_ptr<StructType> t);
    void AddEnumType(EnumType e);
    void AddAssetKind(AssetKindInfo k);
    static void CheckFieldName(const std::string& owner, const std::vector<FieldInfo>& fields, const std::string& name);

    template <class Owner, class V, class C>
    static FieldInfo MakeField(const Registry& r, std::string name, V C::* member) {
        using Codec = FieldCodec<V>;
        using S = typename Codec::Stored;
        FieldInfo f;
        f.name = std::move(name);
        f.type = Codec::Describe(r);
        f.decode = [](const Json& j, DecodeContext& ctx) -> std::shared_ptr<const StoredValue> {
            S s{};
            if (!Codec::Decode(j, ctx, s)) return nullptr;
            return std::make_shared<StoredAs<S>>(std::move(s));
        };
        f.apply = [member](const StoredValue& v, const BuildContext& b, void* owner) {
            Codec::Apply(static_cast<const StoredAs<S>&>(v).value, b, static_cast<Owner*>(owner)->*member);
        };
        if constexpr (requires(const V& v) { Codec::Encode(v, r); }) {
            const Registry* reg = &r;
            f.encode = [member, reg](const void* owner) -> std::optional<Json> {
                return Codec::Encode(static_cast<const Owner*>(owner)->*member, *reg);
            };
        } else {
            f.encode = [](const void*) -> std::optional<Json> { return std::nullopt; };
        }
        return f;
    }

    std::vector<std::unique_ptr<ComponentType>> componentTypes;
    std::map<std::string, const ComponentType*, std::less<>> componentsByName;
    std::map<std::type_index, const ComponentType*> componentsByType;
    std::vector<std::unique_ptr<StructType>> structTypes;
    std::vector<EnumType> enumTypes;
    std::vector<AssetKindInfo> assetKinds;
    std::vector<std::pair<std::string, int>> layerNames;
};

}  // namespace jf
