#pragma once
// The types a kind's fields and operation arguments may have, and how each is read from a scene
// file, written for the trace, and re-pointed when an object is copied.
//
//   number   float, double          1.5
//   integer  int                    3
//   bool     bool                   true
//   string   std::string            "VIP"
//   vector   glm::vec2, glm::vec3   [0, 1, 0]
//   colour   Colour                 [1, 0.5, 0, 1] or "#ff8000"
//   object   Ref<SceneObject>       "#car1" or null
//   component Ref<T>                "#car1:Convey" or null
//   asset    AssetRef<T>            "@clip/Explosion" or null
//   list     std::vector<E>         [ ... ]
//   event    SceneEvent             [ { "target": "#id:Kind", "call": "op", "args": [ ... ] } ]
//   enum     an enum, by name       "TopLeft"
//   record   a described struct     { "text": "Go", "at": "#spawn" }

#include "engine/core/types.h"
#include "engine/scene/handle.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

namespace engine {

class Component;
class SceneObject;
class Runtime;
struct OperationDesc;
struct RecordDesc;

using Json = nlohmann::ordered_json;

// Bad scene data found at the point of use; the runtime logs it at the callback's boundary.
class SceneDataError : public std::runtime_error {
public:
    explicit SceneDataError(const std::string& what) : std::runtime_error(what) {}
};

enum class ValueKind {
    Number,
    Integer,
    Bool,
    String,
    Vector2,
    Vector3,
    Colour,
    Object,
    Component,
    Asset,
    List,
    Event,
    Enum,
    Record,
};

struct TypeDesc {
    TypeDesc() = default;
    TypeDesc(ValueKind k)
        : kind(k) {} // NOLINT(google-explicit-constructor): {ValueKind::X} reads well

    ValueKind kind = ValueKind::Number;
    // Component references: whether a component can be the target, and the class it must be of
    // (or derive from), by which the kinds reference names the kind.
    bool (*accepts)(const Component&) = nullptr;
    const std::type_info* target = nullptr;
    // Asset references: the asset kind ("clip", "template", ...).
    const char* assetKind = "";
    std::shared_ptr<const TypeDesc> element;
    std::vector<std::string> enumNames;
    // Records: the named fields of the struct, described once per type.
    const RecordDesc* record = nullptr;
    // A text that names a scene of the build's list.
    bool namesScene = false;
    // Numbers and integers: the least and greatest value a file may give; lists: the fewest and
    // most items. No bound when not set.
    std::optional<double> least;
    std::optional<double> most;

    // "a number", "a list of numbers", "a reference \"#id:Convey\"", for error lines and docs.
    std::string describe() const;
    // The bounds as the reference and error lines write them: "from 0 to 2000", "0 or more",
    // "at most 5"; empty without bounds.
    std::string describeBounds() const;
    // Whether `value` (a number, or a list's item count) lies within the bounds.
    bool withinBounds(double value) const {
        return (!least || value >= *least) && (!most || value <= *most);
    }
    int enumIndex(std::string_view name) const;
};

// A named, shared resource: an audio clip, material, sprite, mesh, object template, timeline or
// animator controller. Assets live as long as their runtime.
class Asset {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

template <class A> class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(const A* asset) : asset_(asset) {}
    const A* get() const { return asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const A& operator*() const {
        if (asset_ == nullptr) {
            throw MissingReference("missing reference: an asset that is not set");
        }
        return *asset_;
    }
    const A* operator->() const { return &operator*(); }
    friend bool operator==(const AssetRef&, const AssetRef&) = default;

private:
    const A* asset_ = nullptr;
};

// What binding a field needs: the objects, components and assets that references name.
class BindContext {
public:
    virtual ~BindContext() = default;
    virtual SceneObject* object(std::string_view id) = 0;
    virtual Component* component(std::string_view id, std::string_view kind) = 0;
    virtual const Asset* asset(std::string_view kind, std::string_view name) = 0;
    virtual Runtime& runtime() = 0;
    // The field being bound; handles carry it into the MissingReference they throw.
    const char* fieldName = nullptr;
};

// Where the references of a copied object point: into the copy when they pointed into the
// original hierarchy, unchanged otherwise.
class RemapContext {
public:
    virtual ~RemapContext() = default;
    virtual SceneObject* map(SceneObject* object) const = 0;
    virtual Component* map(Component* component) const = 0;
};

// "#id" or "#id:Kind" split in its parts; false when the text is not a reference.
bool parseReference(std::string_view text, std::string_view& id, std::string_view& kind);
// "@kind/name" split in its parts.
bool parseAssetReference(std::string_view text, std::string_view& kind, std::string_view& name);

struct EventCall;

// A list of calls, raised in order. A call whose target has gone is logged and skipped. An
// operation may take one as an argument, to raise it later.
class SceneEvent {
public:
    void raise() const;
    bool empty() const;
    const std::vector<EventCall>& calls() const { return calls_; }
    void add(EventCall call);
    void clear();
    void bind(Runtime* runtime) { runtime_ = runtime; }

