#pragma once
// The content registry: every component class that scene, template and level files may name
// registers its type name, a factory, its designer-set fields and its bindable handlers, once,
// next to the class, in an explicit registration function of its family:
//
//   void RegisterHeadHitBlocks(Registry& r) {
//       r.Enum("eTypeGift", eTypeGiftNames);   // the names table beside the enum
//       r.Component<BoxGift>("BoxGift")
//           .Field("gift", &BoxGift::gift)
//           .Field("maxAmountActive", &BoxGift::maxAmountActive);
//   }
//
// Loading, checking and the Tiled project file all come from this one list. Register
// everything before the first file is loaded; the registry is read-only afterwards (files
// are parsed on a loader thread).
//
// A registration is cheap to compile: every field of a value type shares that type's table of
// operations (`ValueOpsOf<V>`), and a field adds only a tiny accessor from its owner to the
// member.

#include <cstddef>
#include <cstring>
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
#include "platform/content/field_kinds.hpp"

namespace jf {

/// A pointer to a data member or to a member function, kept as bytes, so that one kind of field
/// or handler record serves every owner type.
struct MemberBytes {
    alignas(std::max_align_t) unsigned char bytes[2 * sizeof(void*)] = {};

    /// The bytes of member pointer `p`.
    template <class P>
    static MemberBytes Of(P p) {
        static_assert(sizeof(P) <= sizeof(MemberBytes::bytes) && std::is_trivially_copyable_v<P>);
        MemberBytes m;
        std::memcpy(m.bytes, &p, sizeof p);
        return m;
    }
    /// The member pointer of type P kept in these bytes.
    template <class P>
    P As() const {
        P p;
        std::memcpy(&p, bytes, sizeof p);
        return p;
    }
};

/// One designer-set field of a component or struct type.
struct FieldInfo {
    std::string name;   ///< the name files use
    TypeDesc type;      ///< the kind of value

    /// Reads a value; nullptr after recording the problem in `ctx`.
    std::shared_ptr<const StoredValue> decode(const Json& value, DecodeContext& ctx) const { return ops->decode(value, ctx); }
    /// Sets the field of `owner` (the component or struct, already cast to its own type).
    void apply(const StoredValue& value, const BuildContext& b, void* owner) const {
        ops->apply(value, b, access(owner, member));
    }
    /// The field's current value on `owner` as JSON, when the kind can be written (for defaults).
    std::optional<Json> encode(const void* owner) const;

    const ValueOps* ops = nullptr;                            ///< the operations of the value type
    void* (*access)(void* owner, const MemberBytes&) = nullptr;  ///< the member of an owner
    MemberBytes member;                                       ///< the member pointer `access` uses
    const Registry* registry = nullptr;                       ///< the registry, for enum and struct names
    bool required = false;                                    ///< a file that declares the component must set it (not to null)
};

/// A handler that button bindings may call ("HomeUI.PressedPlayBtn"), with at most one argument.
struct MethodInfo {
    std::string name;                   ///< the handler's name
    std::optional<TypeDesc> argument;   ///< the argument's kind, if it takes one

    /// Reads the argument of a binding; nullptr after recording the problem.
    std::shared_ptr<const StoredValue> decodeArgument(const Json& value, DecodeContext& ctx) const {
        return argumentOps->decode(value, ctx);
    }
    /// A listener calling the handler on `target` (a weak call: nothing once the target is gone).
    std::function<void()> bind(Component& target, const StoredValue* arg, const BuildContext& b) const {
        return binder(*this, target, arg, b);
    }

