// Event bindings written in content: a list of calls on component operations, built-in object
// operations ("@Id.SetActive"), store writes ("Store.SetInt") and single-instance classes
// ("SoundManager.buttonClickSound").
#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scenedata/codecs.h"
#include "engine/scenedata/registry.h"

namespace engine {

namespace {

// One argument of a call, bound once when content is read and turned into a value at each Invoke.
// The kind decides which members count: Value uses the decoded value, Object uses the reference
// (empty means null was written), Other stores nothing because the object arrives with the event,
// and Field is read afresh on each call.
struct BoundArg {
    enum class Kind { Value, Object, Other, Field } kind = Kind::Value;
    std::any value;
    Ref<Object> object;  // Object: the argument; Field: the component holding the field
    const ComponentTypeInfo* fieldOwner = nullptr;
    const FieldInfo* field = nullptr;
};

// A call whose names have been resolved, so Invoke has no text left to parse. ReadCall hands one
// out only with op set and with exactly as many args as op has params, and Invoke indexes both
// lists relying on that. The type, operation and field pointers are borrowed from the registry,
// which must outlive the call.
class DataCall : public EventCall {
  public:
    // Static needs no object and covers both Store writes and static operations of a component
    // class. Instance looks its object up at each call.
    enum class Target { Component, Object, Static, Instance };

    Target target = Target::Static;
    Ref<Object> object;                        // Component / Object targets
    const ComponentTypeInfo* named = nullptr;  // Instance: the class whose instance is looked up
    // Null for Object targets and Store writes, whose operations are not found through a component
    // class. Invoke does not touch it for those.
    const ComponentTypeInfo* owner = nullptr;  // the class that declares the operation
    const OpInfo* op = nullptr;
    std::vector<BoundArg> args;
    std::string text;    // the call as written
    std::string method;  // the operation's name

    std::string MethodName() const override { return method; }

    std::unique_ptr<EventCall> Clone(const ObjectRemap& remap) const override {
        // The member-wise copy still points at the source's objects, so each reference is then
        // passed through the remap. Argument references matter as much as the target: they hold
        // object arguments and also the components that field arguments read from. Empty
        // references stay empty.
        auto copy = std::make_unique<DataCall>(*this);
        copy->object = object ? Ref<Object>(remap.Map(object.get())) : Ref<Object>();
        for (auto& a : copy->args)
            if (a.object) a.object = Ref<Object>(remap.Map(a.object.get()));
        return copy;
    }

    void Invoke(GameObject* other) const override {
        void* self = nullptr;
        switch (target) {
            case Target::Component: {
                auto* c = static_cast<Component*>(object.get());
                if (!c) return;  // destroyed since the binding was made
                // The operation receives a bare void pointer, so it must be given the address of
                // the part of the object that belongs to the declaring class. For an inherited
                // operation that can differ from the component's own address.
                self = owner->cast(c);
                break;
            }
            case Target::Object:
                self = object.get();
                if (!self) return;
                break;
            case Target::Static:
                break;
            case Target::Instance: {
                // Looked up anew on each call, so the binding survives scene changes and can be
                // read before the instance exists. A class that registers its own instance
                // function is asked first; otherwise the loaded components are searched.
                Component* c = named->instance ? named->instance() : FirstOfClass(*named);
                if (!c) {
                    Log::Warning(text + ": no " + named->name + " in the loaded scenes");
                    return;
                }
                self = owner->cast(c);
                if (!self) return;
                break;
            }
        }
        std::vector<std::any> values;
        values.reserve(args.size());
        for (size_t i = 0; i < args.size(); ++i) values.push_back(ArgValue(args[i], *op->params[i], other));
        // An exception derived from std::exception is logged with the call as written and stops
        // here, so it does not reach whoever raised the event.
        try {
            op->invoke(self, values);
        } catch (const std::exception& e) {
            Log::Error(text + " failed: " + e.what());
        }
    }

  private:
    // Returns the first component that casts to the class, in the order the engine lists them, so
    // with several in the scenes the choice follows that order. Gives null when no engine is
    // current.
    static Component* FirstOfClass(const ComponentTypeInfo& t) {
        if (!Engine::HasCurrent()) return nullptr;
        for (Component* c : Engine::Current().FindObjectsOfType<Component>())
            if (t.cast(c)) return c;
        return nullptr;
    }

