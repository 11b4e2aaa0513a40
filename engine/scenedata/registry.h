#pragma once
// The component registry: every component class that content can name, with its factory, its
// scene-set fields and the operations that event bindings may call. A class is described once, in its
// own .cpp, next to its code:
//
//   IRONVALE_COMPONENT(DailyReward) {
//       type.Field("DailyRewardDilog", &DailyReward::DailyRewardDilog);   // GameObject*
//       type.Field("DaysButton", &DailyReward::DaysButton);               // std::vector<Button*>
//       type.Field("dayCount", &DailyReward::dayCount);                   // int
//       type.Operation("GetReward", &DailyReward::GetReward);
//   }
//
// Field types are taken from the member: bool, int, float, double, std::string, Vector2, Vector3,
// Quaternion (Euler degrees in content), Color, registered enums (by name), GameObject*, Transform*,
// Ref<GameObject>, pointers or Refs to components, TemplateRef, asset pointers (AudioClip, Sprite,
// AnimatorController, Mesh, Material), Event / BasicEvent<...> (call lists), MessageArg, registered
// records (plain structs) and std::vector of any of these. Members that need a setter are described
// with Property(name, getter, setter). Operations take parameters of the same kinds.
#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/math.h"

namespace engine {

using Json = nlohmann::json;
class Template;
using TemplateRef = std::shared_ptr<const Template>;
struct ComponentTypeInfo;

// Where a value is read from content. It resolves references and records errors at the current
// place (file, object path, field).
class ReadContext {
  public:
    virtual ~ReadContext() = default;
    virtual void Fail(const std::string& message) = 0;
    // `ref` is what follows '@': "Id" or "Id/child/path". Null (after Fail) when there is none.
    virtual GameObject* ResolveObject(std::string_view ref) = 0;
    // "tpl:name", or "@Id" for a copy of a scene object. Null (after Fail) when there is none.
    virtual TemplateRef ResolveTemplate(std::string_view ref) = 0;
    virtual AssetLibrary& assets() = 0;
    // The object that owns the value being read ("$self").
    virtual GameObject* self() = 0;
    // Length given to a list written sparsely ({"7": value}); 0 means "the highest index + 1".
    virtual size_t sparseListLength() const { return 0; }
    // Sub-places for messages ("DaysButton[3]").
    virtual void PushPlace(const std::string& part) = 0;
    virtual void PopPlace() = 0;
};

struct PlaceGuard {
    PlaceGuard(ReadContext& c, const std::string& part) : ctx(c) { ctx.PushPlace(part); }
    ~PlaceGuard() { ctx.PopPlace(); }
    ReadContext& ctx;
};

std::string JsonKind(const Json& v);  // "a number", "a string", ... for messages

// A value type as the loader sees it; made once per C++ type by TypeOf<T>().
struct ValueType {
    std::function<std::string()> name;  // "int", "object", "list of Button", ...
    std::type_index type = typeid(void);
    bool arithmetic = false;  // bool, int, float, double: convertible into each other
    bool reference = false;   // filled from an object or component
    std::function<bool(const Json&, void*, ReadContext&)> read;
    std::function<void(const void*, void*, const ObjectRemap&)> copy;
    std::function<Json(const void*)> write;
    std::function<bool(Object*, void*)> fromObject;  // reference types only
    std::function<bool(void*, Object*)> append;      // lists of references only
    std::function<double(const void*)> toNumber;     // arithmetic only
    std::function<void(double, void*)> fromNumber;   // arithmetic only
    std::function<std::any()> makeDefault;
    std::function<void*(std::any&)> unbox;
};

// ------------------------------------------------------------------ value types
//
// TypeOf<T>() describes T once per program. The kinds each component class brings (references to
// components, enums, records, lists, call lists) are described here through a few plain functions
// handed to makers compiled once (codecs.cpp); the common values (numbers, text, vectors, colours,
// objects, templates, assets) are compiled once too (the explicit instantiations below). Any other
// type needs "engine/scenedata/codecs.h" where it is described.

namespace detail {

template <class T, class = void>
struct TypeMaker;

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};
template <class T>
struct IsComponentRef : std::false_type {};
template <class T>
struct IsComponentRef<Ref<T>> : std::bool_constant<std::is_base_of_v<Component, T>> {};
template <class T>
struct IsEvent : std::false_type {};
template <class... A>
struct IsEvent<BasicEvent<A...>> : std::true_type {};
template <class T>
struct IsAsset : std::false_type {};
template <class A>
struct IsAsset<std::shared_ptr<A>> : std::true_type {};

// Described by codecs.h and instantiated once in codecs.cpp.
template <class T>
inline constexpr bool kCommonValue =
    std::is_arithmetic_v<T> || std::is_same_v<T, std::string> || std::is_same_v<T, Vector2> ||
    std::is_same_v<T, Vector3> || std::is_same_v<T, Quaternion> || std::is_same_v<T, Color> ||
    std::is_same_v<T, MessageArg> || std::is_same_v<T, GameObject*> || std::is_same_v<T, Ref<GameObject>> ||
    std::is_same_v<T, Transform*> || IsAsset<T>::value;

// Plain structs described with IRONVALE_RECORD.
template <class T>
inline constexpr bool kRecord = std::is_class_v<T> && !kCommonValue<T> && !IsList<T>::value &&
                                !IsComponentRef<T>::value && !IsEvent<T>::value;

// The C++ type of a value, a default one in a box and the value inside a box.
struct Boxing {
    std::type_index type;
    std::any (*make)();
    void* (*unbox)(std::any&);
};
template <class T>
Boxing BoxingOf() {
    return {typeid(T), [] { return std::any(T{}); },
            [](std::any& a) -> void* { return std::any_cast<T>(&a); }};
}

// A field holding one component of class `type` (a pointer or a Ref).
struct ComponentSlot {
    std::type_index type;
    bool (*isWanted)(Component*);
    Component* (*firstOn)(GameObject&);
    Component* (*get)(const void* field);
    void (*set)(void* field, Component* c);  // c is null or one of `type`
};
ValueType MakeComponentRefType(const ComponentSlot& slot, Boxing boxing);

struct EnumSlot {
    std::type_index type;
    long long (*get)(const void* field);
    void (*set)(void* field, long long value);
};
ValueType MakeEnumType(const EnumSlot& slot, Boxing boxing);

ValueType MakeRecordType(std::type_index type, Boxing boxing);

// Elements go through values of the element type (a std::vector<bool> has no element addresses).
struct ListSlot {
    size_t (*size)(const void* list);
    void (*resize)(void* list, size_t n);
    void (*get)(const void* list, size_t i, void* out);
    void (*set)(void* list, size_t i, const void* value);
};
ValueType MakeListType(const ValueType& element, const ListSlot& slot, Boxing boxing);

struct EventSlot {
    void (*assign)(void* event, std::vector<std::unique_ptr<EventCall>>& calls);
    void (*copy)(const void* from, void* to, const ObjectRemap& remap);
    int (*count)(const void* event);
    std::string (*method)(const void* event, int index);
};
ValueType MakeEventType(const EventSlot& slot, Boxing boxing);

template <class T>
struct TypeMaker<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static ValueType Make() {
        return MakeComponentRefType(
            {typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
             [](GameObject& go) -> Component* { return go.GetComponent<T>(); },
             [](const void* f) -> Component* { return *static_cast<T* const*>(f); },
             [](void* f, Component* c) { *static_cast<T**>(f) = dynamic_cast<T*>(c); }},
            BoxingOf<T*>());
    }
};