    const ValueOps* argumentOps = nullptr;   ///< the operations of the argument's type, if it takes one
    /// Makes the listener of `bind` from the handler pointer in `method`.
    std::function<void()> (*binder)(const MethodInfo&, Component&, const StoredValue*, const BuildContext&) = nullptr;
    MemberBytes method;                      ///< the member function pointer `binder` uses
};

/// Where a component's own content check reports a problem: the field concerned and what is wrong.
using ContentProblem = std::function<void(std::string_view field, std::string message)>;

/// A registered component type.
struct ComponentType {
    std::string name;                                  ///< the type name files use
    std::type_index type = typeid(void);               ///< the C++ type
    jf::Component& (*add)(GameObject&) = nullptr;      ///< adds a fresh instance; null for an abstract type
    void* (*owner)(jf::Component&) = nullptr;          ///< the instance as its own type, for fields
    std::unique_ptr<jf::Component> prototype;          ///< a default instance: casts and default values
    std::vector<FieldInfo> fields;                     ///< designer-set fields in order
    std::vector<MethodInfo> methods;                   ///< bindable handlers
    /// The class's own check of a built instance (what one field's kind cannot tell, such as a
    /// reference that must carry certain components); run by the content check only. Empty for none.
    std::function<void(const jf::Component&, const ContentProblem&)> check;
    /// The group it was registered in (see `Registry::BeginGroup`); empty for none.
    std::string group;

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
        ComponentBuilder(ComponentType& t, Registry& r) : type(&t), registry(&r) {}

        /// A designer-set field `name` stored in `member` (a member of T or of a base of T).
        template <class V, class C>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Field(std::string_view name, V C::* member) {
            static_assert(HasFieldCodec<V>, "no FieldCodec for this field's type");
            V T::* own = member;
            registry->AddField(type->name, type->fields, name, ValueOpsOf<V>(), &Member<T, V>, MemberBytes::Of(own));
            return *this;
        }
        /// The class's content check: `check` looks at an instance built from a template or level
        /// (switched off, never woken) and reports what would keep it from working.
        ComponentBuilder& Check(void (*check)(const T&, const ContentProblem&)) {
            type->check = [check](const jf::Component& c, const ContentProblem& problem) {
                check(static_cast<const T&>(c), problem);
            };
            return *this;
        }
        /// A field that every file declaring the component must set to something (a reference
        /// the game cannot do without): left out or null, the file fails to load, naming it.
        template <class V, class C>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Required(std::string_view name, V C::* member) {
            Field(name, member);
            type->fields.back().required = true;
            return *this;
        }
        /// A handler without argument that button bindings may call.
        template <class C>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Method(std::string_view name, void (C::*method)()) {
            void (T::*own)() = method;
            registry->AddMethod(*type, name, nullptr, &BindPlain, MemberBytes::Of(own));
            return *this;
        }
        /// A handler with one argument, which the binding gives as "arg". The argument is any
        /// field value kind taken by value or const reference (a transform as `Ref<Transform>`).
        template <class C, class A>
            requires std::is_base_of_v<C, T>
        ComponentBuilder& Method(std::string_view name, void (C::*method)(A)) {
            using V = std::remove_cvref_t<A>;
            static_assert(HasFieldCodec<V>, "no FieldCodec for this handler's argument");
            void (T::*own)(A) = method;
            registry->AddMethod(*type, name, &ValueOpsOf<V>(), &BindWith<A>, MemberBytes::Of(own));
            return *this;
        }

    private:
        static std::function<void()> BindPlain(const MethodInfo& m, jf::Component& target, const StoredValue*,
                                               const BuildContext&) {
            auto method = m.method.As<void (T::*)()>();
            Ref<T> ref(static_cast<T*>(&target), target.Anchor());
            return [ref, method] {
                if (T* p = ref.Get()) (p->*method)();
            };
        }
        template <class A>
        static std::function<void()> BindWith(const MethodInfo& m, jf::Component& target, const StoredValue* arg,
                                              const BuildContext& b) {
            auto method = m.method.As<void (T::*)(A)>();
            Ref<T> ref(static_cast<T*>(&target), target.Anchor());
            std::remove_cvref_t<A> value{};
            if (arg) m.argumentOps->apply(*arg, b, &value);
            return [ref, method, value] {
                if (T* p = ref.Get()) (p->*method)(value);
            };
        }

        ComponentType* type;
        Registry* registry;
    };

