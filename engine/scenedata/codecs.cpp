// The field codecs compiled once: the common values, and the makers behind the per-class kinds
// (component references, enums, records, lists and call lists) that registry.h describes.
#include "engine/scenedata/codecs.h"

#include <utility>

namespace engine {

// Emits `TypeOf` here for each type in the common list; a type added to that list is picked up
// without another line.
#define IRONVALE_INSTANTIATE_VALUE_TYPE(T) template const ValueType& TypeOf<T>();
IRONVALE_COMMON_VALUE_TYPES(IRONVALE_INSTANTIATE_VALUE_TYPE)
#undef IRONVALE_INSTANTIATE_VALUE_TYPE

namespace detail {

namespace {
void SetBoxing(ValueType& v, Boxing boxing) {
    v.type = boxing.type;
    v.makeDefault = boxing.make;
    v.unbox = boxing.unbox;
}
}  // namespace

// `slot` supplies get, set, the class test and the lookup for one component class, so the same
// body serves different classes. The lambdas hold it by value and may outlive the argument.
ValueType MakeComponentRefType(const ComponentSlot& slot, Boxing boxing) {
    ValueType v;
    v.name = [type = slot.type] { return codec::ComponentTypeName(type); };
    v.reference = true;
    v.read = [slot](const Json& j, void* field, ReadContext& ctx) {
        Component* c = nullptr;
        if (!codec::ReadComponentRef(j, ctx, slot.type, slot.isWanted, slot.firstOn, c)) return false;
        slot.set(field, c);
        return true;
    };
    v.copy = [slot](const void* from, void* to, const ObjectRemap& remap) {
        slot.set(to, codec::MapAs(slot.get(from), remap));
    };
    v.write = [slot](const void* field) { return codec::WriteComponentRef(slot.get(field)); };
    // Null clears the field and succeeds. A component must pass the class test, while an object
    // offers its `firstOn` component; when neither fits, the field is set to null and false is
    // returned.
    v.fromObject = [slot](Object* o, void* field) {
        Component* c = nullptr;
        if (!o) {
            slot.set(field, nullptr);
            return true;
        }
        if (auto* asComponent = dynamic_cast<Component*>(o)) {
            if (slot.isWanted(asComponent)) c = asComponent;
        } else if (auto* go = dynamic_cast<GameObject*>(o)) {
            c = slot.firstOn(*go);
        }
        slot.set(field, c);
        return c != nullptr;
    };
    SetBoxing(v, boxing);
    return v;
}

ValueType MakeEnumType(const EnumSlot& slot, Boxing boxing) {
    ValueType v;
    v.name = [type = slot.type] { return codec::EnumTypeName(type); };
    // The value travels as a long long whatever the enum's own size, and the field is written only
    // after a successful read.
    v.read = [slot](const Json& j, void* field, ReadContext& ctx) {
        long long raw = 0;
        if (!codec::ReadEnum(j, ctx, slot.type, raw)) return false;
        slot.set(field, raw);
        return true;
    };
    v.copy = [slot](const void* from, void* to, const ObjectRemap&) { slot.set(to, slot.get(from)); };
    v.write = [slot](const void* field) { return codec::WriteEnum(slot.type, slot.get(field)); };
    SetBoxing(v, boxing);
    return v;
}

// Only the type index is kept; the codec functions receive it with an untyped pointer, which must
// point to a value of that very type.
ValueType MakeRecordType(std::type_index type, Boxing boxing) {
    ValueType v;
    v.name = [type] { return codec::RecordTypeName(type); };
    v.read = [type](const Json& j, void* field, ReadContext& ctx) {
        return codec::ReadRecord(j, ctx, type, field);
    };
    v.copy = [type](const void* from, void* to, const ObjectRemap& remap) {
        codec::CopyRecord(type, from, to, remap);
    };
    v.write = [type](const void* field) { return codec::WriteRecord(type, field); };
    SetBoxing(v, boxing);
    return v;
}

namespace {

// Reads one element into a value of the element type and stores it at `i`.
bool ReadElement(const ValueType& element, const ListSlot& slot, const Json& j, void* list, size_t i,
                 ReadContext& ctx) {
    // The list is reached only by index through `slot`, so the element is read into a box first.
    // It is stored even after a failed read, leaving the default or whatever was read.
    std::any box = element.makeDefault();
    void* value = element.unbox(box);
    const bool ok = element.read(j, value, ctx);
    slot.set(list, i, value);
    return ok;
}

}  // namespace

ValueType MakeListType(const ValueType& element, const ListSlot& slot, Boxing boxing) {
    // The lambdas keep this pointer, not a copy, so `element` must outlive the returned
    // description.
    const ValueType* e = &element;
    ValueType v;
    v.name = [e] { return "list of " + e->name(); };
    v.read = [e, slot](const Json& j, void* list, ReadContext& ctx) {
        if (j.is_array()) {
            // Emptying first drops the old elements, so the new length starts from fresh ones.
            slot.resize(list, 0);
            slot.resize(list, j.size());
            bool ok = true;
            for (size_t i = 0; i < j.size(); ++i) {
                PlaceGuard place(ctx, codec::IndexPlace(i));
                // The read stands before `&& ok`, so elements after a failed one are still read
                // and their errors reported too.
                ok = ReadElement(*e, slot, j[i], list, i, ctx) && ok;
            }
            return ok;
        }
        if (j.is_object()) {  // sparse: {"index": value}
            std::vector<std::pair<size_t, const Json*>> entries;
            // The context's length is a minimum: with 2 and the keys "0" and "3", the list gets
            // max(2, 3 + 1) = 4 elements, and those at 1 and 2 keep their defaults.
            size_t length = ctx.sparseListLength();
            for (auto it = j.begin(); it != j.end(); ++it) {
                const std::string& key = it.key();
                // Four digits at most keep the index at 9999 or below, so stoul cannot overflow
                // and a stray key cannot demand a huge list.
                if (key.empty() || key.size() > 4 ||
                    key.find_first_not_of("0123456789") != std::string::npos) {
                    ctx.Fail("sparse list index '" + key + "' is not a number");
                    return false;
                }
                const size_t index = std::stoul(key);
                entries.emplace_back(index, &it.value());
                length = std::max(length, index + 1);
            }
            // Reached only when all keys are valid, so a bad key leaves the list untouched.
            slot.resize(list, 0);
            slot.resize(list, length);
            bool ok = true;
            for (auto& [index, value] : entries) {
                PlaceGuard place(ctx, codec::IndexPlace(index));
                ok = ReadElement(*e, slot, *value, list, index, ctx) && ok;
            }
            return ok;
        }
        return codec::FailExpected(ctx, "a list", j), false;
    };
    v.copy = [e, slot](const void* from, void* to, const ObjectRemap& remap) {
        const size_t n = slot.size(from);
        slot.resize(to, n);
        std::any src = e->makeDefault(), dst = e->makeDefault();
        for (size_t i = 0; i < n; ++i) {
            slot.get(from, i, e->unbox(src));
            // `dst` is reused, so it is loaded with the target's own element first; parts that the
            // element's copy leaves alone would otherwise come from the element before.
            slot.get(to, i, e->unbox(dst));
            e->copy(e->unbox(src), e->unbox(dst), remap);
            slot.set(to, i, e->unbox(dst));
        }
    };
    v.write = [e, slot](const void* list) {
        Json out = Json::array();
        std::any box = e->makeDefault();
        for (size_t i = 0; i < slot.size(list); ++i) {
            slot.get(list, i, e->unbox(box));
            out.push_back(e->write(e->unbox(box)));
        }
        return out;
    };
    // Only elements that can be made from an object support append. A refused object returns
    // before the resize, so the list keeps its length.
    if (element.reference) {
        v.append = [e, slot](void* list, Object* o) {
            std::any box = e->makeDefault();
            if (!e->fromObject(o, e->unbox(box))) return false;
            const size_t n = slot.size(list);
            slot.resize(list, n + 1);
            slot.set(list, n, e->unbox(box));
            return true;
        };
    }
    SetBoxing(v, boxing);
    return v;
}

ValueType MakeEventType(const EventSlot& slot, Boxing boxing) {
    ValueType v;
    v.name = [] { return std::string("list of calls"); };
    v.read = [slot](const Json& j, void* event, ReadContext& ctx) {
        // Calls are gathered apart and assigned only when the whole list was read, so an error
        // keeps the event's old calls.
        std::vector<std::unique_ptr<EventCall>> calls;
        if (!ReadEventCalls(j, ctx, calls)) return false;
        slot.assign(event, calls);
        return true;
    };
    v.copy = [slot](const void* from, void* to, const ObjectRemap& remap) { slot.copy(from, to, remap); };
    v.write = [slot](const void* event) {
        Json out = Json::array();
        for (int i = 0; i < slot.count(event); ++i) out.push_back(slot.method(event, i));
        return out;
    };
    SetBoxing(v, boxing);
    return v;
}

}  // namespace detail

}  // namespace engine