template <class T>
struct TypeMaker<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static ValueType Make() {
        return MakeComponentRefType(
            {typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
             [](GameObject& go) -> Component* { return go.GetComponent<T>(); },
             [](const void* f) -> Component* { return static_cast<const Ref<T>*>(f)->get(); },
             [](void* f, Component* c) { *static_cast<Ref<T>*>(f) = dynamic_cast<T*>(c); }},
            BoxingOf<Ref<T>>());
    }
};

template <class E>
struct TypeMaker<E, std::enable_if_t<std::is_enum_v<E>>> {
    static ValueType Make() {
        return MakeEnumType(
            {typeid(E), [](const void* f) { return static_cast<long long>(*static_cast<const E*>(f)); },
             [](void* f, long long v) { *static_cast<E*>(f) = static_cast<E>(v); }},
            BoxingOf<E>());
    }
};

template <class R>
struct TypeMaker<R, std::enable_if_t<kRecord<R>>> {
    static ValueType Make() {
        static_assert(std::is_default_constructible_v<R> && std::is_copy_assignable_v<R>,
                      "this type cannot be a content field");
        return MakeRecordType(typeid(R), BoxingOf<R>());
    }
};

template <class T>
struct TypeMaker<std::vector<T>> {
    static ValueType Make();
};

