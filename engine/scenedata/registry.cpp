/*
 * Keeps the process-wide tables of component classes, records and enums, and uses them to turn
 * JSON content into field values and back. Types have to be registered before content that uses
 * them is read. A field is looked up from the component's own class up through its bases to a
 * built-in root class, and its FieldInfo then hands the JSON to the functions of its value type.
 * Record, enum and component reference codecs go back to the same tables, so records can nest. Bad
 * content is reported through the ReadContext and a false return, while a repeated registration
 * throws.
 */
#include "engine/scenedata/registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/scenedata/clone.h"
#include "engine/scenedata/codecs.h"
#include "engine/store.h"
#include "engine/template.h"

namespace engine {

// ---------------------------------------------------------------- fields

namespace {

// The numbers of a float, Vector2 or Vector3 value (the kinds a limit applies to).
size_t Numbers(const ValueType& t, const void* value, float out[3]) {
    if (t.type == typeid(float)) {
        out[0] = *static_cast<const float*>(value);
        return 1;
    }
    if (t.type == typeid(Vector2)) {
        const auto& v = *static_cast<const Vector2*>(value);
        out[0] = v.x, out[1] = v.y;
        return 2;
    }
    if (t.type == typeid(Vector3)) {
        const auto& v = *static_cast<const Vector3*>(value);
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
        return 3;
    }
    // Other types yield no numbers, and CheckWithin accepts an empty range, so a limit set on such
    // a field has no effect.
    return 0;
}

// Runs after the value has been read. The JSON `v` is passed along only so that the error can
// quote what the content said.
bool WithinLimit(const FieldInfo& f, const void* value, const Json& v, ReadContext& ctx) {
    // Zero or a negative limit means the field is unlimited.
    if (f.limit <= 0) return true;
    float numbers[3];
    // `numbers` is filled by the call to Numbers in the argument list. That is sound because
    // CheckWithin gets only the pointer and looks at the array after its arguments have been
    // evaluated.
    return codec::CheckWithin(numbers, Numbers(*f.type, value, numbers), f.limit, v, ctx);
}

}  // namespace

// A field is either a plain member, reached through `address`, or a property with `get` and `set`.
// Members are read in place; properties go through a temporary box, and `set` runs only once the
// value has been read and is within the limit.
bool FieldInfo::Read(void* owner, const Json& v, ReadContext& ctx) const {
    if (address) {
        // A refused value may stay in the member: the load fails and nothing of it wakes.
        void* member = address(owner);
        return type->read(v, member, ctx) && WithinLimit(*this, member, v, ctx);
    }
    // The box starts from the property's current value, not the type's default, because a reader
    // may fill in only part of it: ReadRecord leaves fields absent from the JSON as they were.
    std::any box = type->makeDefault();
    void* value = type->unbox(box);
    get(owner, value);
    if (!type->read(v, value, ctx) || !WithinLimit(*this, value, v, ctx)) return false;
    set(owner, value);
    return true;
}

// `remap` is handed to the value type's copy function, which gets the chance to redirect object
// references while copying. The const_cast is needed because `address` takes a mutable pointer;
// the source is only read.
void FieldInfo::Copy(const void* from, void* to, const ObjectRemap& remap) const {
    if (address) {
        type->copy(address(const_cast<void*>(from)), address(to), remap);
        return;
    }
    std::any src = type->makeDefault();
    // The target's present value is loaded too, so whatever the copy function leaves alone
    // survives the `set` below. CopyRecord, for one, writes nothing when the record type is
    // unregistered.
    std::any dst = type->makeDefault();
    get(from, type->unbox(src));
    get(to, type->unbox(dst));
    type->copy(type->unbox(src), type->unbox(dst), remap);
    set(to, type->unbox(dst));
}

Json FieldInfo::Write(const void* owner) const {
    if (address) return type->write(address(const_cast<void*>(owner)));
    std::any box = type->makeDefault();
    get(owner, type->unbox(box));
    return type->write(type->unbox(box));
}

// Returns a detached value for properties and plain members alike, so changing the result does not
// touch the owner.
std::any FieldInfo::Get(const void* owner) const {
    std::any box = type->makeDefault();
    get(owner, type->unbox(box));
    return box;
}

// Adds one item to a list-like field. False means the value type has no append function or that
// function refused the item; a property is then not set at all.
bool FieldInfo::Append(void* owner, Object* item) const {
    if (!type->append) return false;
    if (address) return type->append(address(owner), item);
    std::any box = type->makeDefault();
    get(owner, type->unbox(box));
    if (!type->append(type->unbox(box), item)) return false;
    set(owner, type->unbox(box));
    return true;
}

// ---------------------------------------------------------------- registry

namespace {

// Wraps a callable whose first parameter is the GameObject. DropFirst removes that parameter,
// leaving just the arguments that content has to supply. The null pointer carries the argument
// types for deduction and points at nothing.
template <class F>
OpInfo ObjectOp(std::string name, F f) {
    using Args = typename detail::DropFirst<typename detail::CallableTraits<F>::Args>::type;
    return detail::MakeOp<GameObject>(std::move(name), std::move(f), static_cast<Args*>(nullptr));
}

// Store operations have no target object, so the owner type is void and every parameter of the
// callable comes from content.
template <class F>
OpInfo StoreOp(std::string name, F f) {
    using Args = typename detail::CallableTraits<F>::Args;
    return detail::MakeOp<void>(std::move(name), std::move(f), static_cast<Args*>(nullptr));
}

// Store writes from content are saved at once, like every other write of the game.
KeyValueStore& Store() {
    // Looked up when an operation runs, not when it is registered: the registry is built once per
    // process, while the current engine may be a different one by then.
    return Engine::Current().store();
}

}  // namespace

// Sets up what exists without any registration: the root class that ends each chain of bases, the
// operations on a GameObject and those on the key-value store.
ComponentRegistry::ComponentRegistry() {
    componentRoot_.name = "Component";
    componentRoot_.type = typeid(Component);
    componentRoot_.cast = [](Component* c) -> void* { return c; };
    // Being on the root, "enabled" is found for each registered component class. It is a property
    // so that reads and writes go through the component's accessors.
    componentRoot_.fields.push_back(detail::MakeProperty<bool, Component>(
        "enabled", [](const Component& c) { return c.enabled(); },
        [](Component& c, bool on) { c.enabled(on); }));

    objectOps_.push_back(ObjectOp("SetActive", [](GameObject& g, bool on) { g.SetActive(on); }));
    objectOps_.push_back(ObjectOp("SendMessage", [](GameObject& g, std::string n) { g.SendMessage(n); }));
    // Operations may share a name and differ in their arguments. ObjectOps("SendMessage") returns
    // both this one and the one without an argument, and the caller picks the one that fits.
    objectOps_.push_back(
        ObjectOp("SendMessage", [](GameObject& g, std::string n, MessageArg a) { g.SendMessage(n, a); }));
    objectOps_.push_back(
        ObjectOp("SendMessageUpwards", [](GameObject& g, std::string n) { g.SendMessageUpwards(n); }));
    objectOps_.push_back(ObjectOp("SendMessageUpwards", [](GameObject& g, std::string n, MessageArg a) {
        g.SendMessageUpwards(n, a);
    }));
    objectOps_.push_back(
        ObjectOp("BroadcastMessage", [](GameObject& g, std::string n) { g.BroadcastMessage(n); }));
    objectOps_.push_back(ObjectOp(
        "BroadcastMessage", [](GameObject& g, std::string n, MessageArg a) { g.BroadcastMessage(n, a); }));
    objectOps_.push_back(ObjectOp("Destroy", [](GameObject& g) { g.engine().Destroy(&g); }));

    storeOps_.push_back(StoreOp("SetInt", [](std::string key, int v) {
        Store().SetInt(key, v);
        Store().Save();
    }));
    storeOps_.push_back(StoreOp("SetFloat", [](std::string key, float v) {
        Store().SetFloat(key, v);
        Store().Save();
    }));
    storeOps_.push_back(StoreOp("SetString", [](std::string key, std::string v) {
        Store().SetString(key, v);
        Store().Save();
    }));
    storeOps_.push_back(StoreOp("DeleteKey", [](std::string key) {
        Store().DeleteKey(key);
        Store().Save();
    }));
    storeOps_.push_back(StoreOp("Save", [] { Store().Save(); }));
}

// The static inside the function is constructed on first call, so registration code running during
// static initialization finds a complete registry whatever the order of source files.
ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

// All checks come before the first insertion, so a class that is refused leaves the tables as they
// were. Both the name and the C++ type must be new.
void ComponentRegistry::Add(ComponentTypeInfo info) {
    if (byName_.count(info.name) || nameByType_.count(info.type))
        throw std::logic_error("component class '" + info.name + "' is registered twice");
    // Content writes a component as {"type": "Class", field: value...}.
    for (const FieldInfo& f : info.fields)
        if (f.name == "type" || f.name == "_note")
            throw std::logic_error("component class '" + info.name + "' cannot name a field '" + f.name +
                                   "'");
    nameByType_[info.type] = info.name;
    // The name is copied out first because `info` is moved in the same call that needs the key.
    std::string name = info.name;
    byName_.emplace(std::move(name), std::move(info));
}

void ComponentRegistry::AddRecord(std::type_index type, RecordInfo info) {
    if (records_.count(type)) throw std::logic_error("record '" + info.name + "' is registered twice");
    records_.emplace(type, std::move(info));
}

void ComponentRegistry::AddEnum(std::type_index type, std::string name,
                                std::vector<std::pair<std::string, long long>> values) {
    if (enums_.count(type)) throw std::logic_error("enum '" + name + "' is registered twice");
    enums_.emplace(type, EnumInfo{std::move(name), std::move(values)});
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

// Matches the exact type only. A subclass that was not registered itself is not found, even if its
// base was.
const ComponentTypeInfo* ComponentRegistry::Find(std::type_index type) const {
    auto it = nameByType_.find(type);
    return it == nameByType_.end() ? nullptr : Find(it->second);
}

// Component is polymorphic, so typeid gives the class of the actual object, not the static type of
// the reference.
const ComponentTypeInfo* ComponentRegistry::TypeOfComponent(const Component& c) const {
    return Find(typeid(c));
}

// One step up the chain. The root is recognised by its address, so `t` must be an entry of this
// registry and not a copy.
const ComponentTypeInfo* ComponentRegistry::BaseOf(const ComponentTypeInfo& t) const {
    if (&t == &componentRoot_) return nullptr;
    if (t.base == typeid(void)) return &componentRoot_;
    const ComponentTypeInfo* b = Find(t.base);
    // A base that was never registered is skipped in favour of the root, so its fields and
    // operations cannot be found through the derived class.
    return b ? b : &componentRoot_;
}

// Lists base fields before derived ones: for a class B derived from A the order is Component, A,
// B. Each field is paired with its declaring class, whose `cast` gives the owner pointer the field
// expects.
std::vector<std::pair<const ComponentTypeInfo*, const FieldInfo*>> ComponentRegistry::Fields(
    const ComponentTypeInfo& t) const {
    std::vector<const ComponentTypeInfo*> chain;
    // The bound of 32 classes makes the walk end even if registered bases form a loop; FindField
    // and FindOps use the same bound.
    for (const ComponentTypeInfo* c = &t; c && chain.size() < 32; c = BaseOf(*c)) chain.push_back(c);
    std::vector<std::pair<const ComponentTypeInfo*, const FieldInfo*>> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& f : (*it)->fields) out.emplace_back(*it, &f);
    return out;
}

// Searches from the class itself upwards, so a field in a derived class hides one of the same name
// in a base. Fields, in contrast, lists both.
std::pair<const ComponentTypeInfo*, const FieldInfo*> ComponentRegistry::FindField(
    const ComponentTypeInfo& t, std::string_view name) const {
    int guard = 0;
    for (const ComponentTypeInfo* c = &t; c && guard++ < 32; c = BaseOf(*c))
        for (const FieldInfo& f : c->fields)
            if (f.name == name) return {c, &f};
    return {nullptr, nullptr};
}

// Collects every match along the chain, nearest class first, instead of stopping at the first,
// because overloads share a name.
std::vector<std::pair<const ComponentTypeInfo*, const OpInfo*>> ComponentRegistry::FindOps(
    const ComponentTypeInfo& t, std::string_view name) const {
    std::vector<std::pair<const ComponentTypeInfo*, const OpInfo*>> out;
    int guard = 0;
    for (const ComponentTypeInfo* c = &t; c && guard++ < 32; c = BaseOf(*c))
        for (const OpInfo& op : c->ops)
            if (op.name == name) out.emplace_back(c, &op);
    return out;
}

std::vector<const OpInfo*> ComponentRegistry::ObjectOps(std::string_view name) const {
    std::vector<const OpInfo*> out;
    for (const OpInfo& op : objectOps_)
        if (op.name == name) out.push_back(&op);
    return out;
}

std::vector<const OpInfo*> ComponentRegistry::StoreOps(std::string_view name) const {
    std::vector<const OpInfo*> out;
    for (const OpInfo& op : storeOps_)
        if (op.name == name) out.push_back(&op);
    return out;
}

const RecordInfo* ComponentRegistry::FindRecord(std::type_index type) const {
    auto it = records_.find(type);
    return it == records_.end() ? nullptr : &it->second;
}

const std::vector<std::pair<std::string, long long>>* ComponentRegistry::EnumValues(
    std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second.values;
}

// The fallback word keeps error texts readable for an unregistered type. NameOf does the same with
// "component".
std::string ComponentRegistry::EnumName(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? "enumeration" : it->second.name;
}

Component* ComponentRegistry::FindComponent(const GameObject& go, std::string_view className) const {
    // The root class is not entered in the name table, so "Component" needs its own case. It
    // matches whatever component comes first on the object.
    const ComponentTypeInfo* t = className == "Component" ? &componentRoot_ : Find(className);
    if (!t) return nullptr;
    // A null result from `cast` means the component is not of that class. Disabled components are
    // not filtered out here.
    for (Component* c : go.GetComponents<Component>())
        if (t->cast(c)) return c;
    return nullptr;
}

std::string ComponentRegistry::NameOf(std::type_index type) const {
    auto it = nameByType_.find(type);
    return it == nameByType_.end() ? "component" : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : byName_) out.push_back(name);
    return out;
}

