/*
 * Describes the types of scene data in words and carries their values between JSON and live
 * handles. Reading resolves ids and asset names through a BindContext, writing turns values back
 * into JSON, and remapping sends live references through a RemapContext after a copy. Records do
 * this by walking their field table. Events resolve targets and arguments when read, so raising
 * one is mere dispatch. A reference that does not resolve becomes an empty handle or null instead
 * of an error.
 */
#include "engine/scene/field_types.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <cstdlib>
#include <sstream>

namespace engine {

// Bounds appear for numbers, integers and lists. A list describes its element by recursion:
// numbers with bounds 1 and 4 give "a list of a number, from 1 to 4 items".
std::string TypeDesc::describe() const {
    const std::string bounds = describeBounds();
    switch (kind) {
    case ValueKind::Number:
        return bounds.empty() ? "a number" : "a number " + bounds;
    case ValueKind::Integer:
        return bounds.empty() ? "an integer" : "an integer " + bounds;
    case ValueKind::Bool:
        return "true or false";
    case ValueKind::String:
        return "a string";
    case ValueKind::Vector2:
        return "a vector [x, y]";
    case ValueKind::Vector3:
        return "a vector [x, y, z]";
    case ValueKind::Colour:
        return "a colour [r, g, b] or [r, g, b, a] (0..1) or \"#rrggbb\"";
    case ValueKind::Object:
        return "an object reference \"#id\" or null";
    case ValueKind::Component:
        return "a component reference \"#id:Kind\" or null";
    case ValueKind::Asset:
        return std::string("an asset reference \"@") + assetKind + "/name\" or null";
    case ValueKind::List:
        return "a list of " + (element ? element->describe() : std::string("values")) +
               (bounds.empty() ? "" : ", " + bounds + " items");
    case ValueKind::Event:
        return "a list of calls {\"target\": \"#id:Kind\", \"call\": \"operation\", \"args\": []}";
    case ValueKind::Record: {
        std::string names;
        // Fields go by name, without their types: an unnamed record with "text" and "at" gives "a
        // record {text, at}".
        for (const RecordField& f : record->fields) {
            names += (names.empty() ? "" : ", ") + std::string(f.name);
        }
        return std::string("a ") + record->name + " {" + names + "}";
    }
    case ValueKind::Enum: {
        std::string names;
        for (const auto& n : enumNames) {
            names += (names.empty() ? "\"" : ", \"") + n + "\"";
        }
        return "one of " + names;
    }
    }
    // Every enumerator returns above, so this serves a kind cast from some other number.
    return "a value";
}

namespace {

// 2000, 0.5, -1e-06: no trailing zeros.
std::string boundText(double value) {
    // Default stream precision keeps six significant digits, so 1234567 reads 1.23457e+06.
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

std::string TypeDesc::describeBounds() const {
    if (least && most) {
        return "from " + boundText(*least) + " to " + boundText(*most);
    }
    if (least) {
        return boundText(*least) + " or more";
    }
    if (most) {
        return "at most " + boundText(*most);
    }
    // describe() tests for this empty text to leave the bounds phrase out.
    return {};
}

// Exact, case-sensitive match; the first of duplicates wins and -1 means no such name.
// RecordBuilder casts the index straight to the enum, so the names must follow enumerators that
// count up from 0 without gaps.
int TypeDesc::enumIndex(std::string_view name) const {
    for (size_t i = 0; i < enumNames.size(); ++i) {
        if (enumNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// `id` and `kind` are views into `text` and are valid only as long as its characters are. They may
// already be overwritten when the result is false.
bool parseReference(std::string_view text, std::string_view& id, std::string_view& kind) {
    if (text.size() < 2 || text.front() != '#') {
        return false;
    }
    text.remove_prefix(1);
    // The last colon splits, so "#a:b:Convey" gives id "a:b" and kind "Convey".
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        id = text;
        kind = {};
    } else {
        id = text.substr(0, colon);
        kind = text.substr(colon + 1);
    }
    // An absent kind is fine, as in "#car1", but a colon with nothing after it, as in "#car1:", is
    // refused.
    return !id.empty() && (colon == std::string_view::npos || !kind.empty());
}

bool parseAssetReference(std::string_view text, std::string_view& kind, std::string_view& name) {
    // The shortest valid form has four characters: "@k/n".
    if (text.size() < 4 || text.front() != '@') {
        return false;
    }
    text.remove_prefix(1);
    // The first slash splits, so a name may hold more of them: "@clip/sfx/Boom" gives "clip" and
    // "sfx/Boom". The outputs are set only on success.
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) {
        return false;
    }
    kind = text.substr(0, slash);
    name = text.substr(slash + 1);
    return true;
}

namespace {

// Maps two hex digits from 0..255 to 0..1: "80" is 128 / 255, about 0.502. The copy into a string
// gives strtol the terminator that a view lacks.
float hexByte(std::string_view s, size_t at) {
    return static_cast<float>(std::strtol(std::string(s.substr(at, 2)).c_str(), nullptr, 16)) /
           255.0f;
}

} // namespace

void FieldTraits<Colour>::read(Colour& v, const Json& j, BindContext&) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // Offsets step over the '#'. "#ff8000" has 7 characters and gives (1, 0.502, 0) with alpha
        // 1; a fourth pair, making 9, supplies the alpha.
        v = {hexByte(s, 1), hexByte(s, 3), hexByte(s, 5), s.size() >= 9 ? hexByte(s, 7) : 1.0f};
        return;
    }
    // at() throws when there are fewer than three items; a missing fourth means opaque.
    v = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(),
         j.size() > 3 ? j.at(3).get<float>() : 1.0f};
}

void FieldTraits<Ref<SceneObject>>::read(Ref<SceneObject>& v, const Json& j, BindContext& ctx) {
    // Cleared first, so null, malformed text or an unknown id leaves an empty handle and not the
    // previous target.
    v = Ref<SceneObject>();
    std::string_view id;
    std::string_view kind;
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        if (parseReference(text, id, kind)) {
            if (SceneObject* o = ctx.object(id)) {
                v = o->ref();
            }
        }
    }
    // Set after the assignments and for an empty handle too, so that a later MissingReference can
    // name the field.
    v.setFieldName(ctx.fieldName);
}