template <class... A>
struct TypeMaker<BasicEvent<A...>> {
    static ValueType Make() {
        using Ev = BasicEvent<A...>;
        return MakeEventType(
            {[](void* e, std::vector<std::unique_ptr<EventCall>>& calls) {
                 auto& ev = *static_cast<Ev*>(e);
                 ev.ClearPersistentCalls();
                 for (auto& c : calls) ev.AddPersistentCall(std::move(c));
             },
             [](const void* s, void* d, const ObjectRemap& r) {
                 static_cast<Ev*>(d)->CopyPersistentFrom(*static_cast<const Ev*>(s), r);
             },
             [](const void* e) { return static_cast<const Ev*>(e)->GetPersistentEventCount(); },
             [](const void* e, int i) { return static_cast<const Ev*>(e)->GetPersistentMethodName(i); }},
            BoxingOf<Ev>());
    }
};

}  // namespace detail

template <class T>
const ValueType& TypeOf() {
    static const ValueType vt = detail::TypeMaker<T>::Make();
    return vt;
}

template <class T>
ValueType detail::TypeMaker<std::vector<T>>::Make() {
    using L = std::vector<T>;
    return MakeListType(
        TypeOf<T>(),
        {[](const void* l) { return static_cast<const L*>(l)->size(); },
         [](void* l, size_t n) { static_cast<L*>(l)->resize(n); },
         [](const void* l, size_t i, void* out) { *static_cast<T*>(out) = (*static_cast<const L*>(l))[i]; },
         [](void* l, size_t i, const void* v) { (*static_cast<L*>(l))[i] = *static_cast<const T*>(v); }},
        BoxingOf<L>());
}

// clang-format off
#define IRONVALE_COMMON_VALUE_TYPES(X)                                                                  \
    X(bool) X(int) X(unsigned) X(long) X(unsigned long) X(long long) X(unsigned long long)             \
    X(float) X(double) X(std::string) X(Vector2) X(Vector3) X(Quaternion) X(Color) X(MessageArg)       \
    X(GameObject*) X(Ref<GameObject>) X(Transform*) X(TemplateRef) X(std::shared_ptr<AudioClip>)       \
    X(std::shared_ptr<Sprite>) X(std::shared_ptr<AnimatorController>) X(std::shared_ptr<Mesh>)         \
    X(std::shared_ptr<Material>)
// clang-format on
#define IRONVALE_EXTERN_VALUE_TYPE(T) extern template const ValueType& TypeOf<T>();
IRONVALE_COMMON_VALUE_TYPES(IRONVALE_EXTERN_VALUE_TYPE)
#undef IRONVALE_EXTERN_VALUE_TYPE

// A field of a component or record. `owner` is a pointer to the owning C++ object.
struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    std::function<void*(void*)> address;          // members; null for properties
    std::function<void(const void*, void*)> get;  // owner, out value
    std::function<void(void*, const void*)> set;  // owner, value
    float limit = 0;  // a float or vector whose numbers lie beyond ±limit is refused; 0: no limit

    bool Read(void* owner, const Json& v, ReadContext& ctx) const;
    void Copy(const void* from, void* to, const ObjectRemap& remap) const;
    Json Write(const void* owner) const;
    std::any Get(const void* owner) const;
    bool Append(void* owner, Object* item) const;
};

// An operation that event bindings can call. `target` is the owning C++ object (null for static
// operations); `args` hold one value per parameter, made by the parameter's ValueType.
struct OpInfo {
    std::string name;
    std::vector<const ValueType*> params;
    bool isStatic = false;
    std::function<void(void*, std::vector<std::any>&)> invoke;
};

