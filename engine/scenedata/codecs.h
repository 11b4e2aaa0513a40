/*
 * Turns JSON into typed field values and back through one `Codec` per type or family of types,
 * each with Name, Read, Copy and Write, plus FromObject where an engine object can supply the
 * value. `TypeMaker` wraps these static functions in a `ValueType` that works on untyped pointers,
 * so callers need not know the field's type. Codecs that parse a value here write the field only
 * after its checks pass.
 */
#pragma once
// How the common field values are read from content, copied into a cloned object and written back:
// numbers, text, vectors, colours, message arguments, objects, templates and assets. They are compiled
// once (codecs.cpp); the per-class kinds (component references, enums, records, lists, call lists) are
// described in registry.h. A new kind of plain value gets a Codec specialisation here and a place in
// IRONVALE_COMMON_VALUE_TYPES.
#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/game_object.h"
#include "engine/scenedata/registry.h"

namespace engine {

namespace codec {

// Helpers shared by the templates (registry.cpp).
bool ReadObjectRef(const Json& v, ReadContext& ctx, GameObject*& out);
// The two function pointers carry what depends on the component class, the type test and the
// search on an object, so one compiled function can serve different classes.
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
// `out` needs room for `n` floats.
bool ReadNumberArray(const Json& v, ReadContext& ctx, float* out, size_t n);
// A JSON number as a float; false for anything else, infinity included, and for numbers beyond a
// float's range (converting those is undefined).
bool ToFloat(const Json& v, float& out);
bool ReadMessageArg(const Json& v, ReadContext& ctx, MessageArg& out);
Json WriteMessageArg(const MessageArg& a);
// Returns nothing, so callers write `return FailExpected(...), false;` to report and fail in one
// statement.
void FailExpected(ReadContext& ctx, const std::string& what, const Json& got);
// False, with the error recorded, when one of `n` numbers lies beyond ±limit (the world's range).
bool CheckWithin(const float* values, size_t n, float limit, const Json& got, ReadContext& ctx);

// "[i]" for places in messages (built by appending: g++ 12 misreads `"[" + std::string` at -O3).
inline std::string IndexPlace(size_t i, const char* before = "[") {
    // IndexPlace(3) gives "[3]". The closing bracket is added here, so another `before` has to end
    // with the opening one, as "calls[" would.
    std::string s(before);
    s += std::to_string(i);
    s += ']';
    return s;
}

template <class T>
T* MapAs(T* p, const ObjectRemap& remap) {
    // The cast is unchecked: the remap must return an object of the same class as the one it was
    // given. Null is handled here and does not reach it.
    return p ? static_cast<T*>(remap.Map(p)) : nullptr;
}

// There is no general definition, so a type without a codec fails to compile. `Enable` lets a
// specialisation cover a family, such as the integers, by a condition.
template <class T, class Enable = void>
struct Codec;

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
        // 3.0 is refused here, since JSON numbers written with a fraction are held as floating
        // point.
        if (!v.is_number_integer()) return FailExpected(ctx, "an integer", v), false;
        // The parser keeps non-negative integers as unsigned, so values above the long long range
        // are compared without wrapping. For an 8-bit unsigned field, 300 > 255 fails.
        if (v.is_number_unsigned()) {
            const auto u = v.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                return FailExpected(ctx, "an integer in range", v), false;
            out = static_cast<T>(u);
            return true;
        }
        const auto i = v.get<long long>();
        // The lower bound is compared as signed, so -1 fails for an unsigned T, whose minimum is
        // 0. The upper bound is compared as unsigned because the maximum of a 64-bit unsigned T
        // does not fit a long long; `i > 0` keeps negatives out of that conversion, which would
        // make them huge.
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
        // Checked as a double before narrowing: 1e39 is finite but beyond a float's maximum of
        // about 3.4e38, so a float field refuses it. Whole numbers are accepted too, 3 becoming
        // 3.0.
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
        // Read into a local first, so a list that fails halfway leaves `out` as it was.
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
        // One rotation has several sets of Euler angles, so those written may differ from those
        // read. Copy keeps the quaternion and avoids the conversion.
        const Vector3 e = EulerAngles(q);
        return Json::array({e.x, e.y, e.z});
    }
};