// Used to set a single field by name. The lookup starts from the component's actual class, so
// inherited fields, "enabled" among them, work too.
bool ComponentRegistry::SetField(Component& c, std::string_view field, const Json& value,
                                 ReadContext& ctx) const {
    const ComponentTypeInfo* t = TypeOfComponent(c);
    if (!t) {
        ctx.Fail("component class is not registered");
        return false;
    }
    auto [owner, f] = FindField(*t, field);
    if (!f) {
        ctx.Fail("unknown field '" + std::string(field) + "' of " + t->name);
        return false;
    }
    // The pointer is cast to the class that declares the field, since a base subobject may lie at
    // another address than the Component itself.
    return f->Read(owner->cast(&c), value, ctx);
}

// Gives JSON null for an unregistered class or an unknown field, with no error. A null reference
// also reads as null, so the result alone does not tell these cases apart.
Json ComponentRegistry::ReadField(const Component& c, std::string_view field) const {
    const ComponentTypeInfo* t = TypeOfComponent(c);
    if (!t) return nullptr;
    auto [owner, f] = FindField(*t, field);
    if (!f) return nullptr;
    return f->Write(owner->cast(const_cast<Component*>(&c)));
}

// ---------------------------------------------------------------- codec helpers

std::string JsonKind(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::string: {
            std::string s = v.get<std::string>();
            // A string of up to 40 bytes is quoted whole. One of 41 is cut to 37 plus three dots,
            // which keeps the quoted part at 40.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "\"" + s + "\"";
        }
        default:
            return "the number " + v.dump();
    }
}