struct ComponentTypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index base = typeid(void);                  // registered base class, or void
    std::function<std::unique_ptr<Component>()> factory;  // null for abstract classes
    std::function<void*(Component*)> cast;                // null when the component is not one
    std::function<Component*()> instance;                 // single-instance accessor, optional
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
};

class ComponentRegistry {
  public:
    static ComponentRegistry& Global();

    void Add(ComponentTypeInfo info);
    void AddRecord(std::type_index type, RecordInfo info);
    void AddEnum(std::type_index type, std::string name,
                 std::vector<std::pair<std::string, long long>> values);

    const ComponentTypeInfo* Find(std::string_view name) const;
    const ComponentTypeInfo* Find(std::type_index type) const;
    // The most derived registered class of a live component.
    const ComponentTypeInfo* TypeOfComponent(const Component& c) const;
    const ComponentTypeInfo* BaseOf(const ComponentTypeInfo& t) const;
    // Fields of the class and its registered bases, bases first, "enabled" first of all.
    std::vector<std::pair<const ComponentTypeInfo*, const FieldInfo*>> Fields(
        const ComponentTypeInfo& t) const;
    std::pair<const ComponentTypeInfo*, const FieldInfo*> FindField(const ComponentTypeInfo& t,
                                                                    std::string_view name) const;
    // Operations of that name (overloads differ in their parameter count), the class's own first.
    std::vector<std::pair<const ComponentTypeInfo*, const OpInfo*>> FindOps(const ComponentTypeInfo& t,
                                                                            std::string_view name) const;
    // Built-in operations on objects ("@Id.SetActive") and on the store ("Store.SetInt").
    std::vector<const OpInfo*> ObjectOps(std::string_view name) const;
    std::vector<const OpInfo*> StoreOps(std::string_view name) const;

    const RecordInfo* FindRecord(std::type_index type) const;
    // Names of an enum, in declaration order; null when the enum is not registered.
    const std::vector<std::pair<std::string, long long>>* EnumValues(std::type_index type) const;
    std::string EnumName(std::type_index type) const;

    // The first component of `className` (or a subclass) on `go`; null when none or unknown class.
    Component* FindComponent(const GameObject& go, std::string_view className) const;
    // Registered name of a C++ type for messages ("Button"), or "component".
    std::string NameOf(std::type_index type) const;
    std::vector<std::string> Names() const;

    // Applies a JSON value to a component's field by name (tests, tools).
    bool SetField(Component& c, std::string_view field, const Json& value, ReadContext& ctx) const;
    Json ReadField(const Component& c, std::string_view field) const;

  private:
    ComponentRegistry();
    std::map<std::string, ComponentTypeInfo, std::less<>> byName_;
    std::map<std::type_index, std::string> nameByType_;
    std::map<std::type_index, RecordInfo> records_;
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, long long>> values;
    };
    std::map<std::type_index, EnumInfo> enums_;
    ComponentTypeInfo componentRoot_;  // "enabled"
    std::vector<OpInfo> objectOps_;
    std::vector<OpInfo> storeOps_;
};

// Reads a list of calls into persistent calls of an event (defined with the event bindings).
bool ReadEventCalls(const Json& v, ReadContext& ctx, std::vector<std::unique_ptr<EventCall>>& out);

// ------------------------------------------------------------------ describing types