namespace {

// An object without an id is shown by its quoted path. That form has no leading '#', so
// parseReference does not accept it back.
std::string referenceText(const SceneObject& o) {
    return o.id().empty() ? "'" + o.path() + "'" : "#" + o.id();
}

} // namespace

Json FieldTraits<Ref<SceneObject>>::write(const Ref<SceneObject>& v) {
    return v ? Json(referenceText(*v)) : Json();
}

// An empty handle stays as it is. The result of map() is dereferenced, so it must not be null for
// a live object.
void FieldTraits<Ref<SceneObject>>::remap(Ref<SceneObject>& v, const RemapContext& ctx) {
    if (SceneObject* o = v.get()) {
        v = ctx.map(o)->ref();
    }
}

// The handle is untyped here; FieldTraits<Ref<T>> narrows it to T and sets the field name.
Ref<Component> readComponentRef(const Json& j, BindContext& ctx) {
    std::string_view id;
    std::string_view kind;
    if (j.is_string() && parseReference(j.get_ref<const std::string&>(), id, kind)) {
        if (Component* c = ctx.component(id, kind)) {
            return c->ref();
        }
    }
    return {};
}

Json writeComponentRef(const Ref<Component>& v) {
    if (!v) {
        return {};
    }
    return referenceText(v->object()) + ":" + std::string(v->kindName());
}

Ref<Component> remapComponentRef(const Ref<Component>& v, const RemapContext& ctx) {
    Component* c = v.get();
    return c != nullptr ? ctx.map(c)->ref() : Ref<Component>();
}

// The kind in the text must equal the one the field expects: "@clip/Boom" read for "template"
// gives null without a lookup.
const Asset* readAssetRef(const Json& j, const char* kind, BindContext& ctx) {
    std::string_view k;
    std::string_view name;
    if (j.is_string() && parseAssetReference(j.get_ref<const std::string&>(), k, name) &&
        k == kind) {
        return ctx.asset(k, name);
    }
    return nullptr;
}

// The alternative stored here must be the one that ArgTraits::get takes out for the same type, or
// std::get throws.
Value valueFromJson(const Json& j, const TypeDesc& type, BindContext& ctx) {
    switch (type.kind) {
    case ValueKind::Number:
    case ValueKind::Integer:
        // Value has no integer alternative; integers travel as double, which holds every 32-bit
        // int exactly, and NumberArg casts them back.
        return j.get<double>();
    case ValueKind::Bool:
        return j.get<bool>();
    case ValueKind::String:
        return j.get<std::string>();
    case ValueKind::Vector3: {
        glm::vec3 v{};
        FieldTraits<glm::vec3>::read(v, j, ctx);
        return v;
    }
    case ValueKind::Object: {
        Ref<SceneObject> r;
        FieldTraits<Ref<SceneObject>>::read(r, j, ctx);
        return r;
    }
    case ValueKind::Component:
        return readComponentRef(j, ctx);
    case ValueKind::Asset:
        return readAssetRef(j, type.assetKind, ctx);
    case ValueKind::Event: {
        SceneEvent event;
        // Recursion: the nested event binds its own arguments through this function.
        event.read(j, ctx);
        return event;
    }
    default:
        // Value has no alternative for the remaining kinds, such as colours, lists and records.
        throw SceneDataError("operations do not take " + type.describe());
    }
}

const std::vector<std::pair<const char*, std::vector<TypeDesc>>>& objectOperations() {
    // A new entry also needs an ObjectOperation value and handling in SceneEvent::read and raise.
    static const std::vector<std::pair<const char*, std::vector<TypeDesc>>> ops = {
        {"setActive", {TypeDesc{ValueKind::Bool}}},
        {"destroy", {}},
    };
    return ops;
}

// [SECTION] Records

const RecordField* RecordDesc::field(std::string_view fieldName) const {
    for (const RecordField& f : fields) {
        if (fieldName == f.name) {
            return &f;
        }
    }
    return nullptr;
}