namespace codec {

void FailExpected(ReadContext& ctx, const std::string& what, const Json& got) {
    ctx.Fail("expected " + what + ", got " + JsonKind(got));
}

// The range includes both ends: with a limit of 500, -500 and 500 pass and 500.5 fails. NaN fails
// as well, because the comparison is false for it.
bool CheckWithin(const float* values, size_t n, float limit, const Json& got, ReadContext& ctx) {
    if (std::all_of(values, values + n, [limit](float f) { return std::abs(f) <= limit; })) return true;
    char range[64];
    std::snprintf(range, sizeof range, "numbers from %g to %g (the world's range)", -limit, limit);
    ctx.Fail("expected " + std::string(range) + ", got " + got.dump());
    return false;
}

// Null is a valid value, so `out` is null both after a successful read of null and after a
// failure. Callers have to go by the returned bool.
bool ReadObjectRef(const Json& v, ReadContext& ctx, GameObject*& out) {
    out = nullptr;
    if (v.is_null()) return true;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s.size() > 1 && s[0] == '@') {
            if (s.find('#') != std::string::npos) {
                ctx.Fail("expected an object reference, got the component reference \"" + s + "\"");
                return false;
            }
            out = ctx.ResolveObject(std::string_view(s).substr(1));
            // Adds no message of its own when the object is not found; reporting that is left to
            // ResolveObject.
            return out != nullptr;
        }
    }
    FailExpected(ctx, "an object reference \"@Id\" or null", v);
    return false;
}