    static std::any ArgValue(const BoundArg& a, const ValueType& param, GameObject* other) {
        switch (a.kind) {
            case BoundArg::Kind::Value:
                return a.value;
            case BoundArg::Kind::Object:
            case BoundArg::Kind::Other: {
                std::any box = param.makeDefault();
                Object* o = a.kind == BoundArg::Kind::Object ? a.object.get() : other;
                // A failed conversion may have touched the box, so it is built again. An $other
                // object that does not fit the parameter therefore arrives as the parameter's
                // default.
                if (!param.fromObject(o, param.unbox(box))) box = param.makeDefault();
                return box;
            }
            case BoundArg::Kind::Field: {
                auto* c = static_cast<Component*>(a.object.get());
                if (!c) return param.makeDefault();
                std::any v = a.field->Get(a.fieldOwner->cast(c));
                // Equal types pass through unchanged. Otherwise the value goes by way of a number,
                // which works because BindArg admits differing types only when both are
                // arithmetic: an int field holding 3 reaches a float parameter as 3.0.
                if (a.field->type->type == param.type) return v;
                std::any box = param.makeDefault();
                param.fromNumber(a.field->type->toNumber(a.field->type->unbox(v)), param.unbox(box));
                return box;
            }
        }
        return param.makeDefault();
    }
};

const ComponentRegistry& Registry() {
    return ComponentRegistry::Global();
}

// "@Id" or "@Id#Class" (without the '@') to an object or one of its components.
Object* ResolveTarget(std::string_view ref, ReadContext& ctx) {
    // For "Door#Animator" the hash is at 4, giving the id "Door" and the class "Animator". Without
    // a hash, substr takes the whole text and the object itself is returned.
    const size_t hash = ref.find('#');
    GameObject* go = ctx.ResolveObject(ref.substr(0, hash));
    if (!go || hash == std::string_view::npos) return go;
    const std::string className(ref.substr(hash + 1));
    // "Component" is accepted without being registered. Checking other names first lets a misspelt
    // class be reported differently from an object that lacks the component.
    if (className != "Component" && !Registry().Find(className)) {
        ctx.Fail("unknown component class '" + className + "'");
        return nullptr;
    }
    Component* c = Registry().FindComponent(*go, className);
    if (!c) {
        std::string message(1, '\'');
        message.append(ref.substr(0, hash)).append("' has no ").append(className);
        ctx.Fail(message);
    }
    return c;
}

// Tries the special forms in order: $self and $other, a field reference, an object reference or
// null, and last a literal. A false return means the call must be dropped. "$self" and "$other"
// are reserved even for text parameters, where they are refused, while a string starting with "@"
// stays a literal unless the parameter is a reference.
bool BindArg(const Json& a, const ValueType& param, ReadContext& ctx, BoundArg& out) {
    if (a.is_string() && (a == "$self" || a == "$other")) {
        const std::string which = a.get<std::string>();
        if (!param.reference) {
            ctx.Fail(which + " needs an object or component parameter, not " + param.name());
            return false;
        }
        if (which == "$other") {
            out.kind = BoundArg::Kind::Other;
            return true;
        }
        // A trial conversion whose result is thrown away; it reports a mismatch when content is
        // read instead of when the event fires. $other cannot be tested this way, as its object is
        // unknown until then.
        std::any probe = param.makeDefault();
        if (!param.fromObject(ctx.self(), param.unbox(probe))) {
            ctx.Fail("$self has no " + param.name());
            return false;
        }
        out.kind = BoundArg::Kind::Object;
        out.object = Ref<Object>(ctx.self());
        return true;
    }
    if (a.is_object() && a.contains("field")) {
        if (a.size() != 1 || !a["field"].is_string()) {
            ctx.Fail("a field argument is {\"field\": \"@Id#Class.field\"}");
            return false;
        }
        const std::string ref = a["field"].get<std::string>();
        // The last dot splits off the field. In "@Door#Animator.speed" it is at 14, so the 13
        // characters from position 1 give "Door#Animator" and the rest gives "speed".
        const size_t dot = ref.rfind('.');
        if (ref.size() < 2 || ref[0] != '@' || ref.find('#') == std::string::npos ||
            dot == std::string::npos || dot < ref.find('#')) {
            ctx.Fail("a field argument names \"@Id#Class.field\", got \"" + ref + "\"");
            return false;
        }
        auto* c = dynamic_cast<Component*>(ResolveTarget(std::string_view(ref).substr(1, dot - 1), ctx));
        if (!c) return false;
        // The search starts from the component's own registered type, not from the class written
        // after the hash.
        const ComponentTypeInfo* t = Registry().TypeOfComponent(*c);
        const std::string fieldName = ref.substr(dot + 1);
        auto [owner, field] =
            t ? Registry().FindField(*t, fieldName) : std::pair<const ComponentTypeInfo*, const FieldInfo*>{};
        if (!field) {
            ctx.Fail("no field '" + fieldName + "' in \"" + ref + "\"");
            return false;
        }
        if (field->type->type != param.type && !(field->type->arithmetic && param.arithmetic)) {
            ctx.Fail("field \"" + ref + "\" is " + field->type->name() + ", the parameter is " +
                     param.name());
            return false;
        }
        out.kind = BoundArg::Kind::Field;
        out.object = Ref<Object>(c);
        out.fieldOwner = owner;
        out.field = field;
        return true;
    }
    if (param.reference && (a.is_null() || (a.is_string() && a.get<std::string>().rfind('@', 0) == 0))) {
        out.kind = BoundArg::Kind::Object;
        // The reference stays empty, and Invoke then converts a null object for the parameter.
        if (a.is_null()) return true;
        Object* o = ResolveTarget(std::string_view(a.get_ref<const std::string&>()).substr(1), ctx);
        if (!o) return false;
        std::any probe = param.makeDefault();
        if (!param.fromObject(o, param.unbox(probe))) {
            ctx.Fail(a.get<std::string>() + " is not " + param.name());
            return false;
        }
        out.object = Ref<Object>(o);
        return true;
    }
    // Decoded once here by the parameter's own type; each Invoke passes a copy.
    out.kind = BoundArg::Kind::Value;
    out.value = param.makeDefault();
    return param.read(a, param.unbox(out.value), ctx);
}

// Lists the accepted argument counts for an error message. Overloads taking 2, 1 and 2 arguments
// are sorted and thinned to 1 and 2, giving "1 or 2".
std::string Arities(const std::vector<const OpInfo*>& ops) {
    std::vector<size_t> counts;
    for (auto* op : ops) counts.push_back(op->params.size());
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    std::string s;
    for (size_t i = 0; i < counts.size(); ++i) s += (i ? " or " : "") + std::to_string(counts[i]);
    return s;
}

std::unique_ptr<EventCall> ReadCall(const Json& node, ReadContext& ctx) {
    if (!node.is_object() || !node.contains("call") || !node["call"].is_string()) {
        codec::FailExpected(ctx, "a call {\"call\": \"...\", \"args\": [...]}", node);
        return nullptr;
    }
    // Unknown keys are refused so that a slip such as "arg" is reported instead of leaving the
    // call without arguments. "_note" is allowed and ignored.
    for (auto it = node.begin(); it != node.end(); ++it)
        if (it.key() != "call" && it.key() != "args" && it.key() != "_note") {
            ctx.Fail("unknown key '" + it.key() + "' in a call");
            return nullptr;
        }
    // A static empty list lets args be a reference in both cases, with nothing copied and no
    // temporary to outlive.
    static const Json kNoArgs = Json::array();
    const Json& args = node.contains("args") ? node["args"] : kNoArgs;
    if (!args.is_array()) {
        codec::FailExpected(ctx, "\"args\" as a list", args);
        return nullptr;
    }

    auto call = std::make_unique<DataCall>();
    call->text = node["call"].get<std::string>();
    const std::string& text = call->text;
    // The two lists run in parallel: owners[i] declares candidates[i]. Every branch that fills one
    // must fill the other to the same length.
    std::vector<const OpInfo*> candidates;
    std::vector<const ComponentTypeInfo*> owners;

    if (text.size() > 1 && text[0] == '@') {
        const size_t dot = text.rfind('.');
        const size_t hash = text.find('#');
        // A dot below position 2 would mean an empty id, as in "@.Play". A dot before the hash
        // belongs to the id, so no operation follows the class.
        if (dot == std::string::npos || dot < 2 || dot + 1 >= text.size() ||
            (hash != std::string::npos && dot < hash)) {
            ctx.Fail("call \"" + text +
                     "\" names no operation (\"@Id.Operation\" or \"@Id#Class.Operation\")");
            return nullptr;
        }
        call->method = text.substr(dot + 1);
        Object* target = ResolveTarget(std::string_view(text).substr(1, dot - 1), ctx);
        if (!target) return nullptr;
        call->object = Ref<Object>(target);
        // What the reference resolved to decides the kind of call: a component offers its class's
        // operations, and a plain object offers the built-in ones.
        if (auto* c = dynamic_cast<Component*>(target)) {
            call->target = DataCall::Target::Component;
            const ComponentTypeInfo* t = Registry().TypeOfComponent(*c);
            if (!t) {
                ctx.Fail("the component in \"" + text + "\" is not registered");
                return nullptr;
            }
            for (auto [owner, op] : Registry().FindOps(*t, call->method)) {
                candidates.push_back(op);
                owners.push_back(owner);
            }
            if (candidates.empty()) {
                ctx.Fail(t->name + " has no operation '" + call->method + "'");
                return nullptr;
            }
        } else {
            call->target = DataCall::Target::Object;
            candidates = Registry().ObjectOps(call->method);
            if (candidates.empty()) {
                ctx.Fail("objects have no operation '" + call->method + "' (a component's is \"@Id#Class." +
                         call->method + "\")");
                return nullptr;
            }
            owners.assign(candidates.size(), nullptr);
        }
    } else {
        const size_t dot = text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 >= text.size()) {
            ctx.Fail("call \"" + text +
                     "\" is not \"@Id.Operation\", \"@Id#Class.Operation\" or \"Class.Operation\"");
            return nullptr;
        }
        const std::string className = text.substr(0, dot);
        call->method = text.substr(dot + 1);
        // Tested before the registry, so "Store" in this position always means the store and not a
        // component class.
        if (className == "Store") {
            call->target = DataCall::Target::Static;
            candidates = Registry().StoreOps(call->method);
            owners.assign(candidates.size(), nullptr);
        } else {
            const ComponentTypeInfo* t = Registry().Find(className);
            if (!t) {
                ctx.Fail("unknown component class '" + className + "' in \"" + text + "\"");
                return nullptr;
            }
            call->named = t;
            for (auto [owner, op] : Registry().FindOps(*t, call->method)) {
                candidates.push_back(op);
                owners.push_back(owner);
            }
        }
        if (candidates.empty()) {
            ctx.Fail(className + " has no operation '" + call->method + "'");
            return nullptr;
        }
    }