namespace detail {

template <class T>
struct CallableTraits : CallableTraits<decltype(&T::operator())> {};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...) const> {
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...) noexcept> {
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct CallableTraits<R (C::*)(A...) const noexcept> {
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...)> {
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct CallableTraits<R (*)(A...) noexcept> {
    using Args = std::tuple<A...>;
};

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class F, class Target, class... A, size_t... I>
void InvokeWith(F& f, Target* target, std::vector<std::any>& args, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<Target>)
        f(*std::any_cast<Bare<A>>(&args[I])...);
    else
        f(*target, *std::any_cast<Bare<A>>(&args[I])...);
}

// Operation from a callable taking (Target&, A...) or, for static ones, (A...).
template <class Target, class F, class... A>
OpInfo MakeOp(std::string name, F f, std::tuple<A...>*) {
    OpInfo op;
    op.name = std::move(name);
    op.params = {&TypeOf<Bare<A>>()...};
    op.isStatic = std::is_void_v<Target>;
    op.invoke = [f = std::move(f)](void* target, std::vector<std::any>& args) mutable {
        InvokeWith<F, Target, A...>(f, static_cast<Target*>(target), args, std::index_sequence_for<A...>{});
    };
    return op;
}

template <class Target, class Fn, class... A>
OpInfo MakeMemberOp(std::string name, Fn fn, std::tuple<A...>*) {
    auto f = [fn](Target& t, A... a) { (t.*fn)(std::forward<A>(a)...); };
    return MakeOp<Target>(std::move(name), f, static_cast<std::tuple<A...>*>(nullptr));
}

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

template <class Owner, class T>
FieldInfo MakeMemberField(std::string name, T Owner::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &TypeOf<T>();
    f.address = [member](void* owner) -> void* { return &(static_cast<Owner*>(owner)->*member); };
    f.get = [member](const void* owner, void* out) {
        *static_cast<T*>(out) = static_cast<const Owner*>(owner)->*member;
    };
    f.set = [member](void* owner, const void* v) {
        static_cast<Owner*>(owner)->*member = *static_cast<const T*>(v);
    };
    return f;
}

template <class T, class Owner, class G, class S>
FieldInfo MakeProperty(std::string name, G getter, S setter) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = &TypeOf<T>();
    f.get = [getter](const void* owner, void* out) {
        *static_cast<T*>(out) = getter(*static_cast<const Owner*>(owner));
    };
    f.set = [setter](void* owner, const void* v) {
        setter(*static_cast<Owner*>(owner), *static_cast<const T*>(v));
    };
    return f;
}

}  // namespace detail

template <class C>
class ComponentType {
  public:
    explicit ComponentType(ComponentTypeInfo& info) : info_(info) {}

    template <class T>
    ComponentType& Field(std::string name, T C::*member) {
        info_.fields.push_back(detail::MakeMemberField<C, T>(std::move(name), member));
        return *this;
    }
    // A field written through accessors: getter(const C&) -> T, setter(C&, T).
    template <class T, class G, class S>
    ComponentType& Property(std::string name, G getter, S setter) {
        info_.fields.push_back(
            detail::MakeProperty<T, C>(std::move(name), std::move(getter), std::move(setter)));
        return *this;
    }
    // The field described last refuses numbers beyond ±limit (a float or vector): sizes and offsets
    // of shapes stay within the world's range.
    ComponentType& Within(float limit) {
        info_.fields.back().limit = limit;
        return *this;
    }
    // A member function (of C or a base), or a callable taking (C&, args...).
    template <class F>
    ComponentType& Operation(std::string name, F f) {
        if constexpr (std::is_member_function_pointer_v<F>) {
            using Args = typename detail::CallableTraits<F>::Args;
            info_.ops.push_back(detail::MakeMemberOp<C>(std::move(name), f, static_cast<Args*>(nullptr)));
        } else {
            using Args = typename detail::DropFirst<typename detail::CallableTraits<F>::Args>::type;
            info_.ops.push_back(
                detail::MakeOp<C>(std::move(name), std::move(f), static_cast<Args*>(nullptr)));
        }
        return *this;
    }
    // "Class.Method" with no target object: a static function or a callable taking (args...).
    template <class F>
    ComponentType& Static(std::string name, F f) {
        using Args = typename detail::CallableTraits<F>::Args;
        info_.ops.push_back(detail::MakeOp<void>(std::move(name), std::move(f), static_cast<Args*>(nullptr)));
        return *this;
    }
    // How "Class.Method" finds the single instance; without it, the first one in the loaded scenes.
    template <class F>
    ComponentType& Instance(F f) {
        info_.instance = [f = std::move(f)]() -> Component* { return f(); };
        return *this;
    }
    // The registered base class whose fields and operations this class inherits.
    template <class B>
    ComponentType& Base() {
        static_assert(std::is_base_of_v<B, C>);
        info_.base = typeid(B);
        return *this;
    }

  private:
    ComponentTypeInfo& info_;
};