// Accepts "@Id", which takes the component `firstOn` finds for the field's class, and "@Id#Class",
// which names the class. `out` stays null unless the whole reference resolves.
bool ReadComponentRef(const Json& v, ReadContext& ctx, std::type_index want, bool (*isWanted)(Component*),
                      Component* (*firstOn)(GameObject&), Component*& out) {
    out = nullptr;
    if (v.is_null()) return true;
    const auto& registry = ComponentRegistry::Global();
    const std::string wantName = registry.NameOf(want);
    if (!v.is_string() || v.get<std::string>().size() < 2 || v.get<std::string>()[0] != '@') {
        FailExpected(ctx, "a reference \"@Id#" + wantName + "\" or null", v);
        return false;
    }
    const std::string s = v.get<std::string>();
    const size_t hash = s.find('#');
    // For "@Door#Lever" the hash is at 5, so the object part is the 4 characters from index 1,
    // "Door", and the class is what follows index 5, "Lever".
    const std::string objectPart = s.substr(1, hash == std::string::npos ? std::string::npos : hash - 1);
    GameObject* go = ctx.ResolveObject(objectPart);
    if (!go) return false;
    if (hash == std::string::npos) {
        out = firstOn(*go);
        if (!out) ctx.Fail("'" + objectPart + "' has no " + wantName);
        return out != nullptr;
    }
    const std::string className = s.substr(hash + 1);
    // Checked before looking on the object, so a misspelt class gets a different error from a
    // known class the object lacks.
    if (className != "Component" && !registry.Find(className)) {
        ctx.Fail("unknown component class '" + className + "' in \"" + s + "\"");
        return false;
    }
    Component* c = registry.FindComponent(*go, className);
    if (!c) {
        ctx.Fail("'" + objectPart + "' has no " + className);
        return false;
    }
    // The named class may be registered and present yet be unrelated to the field's type, so it is
    // tested before being stored in a typed field.
    if (!isWanted(c)) {
        ctx.Fail(className + " on '" + objectPart + "' is not a " + wantName);
        return false;
    }
    out = c;
    return true;
}