    // Overloads are told apart by argument count alone, and the first match wins. Argument types
    // are checked afterwards against that choice, without trying another overload.
    for (size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i]->params.size() == args.size()) {
            call->op = candidates[i];
            call->owner = owners[i];
            break;
        }
    if (!call->op) {
        ctx.Fail(text + " takes " + Arities(candidates) + " argument(s), got " + std::to_string(args.size()));
        return nullptr;
    }
    // This waits until the overload is known, because being static is a property of the single
    // operation and not of its class.
    if (call->named)
        call->target = call->op->isStatic ? DataCall::Target::Static : DataCall::Target::Instance;

    bool ok = true;
    call->args.resize(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        PlaceGuard place(ctx, codec::IndexPlace(i, ".args["));
        // BindArg stands before "&& ok" so that it still runs after an earlier failure, and one
        // pass reports the problems of all arguments.
        ok = BindArg(args[i], *call->op->params[i], ctx, call->args[i]) && ok;
    }
    if (!ok) return nullptr;
    return call;
}

}  // namespace

// Appends to out without clearing it. A bad call is skipped and reading goes on, so a false result
// can still leave the good calls in out; an empty list succeeds and adds nothing.
bool ReadEventCalls(const Json& v, ReadContext& ctx, std::vector<std::unique_ptr<EventCall>>& out) {
    if (!v.is_array()) {
        codec::FailExpected(ctx, "a list of calls", v);
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        PlaceGuard place(ctx, codec::IndexPlace(i));
        if (auto call = ReadCall(v[i], ctx))
            out.push_back(std::move(call));
        else
            ok = false;
    }
    return ok;
}

}  // namespace engine