template <class R>
class RecordType {
  public:
    explicit RecordType(RecordInfo& info) : info_(info) {}
    template <class T>
    RecordType& Field(std::string name, T R::*member) {
        info_.fields.push_back(detail::MakeMemberField<R, T>(std::move(name), member));
        return *this;
    }

  private:
    RecordInfo& info_;
};

template <class E>
class EnumType {
  public:
    EnumType& Value(std::string name, E value) {
        values.emplace_back(std::move(name), static_cast<long long>(value));
        return *this;
    }
    std::vector<std::pair<std::string, long long>> values;
};

template <class C>
struct ComponentRegistrar {
    ComponentRegistrar(const char* name, void (*describe)(ComponentType<C>&)) {
        ComponentTypeInfo info;
        info.name = name;
        info.type = typeid(C);
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            info.factory = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
        info.cast = [](Component* c) -> void* { return dynamic_cast<C*>(c); };
        ComponentType<C> type(info);
        describe(type);
        ComponentRegistry::Global().Add(std::move(info));
    }
};

template <class R>
struct RecordRegistrar {
    RecordRegistrar(const char* name, void (*describe)(RecordType<R>&)) {
        static_assert(std::is_default_constructible_v<R> && std::is_copy_assignable_v<R>);
        RecordInfo info;
        info.name = name;
        RecordType<R> type(info);
        describe(type);
        ComponentRegistry::Global().AddRecord(typeid(R), std::move(info));
    }
};

template <class E>
struct EnumRegistrar {
    EnumRegistrar(const char* name, void (*describe)(EnumType<E>&)) {
        static_assert(std::is_enum_v<E>);
        EnumType<E> type;
        describe(type);
        ComponentRegistry::Global().AddEnum(typeid(E), name, std::move(type.values));
    }
};

#define IRONVALE_CAT2(a, b) a##b
#define IRONVALE_CAT(a, b) IRONVALE_CAT2(a, b)

// Describes a component class; the body receives `type` (ComponentType<Class>&).
#define IRONVALE_COMPONENT_AS(Class, Name)                                                        \
    static void IRONVALE_CAT(ironvale_describe_, __LINE__)(::engine::ComponentType<Class>&);      \
    static const ::engine::ComponentRegistrar<Class> IRONVALE_CAT(ironvale_registrar_, __LINE__)( \
        Name, &IRONVALE_CAT(ironvale_describe_, __LINE__));                                       \
    static void IRONVALE_CAT(ironvale_describe_,                                                  \
                             __LINE__)([[maybe_unused]] ::engine::ComponentType<Class> & type)
#define IRONVALE_COMPONENT(Class) IRONVALE_COMPONENT_AS(Class, #Class)

// Describes a plain record used as a field value (an element of `adsArray`); body receives `type`.
#define IRONVALE_RECORD_AS(Record, Name)                                                               \
    static void IRONVALE_CAT(ironvale_record_, __LINE__)(::engine::RecordType<Record>&);               \
    static const ::engine::RecordRegistrar<Record> IRONVALE_CAT(ironvale_record_registrar_, __LINE__)( \
        Name, &IRONVALE_CAT(ironvale_record_, __LINE__));                                              \
    static void IRONVALE_CAT(ironvale_record_, __LINE__)([[maybe_unused]] ::engine::RecordType<Record> & type)
#define IRONVALE_RECORD(Record) IRONVALE_RECORD_AS(Record, #Record)

// Names of an enum as content writes them; body receives `type` and calls type.Value("Name", E::Name).
#define IRONVALE_ENUM_AS(Enum, Name)                                                             \
    static void IRONVALE_CAT(ironvale_enum_, __LINE__)(::engine::EnumType<Enum>&);               \
    static const ::engine::EnumRegistrar<Enum> IRONVALE_CAT(ironvale_enum_registrar_, __LINE__)( \
        Name, &IRONVALE_CAT(ironvale_enum_, __LINE__));                                          \
    static void IRONVALE_CAT(ironvale_enum_, __LINE__)([[maybe_unused]] ::engine::EnumType<Enum> & type)
#define IRONVALE_ENUM(Enum) IRONVALE_ENUM_AS(Enum, #Enum)

}  // namespace engine