    void read(const Json& j, BindContext& ctx);
    Json write() const;
    void remap(const RemapContext& ctx);

private:
    std::vector<EventCall> calls_;
    Runtime* runtime_ = nullptr;
};

// An operation argument, as bound from a scene event.
using Value = std::variant<std::monostate, double, bool, std::string, glm::vec3, Ref<SceneObject>,
                           Ref<Component>, const Asset*, SceneEvent>;

Value valueFromJson(const Json& j, const TypeDesc& type, BindContext& ctx);

struct EventCall {
    enum class ObjectOperation { None, SetActive, Destroy };
    Ref<Component> component;
    Ref<SceneObject> object;
    const OperationDesc* operation = nullptr;
    ObjectOperation objectOperation = ObjectOperation::None;
    std::vector<Value> args;
    // As written in the file, for messages and the trace.
    std::string target;
    std::string call;
};

inline bool SceneEvent::empty() const {
    return calls_.empty();
}
inline void SceneEvent::add(EventCall call) {
    calls_.push_back(std::move(call));
}
inline void SceneEvent::clear() {
    calls_.clear();
}

// The object operations that scene events and UI controls may call on "#id" targets.
const std::vector<std::pair<const char*, std::vector<TypeDesc>>>& objectOperations();

// [SECTION] Field traits

template <class T, class = void> struct FieldTraits;

template <> struct FieldTraits<float> {
    static TypeDesc type() { return {ValueKind::Number}; }
    static void read(float& v, const Json& j, BindContext&) { v = j.get<float>(); }
    static Json write(float v) { return v; }
    static void remap(float&, const RemapContext&) {}
};
template <> struct FieldTraits<double> {
    static TypeDesc type() { return {ValueKind::Number}; }
    static void read(double& v, const Json& j, BindContext&) { v = j.get<double>(); }
    static Json write(double v) { return v; }
    static void remap(double&, const RemapContext&) {}
};
template <> struct FieldTraits<int> {
    static TypeDesc type() { return {ValueKind::Integer}; }
    static void read(int& v, const Json& j, BindContext&) { v = j.get<int>(); }
    static Json write(int v) { return v; }
    static void remap(int&, const RemapContext&) {}
};
template <> struct FieldTraits<bool> {
    static TypeDesc type() { return {ValueKind::Bool}; }
    static void read(bool& v, const Json& j, BindContext&) { v = j.get<bool>(); }
    static Json write(bool v) { return v; }
    static void remap(bool&, const RemapContext&) {}
};
template <> struct FieldTraits<std::string> {
    static TypeDesc type() { return {ValueKind::String}; }
    static void read(std::string& v, const Json& j, BindContext&) { v = j.get<std::string>(); }
    static Json write(const std::string& v) { return v; }
    static void remap(std::string&, const RemapContext&) {}
};
template <> struct FieldTraits<glm::vec2> {
    static TypeDesc type() { return {ValueKind::Vector2}; }
    static void read(glm::vec2& v, const Json& j, BindContext&) {
        v = {j.at(0).get<float>(), j.at(1).get<float>()};
    }
    static Json write(glm::vec2 v) { return Json::array({v.x, v.y}); }
    static void remap(glm::vec2&, const RemapContext&) {}
};
template <> struct FieldTraits<glm::vec3> {
    static TypeDesc type() { return {ValueKind::Vector3}; }
    static void read(glm::vec3& v, const Json& j, BindContext&) {
        v = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
    }
    static Json write(glm::vec3 v) { return Json::array({v.x, v.y, v.z}); }
    static void remap(glm::vec3&, const RemapContext&) {}
};
template <> struct FieldTraits<Colour> {
    static TypeDesc type() { return {ValueKind::Colour}; }
    static void read(Colour& v, const Json& j, BindContext&);
    static Json write(const Colour& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void remap(Colour&, const RemapContext&) {}
};
template <> struct FieldTraits<Ref<SceneObject>> {
    static TypeDesc type() { return {ValueKind::Object}; }
    static void read(Ref<SceneObject>& v, const Json& j, BindContext& ctx);
    static Json write(const Ref<SceneObject>& v);
    static void remap(Ref<SceneObject>& v, const RemapContext& ctx);
};

Ref<Component> readComponentRef(const Json& j, BindContext& ctx);
Json writeComponentRef(const Ref<Component>& v);
Ref<Component> remapComponentRef(const Ref<Component>& v, const RemapContext& ctx);

template <class T> struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool accepts(const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }
    static TypeDesc type() {
        TypeDesc t{ValueKind::Component};
        t.accepts = &accepts;
        t.target = &typeid(T);
        return t;
    }
    static Ref<T> narrow(const Ref<Component>& r) {
        return r && accepts(*r) ? Ref<T>(r, UncheckedCast{}) : Ref<T>();
    }
    static void read(Ref<T>& v, const Json& j, BindContext& ctx) {
        v = narrow(readComponentRef(j, ctx));
        v.setFieldName(ctx.fieldName);
    }
    static Json write(const Ref<T>& v) { return writeComponentRef(v); }
    static void remap(Ref<T>& v, const RemapContext& ctx) { v = narrow(remapComponentRef(v, ctx)); }
};

template <class A> struct AssetKindOf;

const Asset* readAssetRef(const Json& j, const char* kind, BindContext& ctx);

template <class A> struct FieldTraits<AssetRef<A>> {
    static TypeDesc type() {
        TypeDesc t{ValueKind::Asset};
        t.assetKind = AssetKindOf<A>::name;
        return t;
    }
    static void read(AssetRef<A>& v, const Json& j, BindContext& ctx) {
        v = AssetRef<A>(dynamic_cast<const A*>(readAssetRef(j, AssetKindOf<A>::name, ctx)));
    }
    static Json write(const AssetRef<A>& v) {
        return v ? Json(std::string("@") + AssetKindOf<A>::name + "/" + v->name()) : Json();
    }
    static void remap(AssetRef<A>&, const RemapContext&) {}
};

template <class E> struct FieldTraits<std::vector<E>> {
    static TypeDesc type() {
        TypeDesc t{ValueKind::List};
        t.element = std::make_shared<TypeDesc>(FieldTraits<E>::type());
        return t;
    }
    static void read(std::vector<E>& v, const Json& j, BindContext& ctx) {
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            FieldTraits<E>::read(v[i], j[i], ctx);
        }
    }
    static Json write(const std::vector<E>& v) {
        Json out = Json::array();
        for (const E& e : v) {
            out.push_back(FieldTraits<E>::write(e));
        }
        return out;
    }
    static void remap(std::vector<E>& v, const RemapContext& ctx) {
        for (E& e : v) {
            FieldTraits<E>::remap(e, ctx);
        }
    }
};

template <> struct FieldTraits<SceneEvent> {
    static TypeDesc type() { return {ValueKind::Event}; }
    static void read(SceneEvent& v, const Json& j, BindContext& ctx) { v.read(j, ctx); }
    static Json write(const SceneEvent& v) { return v.write(); }
    static void remap(SceneEvent& v, const RemapContext& ctx) { v.remap(ctx); }
};

// [SECTION] Records

// One named field of a record, reached through the record's address.
struct RecordField {
    const char* name;
    TypeDesc type;
    std::function<void(void*, const Json&, BindContext&)> read;
    std::function<Json(const void*)> write;
    std::function<void(void*, const RemapContext&)> remap;
};

// A plain struct of named fields, written in files as a JSON object of those fields.
struct RecordDesc {
    // For messages and `convoy kinds`: "LevelTask"; records left unnamed are "record".
    const char* name = "record";
    std::vector<RecordField> fields;