bool ReadTemplateRef(const Json& v, ReadContext& ctx, TemplateRef& out) {
    out = nullptr;
    if (v.is_null()) return true;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // The string is passed on with its prefix, which is what tells a template file's name from
        // a scene object used as a template.
        if (s.rfind("tpl:", 0) == 0 || (s.size() > 1 && s[0] == '@')) {
            out = ctx.ResolveTemplate(s);
            return out != nullptr;
        }
    }
    FailExpected(ctx, "a template \"tpl:name\", an object \"@Id\" or null", v);
    return false;
}

// Names must match exactly, case included, and numbers are refused. The error lists the accepted
// names in their registered order; `out` is left untouched on failure.
bool ReadEnum(const Json& v, ReadContext& ctx, std::type_index type, long long& out) {
    const auto& registry = ComponentRegistry::Global();
    const auto* values = registry.EnumValues(type);
    if (!values) {
        ctx.Fail("the enumeration of this field has no names registered");
        return false;
    }
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        for (const auto& [n, value] : *values)
            if (n == name) {
                out = value;
                return true;
            }
    }
    std::string names;
    for (const auto& [n, value] : *values) names += (names.empty() ? "" : ", ") + n;
    FailExpected(ctx, "one of " + names, v);
    return false;
}

Json WriteEnum(std::type_index type, long long value) {
    if (const auto* values = ComponentRegistry::Global().EnumValues(type))
        for (const auto& [n, v] : *values)
            if (v == value) return n;
    return value;
}

std::string EnumTypeName(std::type_index type) {
    return ComponentRegistry::Global().EnumName(type);
}

// Fields missing from the JSON keep the value already in `out`. Reading goes on after an error so
// that one pass reports every bad field; on false, some fields may already have been changed.
bool ReadRecord(const Json& v, ReadContext& ctx, std::type_index type, void* out) {
    const RecordInfo* rec = ComponentRegistry::Global().FindRecord(type);
    if (!rec) {
        ctx.Fail("the record type of this field is not registered");
        return false;
    }
    if (!v.is_object()) {
        FailExpected(ctx, "an object (" + rec->name + ")", v);
        return false;
    }
    bool ok = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        // "_note" lets content carry a remark inside a record without it counting as an unknown
        // field.
        if (it.key() == "_note") continue;
        if (std::none_of(rec->fields.begin(), rec->fields.end(),
                         [&](const FieldInfo& f) { return f.name == it.key(); })) {
            ctx.Fail("unknown field '" + it.key() + "' of " + rec->name);
            ok = false;
        }
    }
    for (const FieldInfo& f : rec->fields) {
        auto it = v.find(f.name);
        if (it == v.end()) continue;
        // Adds the field's name to the place named in errors until the end of this iteration, so
        // nested records build up a path such as ".a.b".
        PlaceGuard place(ctx, "." + f.name);
        // Read stands on the left on purpose: with `ok` first, the short circuit would skip the
        // remaining fields after one failure.
        ok = f.Read(out, *it, ctx) && ok;
    }
    return ok;
}