void RecordDesc::read(void* record, const Json& j, BindContext& ctx) const {
    // A field may itself be a record that reads through the same context, so the outer name is put
    // back at the end.
    const char* outer = ctx.fieldName;
    for (const auto& [key, value] : j.items()) {
        // Keys that match no field are ignored.
        if (const RecordField* f = field(key)) {
            ctx.fieldName = f->name;
            f->read(record, value, ctx);
        }
    }
    ctx.fieldName = outer;
}

// Writes every field, in the order described, whether or not the file gave it.
Json RecordDesc::write(const void* record) const {
    Json out = Json::object();
    for (const RecordField& f : fields) {
        out[f.name] = f.write(record);
    }
    return out;
}

void RecordDesc::remap(void* record, const RemapContext& ctx) const {
    for (const RecordField& f : fields) {
        f.remap(record, ctx);
    }
}

// [SECTION] Scene events

void SceneEvent::read(const Json& j, BindContext& ctx) {
    calls_.clear();
    // Kept so that raise() can still log when a call has no live target to take a runtime from.
    runtime_ = &ctx.runtime();
    for (const Json& entry : j) {
        EventCall call;
        call.target = entry.at("target").get<std::string>();
        call.call = entry.at("call").get<std::string>();
        // Named so that `args` can refer to it without a copy; it must live as long as `args`.
        const Json noArgs = Json::array();
        const Json& args = entry.contains("args") ? entry.at("args") : noArgs;
        std::string_view id;
        std::string_view kind;
        // Both views point into call.target, so they must be used before `call` is moved below.
        parseReference(call.target, id, kind);
        if (kind.empty()) {
            if (SceneObject* o = ctx.object(id)) {
                call.object = o->ref();
            }
            call.objectOperation = call.call == "setActive" ? EventCall::ObjectOperation::SetActive
                                                            : EventCall::ObjectOperation::Destroy;
            if (call.objectOperation == EventCall::ObjectOperation::SetActive) {
                call.args.emplace_back(args.at(0).get<bool>());
            }
        } else if (Component* c = ctx.component(id, kind)) {
            call.component = c->ref();
            call.operation = c->kind()->operation(call.call);
            // The operation's own list decides how many arguments are read and as what; too few in
            // the file makes at() throw.
            for (size_t i = 0; call.operation != nullptr && i < call.operation->args.size(); ++i) {
                call.args.push_back(valueFromJson(args.at(i), call.operation->args[i], ctx));
            }
        }
        // Stored even when the target did not resolve, so that raise() can report it by its text.
        calls_.push_back(std::move(call));
    }
}

Json SceneEvent::write() const {
    Json out = Json::array();
    // Uses the stored texts, not the handles, so a call whose target has gone is still written.
    for (const EventCall& c : calls_) {
        out.push_back({{"target", c.target}, {"call", c.call}});
    }
    return out;
}

void SceneEvent::remap(const RemapContext& ctx) {
    // The target text stays as read; only the handles move to the copy.
    for (EventCall& c : calls_) {
        if (Component* comp = c.component.get()) {
            c.component = ctx.map(comp)->ref();
        }
        if (SceneObject* o = c.object.get()) {
            c.object = ctx.map(o)->ref();
        }
        // Arguments can hold references as well, directly or inside a nested event. Empty ones
        // pass through unchanged.
        for (Value& v : c.args) {
            if (auto* r = std::get_if<Ref<SceneObject>>(&v); r != nullptr && *r) {
                *r = ctx.map(r->get())->ref();
            } else if (auto* rc = std::get_if<Ref<Component>>(&v); rc != nullptr && *rc) {
                *rc = ctx.map(rc->get())->ref();
            } else if (auto* e = std::get_if<SceneEvent>(&v)) {
                e->remap(ctx);
            }
        }
    }
}

void SceneEvent::raise() const {
    for (const EventCall& call : calls_) {
        Runtime* rt = runtime_;
        // A live target's own runtime takes precedence over the stored one.
        if (Component* c = call.component.get()) {
            rt = &c->runtime();
        } else if (SceneObject* o = call.object.get()) {
            rt = &o->runtime();
        }
        // Traced before the call runs, so this entry precedes what the operation itself writes.
        if (rt != nullptr && rt->trace().enabled()) {
            rt->trace().write("call", {{"target", call.target}, {"operation", call.call}});
        }
        if (Component* c = call.component.get(); c != nullptr && call.operation != nullptr) {
            rt->invoke(*c, *call.operation, call.args);
        } else if (SceneObject* o = call.object.get()) {
            if (call.objectOperation == EventCall::ObjectOperation::SetActive) {
                // read() puts this bool in place; a call passed to add() must bring it along.
                o->setActive(std::get<bool>(call.args.at(0)));
            } else {
                rt->destroy(*o);
            }
        } else if (rt != nullptr) {
            rt->log().warning("call '" + call.call + "' skipped: its target " + call.target +
                              " is gone");
        }
    }
}

} // namespace engine