    const RecordField* field(std::string_view fieldName) const;
    // Sets the fields `j` names; the others keep their values.
    void read(void* record, const Json& j, BindContext& ctx) const;
    Json write(const void* record) const;
    void remap(void* record, const RemapContext& ctx) const;
};

// A struct becomes a record by a function beside it, found by argument-dependent lookup:
//
//   void describeRecord(engine::RecordBuilder<Waypoint>& r) {
//       r.named("Waypoint").field("at", &Waypoint::at).field("wait", &Waypoint::wait);
//   }
template <class R> class RecordBuilder {
public:
    explicit RecordBuilder(RecordDesc& desc) : desc_(desc) {}

    RecordBuilder& named(const char* name) {
        desc_.name = name;
        return *this;
    }

    // Bounds of the field just described, as a kind's field takes them (KindBuilder::bounded).
    RecordBuilder& bounded(std::optional<double> least, std::optional<double> most = std::nullopt) {
        desc_.fields.back().type.least = least;
        desc_.fields.back().type.most = most;
        return *this;
    }

    template <class M> RecordBuilder& field(const char* name, M R::*member) {
        desc_.fields.push_back(
            RecordField{name, FieldTraits<M>::type(),
                        [member](void* r, const Json& j, BindContext& ctx) {
                            FieldTraits<M>::read(static_cast<R*>(r)->*member, j, ctx);
                        },
                        [member](const void* r) {
                            return FieldTraits<M>::write(static_cast<const R*>(r)->*member);
                        },
                        [member](void* r, const RemapContext& ctx) {
                            FieldTraits<M>::remap(static_cast<R*>(r)->*member, ctx);
                        }});
        return *this;
    }

    // A field of an enum type, written by the names given, in the enum's order.
    template <class E>
    requires std::is_enum_v<E> RecordBuilder& field(const char* name, E R::*member,
                                                    std::vector<std::string> names) {
        TypeDesc type{ValueKind::Enum};
        type.enumNames = names;
        desc_.fields.push_back(RecordField{
            name, type,
            [member, type](void* r, const Json& j, BindContext&) {
                static_cast<R*>(r)->*member = static_cast<E>(type.enumIndex(j.get<std::string>()));
            },
            [member, names](const void* r) {
                const auto i = static_cast<size_t>(static_cast<const R*>(r)->*member);
                return i < names.size() ? Json(names[i]) : Json(static_cast<int>(i));
            },
            [](void*, const RemapContext&) {}});
        return *this;
    }

private:
    RecordDesc& desc_;
};

template <class R>
concept DescribedRecord = requires(RecordBuilder<R>& builder) {
    describeRecord(builder);
};

// Built on first use and never changed after.
template <class R> const RecordDesc& recordDescOf() {
    static const RecordDesc desc = [] {
        RecordDesc d;
        RecordBuilder<R> builder(d);
        describeRecord(builder);
        return d;
    }();
    return desc;
}

template <class R> struct FieldTraits<R, std::enable_if_t<DescribedRecord<R>>> {
    static TypeDesc type() {
        TypeDesc t{ValueKind::Record};
        t.record = &recordDescOf<R>();
        return t;
    }
    static void read(R& v, const Json& j, BindContext& ctx) { recordDescOf<R>().read(&v, j, ctx); }
    static Json write(const R& v) { return recordDescOf<R>().write(&v); }
    static void remap(R& v, const RemapContext& ctx) { recordDescOf<R>().remap(&v, ctx); }
};

// [SECTION] Operation argument traits

template <class T, class = void> struct ArgTraits;

template <class N> struct NumberArg {
    static TypeDesc type() {
        return {std::is_integral_v<N> ? ValueKind::Integer : ValueKind::Number};
    }
    static N get(const Value& v) { return static_cast<N>(std::get<double>(v)); }
};
template <> struct ArgTraits<float> : NumberArg<float> {};
template <> struct ArgTraits<double> : NumberArg<double> {};
template <> struct ArgTraits<int> : NumberArg<int> {};
template <> struct ArgTraits<bool> {
    static TypeDesc type() { return {ValueKind::Bool}; }
    static bool get(const Value& v) { return std::get<bool>(v); }
};
template <> struct ArgTraits<std::string> {
    static TypeDesc type() { return {ValueKind::String}; }
    static const std::string& get(const Value& v) { return std::get<std::string>(v); }
};
template <> struct ArgTraits<glm::vec3> {
    static TypeDesc type() { return {ValueKind::Vector3}; }
    static glm::vec3 get(const Value& v) { return std::get<glm::vec3>(v); }
};
template <> struct ArgTraits<Ref<SceneObject>> {
    static TypeDesc type() { return {ValueKind::Object}; }
    static Ref<SceneObject> get(const Value& v) { return std::get<Ref<SceneObject>>(v); }
};
template <class T> struct ArgTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static TypeDesc type() { return FieldTraits<Ref<T>>::type(); }
    static Ref<T> get(const Value& v) {
        return FieldTraits<Ref<T>>::narrow(std::get<Ref<Component>>(v));
    }
};
template <> struct ArgTraits<SceneEvent> {
    static TypeDesc type() { return {ValueKind::Event}; }
    static const SceneEvent& get(const Value& v) { return std::get<SceneEvent>(v); }
};
template <class A> struct ArgTraits<AssetRef<A>> {
    static TypeDesc type() { return FieldTraits<AssetRef<A>>::type(); }
    static AssetRef<A> get(const Value& v) {
        return AssetRef<A>(dynamic_cast<const A*>(std::get<const Asset*>(v)));
    }
};

} // namespace engine