template <>
struct Codec<Color> {
    static std::string Name() { return "colour \"#rrggbb\" or \"#rrggbbaa\""; }
    static bool Read(const Json& v, Color& out, ReadContext& ctx) {
        // A value of another JSON type and a string that does not parse both fall through to the
        // same error, where the name doubles as the expected format.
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
        // A component stands for the object it sits on. Null and other kinds of object both give
        // null, and the result is still true, unlike a component reference, which refuses what
        // does not fit.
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
        // A Ref whose object is gone yields null, so the copy becomes empty.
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
        // The remap is asked for the owning object, which CopyTree records, and the transform is
        // taken from the result.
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
// Each specialisation names the prefix used in content and the library table for one asset class;
// defining one is what enables the shared_ptr codec below for that class.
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

// Chosen only when `AssetKind<A>` has a prefix, so other shared_ptr types do not match it.
template <class A>
struct Codec<std::shared_ptr<A>, std::void_t<decltype(AssetKind<A>::prefix)>> {
    static std::string Name() { return std::string(AssetKind<A>::prefix) + " asset"; }
    static bool Read(const Json& v, std::shared_ptr<A>& out, ReadContext& ctx) {
        // Null is a valid value meaning no asset, so it clears the field and succeeds.
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        // For "clip:door" the prefix is "clip:", five characters, and the name looked up is
        // "door". `rfind` from position 0 matches only at the start, so "sprite:door" is refused
        // for a clip.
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
        // The field shares the asset held by the table, and Copy shares it again instead of
        // duplicating it.
        out = it->second;
        return true;
    }
    static void Copy(const std::shared_ptr<A>& s, std::shared_ptr<A>& d, const ObjectRemap&) { d = s; }
    static Json Write(const std::shared_ptr<A>& v) {
        // The text reads back only when the asset's name is also its key in the table.
        return v ? Json(std::string(AssetKind<A>::prefix) + ":" + v->name) : Json();
    }
};

// Tests only that the call compiles. `TypeMaker` uses it to tell references from plain values.
template <class C, class T>
concept HasFromObject = requires(Object* o, T& t) {
    C::FromObject(o, t);
};

}  // namespace codec

namespace detail {

// The description of a common value, from its Codec.
template <class T>
struct TypeMaker<T, std::enable_if_t<kCommonValue<T>>> {
    // The lambdas cast their untyped pointers without a check, so each pointer passed in must
    // refer to a T.
    static ValueType Make() {
        using C = codec::Codec<T>;
        ValueType v;
        v.name = [] { return C::Name(); };
        v.read = [](const Json& j, void* p, ReadContext& ctx) {
            return C::Read(j, *static_cast<T*>(p), ctx);
        };
        v.copy = [](const void* s, void* d, const ObjectRemap& r) {
            C::Copy(*static_cast<const T*>(s), *static_cast<T*>(d), r);
        };
        v.write = [](const void* p) { return C::Write(*static_cast<const T*>(p)); };
        if constexpr (codec::HasFromObject<C, T>) {
            // Both are set together: MakeListType offers append when `reference` is set and then
            // calls `fromObject` without testing it.
            v.reference = true;
            v.fromObject = [](Object* o, void* p) { return C::FromObject(o, *static_cast<T*>(p)); };
        }
        if constexpr (std::is_arithmetic_v<T>) {
            v.arithmetic = true;
            // A double holds integers exactly up to 2^53; larger 64-bit values may be rounded.
            v.toNumber = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
            v.fromNumber = [](double d, void* p) {
                // A bool takes any non-zero number as true. Integers round to the nearest with
                // halves away from zero, 2.5 to 3 and -2.5 to -3; a float given 1e39 becomes its
                // largest value.
                if constexpr (std::is_same_v<T, bool>)
                    *static_cast<T*>(p) = d != 0;
                else if constexpr (std::is_integral_v<T>)
                    *static_cast<T*>(p) = static_cast<T>(std::llround(d));
                else  // saturates: a double beyond a float's range does not convert
                    *static_cast<T*>(p) = static_cast<T>(std::clamp<double>(
                        d, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()));
            };
        }
        // Lets list code hold a T in a std::any: `make` creates a default one and `unbox` finds
        // the value inside, as ReadElement does.
        const Boxing boxing = BoxingOf<T>();
        v.type = boxing.type;
        v.makeDefault = boxing.make;
        v.unbox = boxing.unbox;
        return v;
    }
};

}  // namespace detail

}  // namespace engine