    /// Adds members to a registered struct type.
    template <class S>
    class StructBuilder {
    public:
        StructBuilder(StructType& t, Registry& r) : type(&t), registry(&r) {}
        /// A member `name` stored in `member`.
        template <class V>
        StructBuilder& Field(std::string_view name, V S::* member) {
            static_assert(HasFieldCodec<V>, "no FieldCodec for this member's type");
            registry->AddField(type->name, type->fields, name, ValueOpsOf<V>(), &Member<S, V>, MemberBytes::Of(member));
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
    ComponentBuilder<T> Component(std::string_view name) {
        static_assert(std::is_base_of_v<jf::Component, T>, "components derive from jf::Component");
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            return ComponentBuilder<T>(AddComponentType(name, typeid(T), &AddTo<T>, &OwnerOf<T>, &Create<T>), *this);
        else
            return ComponentBuilder<T>(AddComponentType(name, typeid(T), nullptr, &OwnerOf<T>, nullptr), *this);
    }
    /// Registers struct type S (a value kind of named members) under `name`.
    template <class S>
    StructBuilder<S> Struct(std::string_view name) {
        static_assert(std::is_default_constructible_v<S>, "struct values start from their defaults");
        return StructBuilder<S>(AddStructType(name, typeid(S), &CreateStruct<S>), *this);
    }
    /// Registers enum E under `name` with the table of its value names, written beside the enum
    /// (see field_kinds.hpp); files use the names instead of numbers.
    template <class E, std::size_t N>
    void Enum(std::string name, const EnumName<E> (&values)[N]) {
        static_assert(std::is_enum_v<E>, "Enum registers an enum type");
        std::vector<std::pair<std::string, long long>> table;
        table.reserve(N);
        for (const EnumName<E>& v : values) table.emplace_back(std::string(v.name), static_cast<long long>(v.value));
        AddEnumType(EnumType{std::move(name), typeid(E), std::move(table)});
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
    /// Puts the component types registered from now on into group `name` (empty: none), so
    /// that checks can ask for a whole group of classes by name instead of listing them.
    void BeginGroup(std::string name) { currentGroup = std::move(name); }
    /// Every component type registered in group `name`, in order of registration.
    std::vector<const ComponentType*> Group(std::string_view name) const;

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
    template <class Owner, class V>
    static void* Member(void* owner, const MemberBytes& m) {
        return &(static_cast<Owner*>(owner)->*m.As<V Owner::*>());
    }
    template <class T>
    static void* OwnerOf(jf::Component& c) {
        return static_cast<T*>(&c);
    }
    template <class T>
    static jf::Component& AddTo(GameObject& go) {
        return go.AddComponent<T>();
    }
    template <class T>
    static std::unique_ptr<jf::Component> Create() {
        return std::make_unique<T>();
    }

    ComponentType& AddComponentType(std::string_view name, std::type_index type, jf::Component& (*add)(GameObject&),
                                    void* (*owner)(jf::Component&), std::unique_ptr<jf::Component> (*create)());
    template <class S>
    static std::shared_ptr<const void> CreateStruct() {
        return std::make_shared<S>();
    }
    StructType& AddStructType(std::string_view name, std::type_index type, std::shared_ptr<const void> (*create)());
    void AddEnumType(EnumType e);
    void AddAssetKind(AssetKindInfo k);
    static void CheckFieldName(const std::string& owner, const std::vector<FieldInfo>& fields, const std::string& name);
    void AddField(const std::string& owner, std::vector<FieldInfo>& fields, std::string_view name, const ValueOps& ops,
                  void* (*access)(void*, const MemberBytes&), const MemberBytes& member);
    void AddMethod(ComponentType& type, std::string_view name, const ValueOps* argumentOps,
                   std::function<void()> (*binder)(const MethodInfo&, jf::Component&, const StoredValue*, const BuildContext&),
                   const MemberBytes& method);

    std::vector<std::unique_ptr<ComponentType>> componentTypes;
    std::map<std::string, const ComponentType*, std::less<>> componentsByName;
    std::map<std::type_index, const ComponentType*> componentsByType;
    std::vector<std::unique_ptr<StructType>> structTypes;
    std::vector<EnumType> enumTypes;
    std::vector<AssetKindInfo> assetKinds;
    std::vector<std::pair<std::string, int>> layerNames;
    std::string currentGroup;
};

}  // namespace jf
