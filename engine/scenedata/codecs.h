#pragma once
// How each field type is read from content, copied into a cloned object and written back.
// Included by registry.h; new kinds of field values get a Codec specialisation here.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/game_object.h"

namespace engine {

namespace codec {

// Helpers shared by the templates (registry.cpp).
bool ReadObjectRef(const Json& v, ReadContext& ctx, GameObject*& out);
bool ReadComponentRef(const Json& v, ReadContext& ctx, std::type_index want, bool (*isWanted)(Component*),
                      Component* (*firstOn)(GameObject&), Component*& out);
bool ReadTemplateRef(const Json& v, ReadContext& ctx, TemplateRef& out);
bool ReadEnum(const Json& v, ReadContext& ctx, std::type_index type, long long& out);
Json WriteEnum(std::type_index type, long long value);
std::string EnumTypeName(std::type_index type);
bool ReadRecord(const Json& v, ReadContext& ctx, std::type_index type, void* out);
void CopyRecord(std::type_index type, const void* from, void* to, const ObjectRemap& remap);
Json WriteRecord(std::type_index type, const void* value);
std::string RecordTypeName(std::type_index type);
std::string ComponentTypeName(std::type_index type);
Json WriteObjectRef(const GameObject* go);
Json WriteComponentRef(const Component* c);
Json WriteTemplateRef(const TemplateRef& t);
bool ReadNumberArray(const Json& v, ReadContext& ctx, float* out, size_t n);
// A JSON number as a float; false for anything else, infinity included, and for numbers beyond a
// float's range (converting those is undefined).
bool ToFloat(const Json& v, float& out);
bool ReadMessageArg(const Json& v, ReadContext& ctx, MessageArg& out);
Json WriteMessageArg(const MessageArg& a);
void FailExpected(ReadContext& ctx, const std::string& what, const Json& got);
// False, with the error recorded, when one of `n` numbers lies beyond ±limit (the world's range).
bool CheckWithin(const float* values, size_t n, float limit, const Json& got, ReadContext& ctx);

// "[i]" for places in messages (built by appending: g++ 12 misreads `"[" + std::string` at -O3).
inline std::string IndexPlace(size_t i, const char* before = "[") {
    std::string s(before);
    s += std::to_string(i);
    s += ']';
    return s;
}

template <class T>
T* MapAs(T* p, const ObjectRemap& remap) {
    return p ? static_cast<T*>(remap.Map(p)) : nullptr;
}

// Records (plain structs described with IRONVALE_RECORD) and enums (IRONVALE_ENUM).
template <class T, class Enable = void>
struct Codec {
    static_assert(std::is_class_v<T>, "this type cannot be a content field");
    static std::string Name() { return RecordTypeName(typeid(T)); }
    static bool Read(const Json& v, T& out, ReadContext& ctx) { return ReadRecord(v, ctx, typeid(T), &out); }
    static void Copy(const T& s, T& d, const ObjectRemap& r) { CopyRecord(typeid(T), &s, &d, r); }
    static Json Write(const T& v) { return WriteRecord(typeid(T), &v); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Name() { return EnumTypeName(typeid(E)); }
    static bool Read(const Json& v, E& out, ReadContext& ctx) {
        long long raw = 0;
        if (!ReadEnum(v, ctx, typeid(E), raw)) return false;
        out = static_cast<E>(raw);
        return true;
    }
    static void Copy(const E& s, E& d, const ObjectRemap&) { d = s; }
    static Json Write(const E& v) { return WriteEnum(typeid(E), static_cast<long long>(v)); }
};

template <>
struct Codec<bool> {
    static std::string Name() { return "bool"; }
    static bool Read(const Json& v, bool& out, ReadContext& ctx) {
        if (!v.is_boolean()) return FailExpected(ctx, "true or false", v), false;
        out = v.get<bool>();
        return true;
    }
    static void Copy(const bool& s, bool& d, const ObjectRemap&) { d = s; }
    static Json Write(const bool& v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string Name() { return "integer"; }
    static bool Read(const Json& v, T& out, ReadContext& ctx) {
        if (!v.is_number_integer()) return FailExpected(ctx, "an integer", v), false;
        if (v.is_number_unsigned()) {
            const auto u = v.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                return FailExpected(ctx, "an integer in range", v), false;
            out = static_cast<T>(u);
            return true;
        }
        const auto i = v.get<long long>();
        if (i < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (i > 0 && static_cast<unsigned long long>(i) >
                          static_cast<unsigned long long>(std::numeric_limits<T>::max())))
            return FailExpected(ctx, "an integer in range", v), false;
        out = static_cast<T>(i);
        return true;
    }
    static void Copy(const T& s, T& d, const ObjectRemap&) { d = s; }
    static Json Write(const T& v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string Name() { return "number"; }
    static bool Read(const Json& v, T& out, ReadContext& ctx) {
        if (!v.is_number()) return FailExpected(ctx, "a number", v), false;
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            return FailExpected(ctx, "a finite number", v), false;
        out = static_cast<T>(d);
        return true;
    }
    static void Copy(const T& s, T& d, const ObjectRemap&) { d = s; }
    static Json Write(const T& v) { return v; }
};

template <>
struct Codec<std::string> {
    static std::string Name() { return "text"; }
    static bool Read(const Json& v, std::string& out, ReadContext& ctx) {
        if (!v.is_string()) return FailExpected(ctx, "a string", v), false;
        out = v.get<std::string>();
        return true;
    }
    static void Copy(const std::string& s, std::string& d, const ObjectRemap&) { d = s; }
    static Json Write(const std::string& v) { return v; }
};

template <>
struct Codec<Vector2> {
    static std::string Name() { return "vector [x, y]"; }
    static bool Read(const Json& v, Vector2& out, ReadContext& ctx) {
        float f[2];
        if (!ReadNumberArray(v, ctx, f, 2)) return false;
        out = {f[0], f[1]};
        return true;
    }
    static void Copy(const Vector2& s, Vector2& d, const ObjectRemap&) { d = s; }
    static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vector3> {
    static std::string Name() { return "vector [x, y, z]"; }
    static bool Read(const Json& v, Vector3& out, ReadContext& ctx) {
        float f[3];
        if (!ReadNumberArray(v, ctx, f, 3)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    }
    static void Copy(const Vector3& s, Vector3& d, const ObjectRemap&) { d = s; }
    static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quaternion> {
    static std::string Name() { return "rotation [x, y, z]"; }
    static bool Read(const Json& v, Quaternion& out, ReadContext& ctx) {
        float f[3];
        if (!ReadNumberArray(v, ctx, f, 3)) return false;
        out = Euler(f[0], f[1], f[2]);
        return true;
    }
    static void Copy(const Quaternion& s, Quaternion& d, const ObjectRemap&) { d = s; }
    static Json Write(const Quaternion& q) {
        const Vector3 e = EulerAngles(q);
        return Json::array({e.x, e.y, e.z});
    }
};

template <>
struct Codec<Color> {
    static std::string Name() { return "colour \"#rrggbb\" or \"#rrggbbaa\""; }
    static bool Read(const Json& v, Color& out, ReadContext& ctx) {
        if (v.is_string())
            if (auto c = Color::Parse(v.get<std::string>())) {
                out = *c;
                return true;
            }
        return FailExpected(ctx, Name(), v), false;
    }
    static void Copy(const Color& s, Color& d, const ObjectRemap&) { d = s; }
    static Json Write(const Color& v) { return v.ToHex(); }
};

template <>
struct Codec<MessageArg> {
    static std::string Name() { return "message argument"; }
    static bool Read(const Json& v, MessageArg& out, ReadContext& ctx) { return ReadMessageArg(v, ctx, out); }
    static void Copy(const MessageArg& s, MessageArg& d, const ObjectRemap&) { d = s; }
    static Json Write(const MessageArg& v) { return WriteMessageArg(v); }
};

// ---------------------------------------------------------------- references

template <>
struct Codec<GameObject*> {
    static std::string Name() { return "object"; }
    static bool Read(const Json& v, GameObject*& out, ReadContext& ctx) { return ReadObjectRef(v, ctx, out); }
    static void Copy(GameObject* const& s, GameObject*& d, const ObjectRemap& r) { d = MapAs(s, r); }
    static Json Write(GameObject* const& v) { return WriteObjectRef(v); }
    static bool FromObject(Object* o, GameObject*& out) {
        if (auto* c = dynamic_cast<Component*>(o)) o = &c->gameObject();
        out = dynamic_cast<GameObject*>(o);
        return true;
    }
};

template <>
struct Codec<Ref<GameObject>> {
    static std::string Name() { return "object"; }
    static bool Read(const Json& v, Ref<GameObject>& out, ReadContext& ctx) {
        GameObject* go = nullptr;
        if (!ReadObjectRef(v, ctx, go)) return false;
        out = go;
        return true;
    }
    static void Copy(const Ref<GameObject>& s, Ref<GameObject>& d, const ObjectRemap& r) {
        d = MapAs(s.get(), r);
    }
    static Json Write(const Ref<GameObject>& v) { return WriteObjectRef(v.get()); }
    static bool FromObject(Object* o, Ref<GameObject>& out) {
        GameObject* go = nullptr;
        Codec<GameObject*>::FromObject(o, go);
        out = go;
        return true;
    }
};

template <>
struct Codec<Transform*> {
    static std::string Name() { return "transform"; }
    static bool Read(const Json& v, Transform*& out, ReadContext& ctx) {
        GameObject* go = nullptr;
        if (!ReadObjectRef(v, ctx, go)) return false;
        out = go ? &go->transform() : nullptr;
        return true;
    }
    static void Copy(Transform* const& s, Transform*& d, const ObjectRemap& r) {
        GameObject* go = s ? MapAs(&s->gameObject(), r) : nullptr;
        d = go ? &go->transform() : nullptr;
    }
    static Json Write(Transform* const& v) { return WriteObjectRef(v ? &v->gameObject() : nullptr); }
    static bool FromObject(Object* o, Transform*& out) {
        GameObject* go = nullptr;
        Codec<GameObject*>::FromObject(o, go);
        out = go ? &go->transform() : nullptr;
        return true;
    }
};

template <class T>
bool IsComponentOf(Component* c) {
    return dynamic_cast<T*>(c) != nullptr;
}
template <class T>
Component* FirstComponentOf(GameObject& go) {
    return go.GetComponent<T>();
}
template <class T>
bool ComponentFromObject(Object* o, T*& out) {
    out = nullptr;
    if (!o) return true;
    if (auto* c = dynamic_cast<Component*>(o)) {
        out = dynamic_cast<T*>(c);
        return out != nullptr;
    }
    if (auto* go = dynamic_cast<GameObject*>(o)) out = go->GetComponent<T>();
    return out != nullptr;
}

template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Name() { return ComponentTypeName(typeid(T)); }
    static bool Read(const Json& v, T*& out, ReadContext& ctx) {
        Component* c = nullptr;
        if (!ReadComponentRef(v, ctx, typeid(T), &IsComponentOf<T>, &FirstComponentOf<T>, c)) return false;
        out = dynamic_cast<T*>(c);
        return true;
    }
    static void Copy(T* const& s, T*& d, const ObjectRemap& r) { d = MapAs(s, r); }
    static Json Write(T* const& v) { return WriteComponentRef(v); }
    static bool FromObject(Object* o, T*& out) { return ComponentFromObject(o, out); }
};

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Name() { return ComponentTypeName(typeid(T)); }
    static bool Read(const Json& v, Ref<T>& out, ReadContext& ctx) {
        T* p = nullptr;
        if (!Codec<T*>::Read(v, p, ctx)) return false;
        out = p;
        return true;
    }
    static void Copy(const Ref<T>& s, Ref<T>& d, const ObjectRemap& r) { d = MapAs(s.get(), r); }
    static Json Write(const Ref<T>& v) { return WriteComponentRef(v.get()); }
    static bool FromObject(Object* o, Ref<T>& out) {
        T* p = nullptr;
        const bool ok = ComponentFromObject(o, p);
        out = p;
        return ok;
    }
};

template <>
struct Codec<TemplateRef> {
    static std::string Name() { return "template"; }
    static bool Read(const Json& v, TemplateRef& out, ReadContext& ctx) {
        return ReadTemplateRef(v, ctx, out);
    }
    static void Copy(const TemplateRef& s, TemplateRef& d, const ObjectRemap&) { d = s; }
    static Json Write(const TemplateRef& v) { return WriteTemplateRef(v); }
};

// ---------------------------------------------------------------- assets

template <class A>
struct AssetKind;
template <>
struct AssetKind<AudioClip> {
    static constexpr const char* prefix = "clip";
    static auto& Table(AssetLibrary& l) { return l.clips; }
};
template <>
struct AssetKind<Sprite> {
    static constexpr const char* prefix = "sprite";
    static auto& Table(AssetLibrary& l) { return l.sprites; }
};
template <>
struct AssetKind<AnimatorController> {
    static constexpr const char* prefix = "anim";
    static auto& Table(AssetLibrary& l) { return l.controllers; }
};
template <>
struct AssetKind<Mesh> {
    static constexpr const char* prefix = "mesh";
    static auto& Table(AssetLibrary& l) { return l.meshes; }
};
template <>
struct AssetKind<Material> {
    static constexpr const char* prefix = "mat";
    static auto& Table(AssetLibrary& l) { return l.materials; }
};

template <class A>
struct Codec<std::shared_ptr<A>, std::void_t<decltype(AssetKind<A>::prefix)>> {
    static std::string Name() { return std::string(AssetKind<A>::prefix) + " asset"; }
    static bool Read(const Json& v, std::shared_ptr<A>& out, ReadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        const std::string prefix = std::string(AssetKind<A>::prefix) + ":";
        if (!v.is_string() || v.get<std::string>().rfind(prefix, 0) != 0)
            return FailExpected(ctx, "\"" + prefix + "name\" or null", v), false;
        const std::string name = v.get<std::string>().substr(prefix.size());
        auto& table = AssetKind<A>::Table(ctx.assets());
        auto it = table.find(name);
        if (it == table.end()) {
            ctx.Fail("no " + std::string(AssetKind<A>::prefix) + " asset named '" + name +
                     "' in the asset manifest");
            return false;
        }
        out = it->second;
        return true;
    }
    static void Copy(const std::shared_ptr<A>& s, std::shared_ptr<A>& d, const ObjectRemap&) { d = s; }
    static Json Write(const std::shared_ptr<A>& v) {
        return v ? Json(std::string(AssetKind<A>::prefix) + ":" + v->name) : Json();
    }
};

// ---------------------------------------------------------------- events and lists

template <class... A>
struct Codec<BasicEvent<A...>> {
    static std::string Name() { return "list of calls"; }
    static bool Read(const Json& v, BasicEvent<A...>& out, ReadContext& ctx) {
        std::vector<std::unique_ptr<EventCall>> calls;
        if (!ReadEventCalls(v, ctx, calls)) return false;
        out.ClearPersistentCalls();
        for (auto& c : calls) out.AddPersistentCall(std::move(c));
        return true;
    }
    static void Copy(const BasicEvent<A...>& s, BasicEvent<A...>& d, const ObjectRemap& r) {
        d.CopyPersistentFrom(s, r);
    }
    static Json Write(const BasicEvent<A...>& v) {
        Json out = Json::array();
        for (int i = 0; i < v.GetPersistentEventCount(); ++i) out.push_back(v.GetPersistentMethodName(i));
        return out;
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string Name() { return "list of " + Codec<T>::Name(); }
    static bool Read(const Json& v, std::vector<T>& out, ReadContext& ctx) {
        if (v.is_array()) {
            std::vector<T> items(v.size());
            bool ok = true;
            for (size_t i = 0; i < v.size(); ++i) {
                PlaceGuard place(ctx, IndexPlace(i));
                ok = Codec<T>::Read(v[i], items[i], ctx) && ok;
            }
            out = std::move(items);
            return ok;
        }
        if (v.is_object()) {  // sparse: {"index": value}
            std::vector<std::pair<size_t, const Json*>> entries;
            size_t length = ctx.sparseListLength();
            for (auto it = v.begin(); it != v.end(); ++it) {
                const std::string& key = it.key();
                if (key.empty() || key.size() > 4 ||
                    key.find_first_not_of("0123456789") != std::string::npos) {
                    ctx.Fail("sparse list index '" + key + "' is not a number");
                    return false;
                }
                const size_t index = std::stoul(key);
                entries.emplace_back(index, &it.value());
                length = std::max(length, index + 1);
            }
            std::vector<T> items(length);
            bool ok = true;
            for (auto& [index, value] : entries) {
                PlaceGuard place(ctx, IndexPlace(index));
                ok = Codec<T>::Read(*value, items[index], ctx) && ok;
            }
            out = std::move(items);
            return ok;
        }
        return FailExpected(ctx, "a list", v), false;
    }
    static void Copy(const std::vector<T>& s, std::vector<T>& d, const ObjectRemap& r) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) Codec<T>::Copy(s[i], d[i], r);
    }
    static Json Write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(Codec<T>::Write(e));
        return out;
    }
};

template <class C, class T>
concept HasFromObject = requires(Object* o, T& t) {
    C::FromObject(o, t);
};

}  // namespace codec

template <class T>
const ValueType& TypeOf() {
    static const ValueType vt = [] {
        using C = codec::Codec<T>;
        ValueType v;
        v.name = [] { return C::Name(); };
        v.type = typeid(T);
        v.read = [](const Json& j, void* p, ReadContext& ctx) {
            return C::Read(j, *static_cast<T*>(p), ctx);
        };
        v.copy = [](const void* s, void* d, const ObjectRemap& r) {
            C::Copy(*static_cast<const T*>(s), *static_cast<T*>(d), r);
        };
        v.write = [](const void* p) { return C::Write(*static_cast<const T*>(p)); };
        if constexpr (codec::HasFromObject<C, T>) {
            v.reference = true;
            v.fromObject = [](Object* o, void* p) { return C::FromObject(o, *static_cast<T*>(p)); };
        }
        if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>) {
            using E = typename T::value_type;
            if constexpr (std::is_same_v<T, std::vector<E>> && codec::HasFromObject<codec::Codec<E>, E>) {
                v.append = [](void* p, Object* o) {
                    E item{};
                    if (!codec::Codec<E>::FromObject(o, item)) return false;
                    static_cast<T*>(p)->push_back(item);
                    return true;
                };
            }
        }
        if constexpr (std::is_arithmetic_v<T>) {
            v.arithmetic = true;
            v.toNumber = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
            v.fromNumber = [](double d, void* p) {
                if constexpr (std::is_same_v<T, bool>)
                    *static_cast<T*>(p) = d != 0;
                else if constexpr (std::is_integral_v<T>)
                    *static_cast<T*>(p) = static_cast<T>(std::llround(d));
                else  // saturates: a double beyond a float's range does not convert
                    *static_cast<T*>(p) = static_cast<T>(std::clamp<double>(
                        d, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()));
            };
        }
        v.makeDefault = [] { return std::any(T{}); };
        v.unbox = [](std::any& a) -> void* { return std::any_cast<T>(&a); };
        return v;
    }();
    return vt;
}

}  // namespace engine