void CopyRecord(std::type_index type, const void* from, void* to, const ObjectRemap& remap) {
    if (const RecordInfo* rec = ComponentRegistry::Global().FindRecord(type))
        for (const FieldInfo& f : rec->fields) f.Copy(from, to, remap);
}

Json WriteRecord(std::type_index type, const void* value) {
    Json out = Json::object();
    if (const RecordInfo* rec = ComponentRegistry::Global().FindRecord(type))
        for (const FieldInfo& f : rec->fields) out[f.name] = f.Write(value);
    return out;
}

std::string RecordTypeName(std::type_index type) {
    const RecordInfo* rec = ComponentRegistry::Global().FindRecord(type);
    return rec ? rec->name : "record";
}

std::string ComponentTypeName(std::type_index type) {
    return ComponentRegistry::Global().NameOf(type);
}

namespace {
std::string PathOf(const GameObject* go) {
    std::string path;
    // Climbs from the object to its root and puts each name in front: "Coins", then
    // "TopBar/Coins", then "Canvas/TopBar/Coins". A null object gives an empty path.
    for (const GameObject* g = go; g; g = g->Parent()) path = g->name() + (path.empty() ? "" : "/") + path;
    return path;
}
}  // namespace

Json WriteObjectRef(const GameObject* go) {
    return go ? Json("@" + PathOf(go)) : Json();
}

Json WriteComponentRef(const Component* c) {
    if (!c) return nullptr;
    const ComponentTypeInfo* t = ComponentRegistry::Global().TypeOfComponent(*c);
    return "@" + PathOf(&c->gameObject()) + "#" + (t ? t->name : std::string("Component"));
}

Json WriteTemplateRef(const TemplateRef& t) {
    if (!t) return nullptr;
    // A template made from an object is written as a reference to that object, the "@" form
    // ReadTemplateRef takes; others are written by name.
    if (auto* o = dynamic_cast<const ObjectTemplate*>(t.get())) return WriteObjectRef(o->original());
    return "tpl:" + t->TemplateName();
}

bool ToFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Tested as a double because converting a value beyond float's range is undefined. 1e39 is
    // refused, as float ends near 3.4e38, and `out` is then left unchanged.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

// The list must have exactly `n` entries. On failure part of `out` may be written: [1, 1e39, 2]
// stores the 1 before the second entry is refused.
bool ReadNumberArray(const Json& v, ReadContext& ctx, float* out, size_t n) {
    if (v.is_array() && v.size() == n &&
        std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
        for (size_t i = 0; i < n; ++i)
            if (!ToFloat(v[i], out[i])) {
                FailExpected(ctx, "finite numbers", v);
                return false;
            }
        return true;
    }
    FailExpected(ctx, "a list of " + std::to_string(n) + " numbers", v);
    return false;
}

bool ReadMessageArg(const Json& v, ReadContext& ctx, MessageArg& out) {
    if (v.is_null()) {
        out = std::monostate{};
    } else if (v.is_boolean()) {
        // The kind of JSON value decides the argument's type: 3 becomes an int, 3.0 a float.
        // Integers are tested before ToFloat, which would accept them too.
        out = v.get<bool>();
    } else if (v.is_number_integer()) {
        const auto i = v.get<long long>();
        // Compared in the wider type before narrowing, so 3000000000 is refused instead of
        // wrapping to a negative int.
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
            FailExpected(ctx, "an integer in range", v);
            return false;
        }
        out = static_cast<int>(i);
    } else if (float f = 0; ToFloat(v, f)) {
        out = f;
    } else if (v.is_number()) {
        // Reached by a number that ToFloat refused, such as 1e39, so the message can differ from
        // the one for a wrong kind of value.
        FailExpected(ctx, "a finite number", v);
        return false;
    } else {
        FailExpected(ctx, "a number, true, false or null", v);
        return false;
    }
    return true;
}

Json WriteMessageArg(const MessageArg& a) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* b = std::get_if<bool>(&a)) return *b;
    // What remains is the empty argument, written as null, which ReadMessageArg turns back into
    // monostate.
    return nullptr;
}

}  // namespace codec
}  // namespace engine
