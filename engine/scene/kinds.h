#pragma once
// The kinds registry. Every component kind describes its fields and operations here, once; the
// scene loader binds against it, `convoy check` validates against it, the trace and `--watch`
// read through it, and copying an object copies the fields it names.
//
//   registry.add<Timer>("Timer")
//       .field("delay", &Timer::delay)
//       .field("target", &Timer::target)
//       .op("play", &Timer::play);

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

struct FieldDesc {
    const char* name;
    TypeDesc type;
    // Read-only fields (properties) report state for the trace and watches; files cannot set
    // them and copies do not take them (read and copy are empty).
    std::function<void(Component&, const Json&, BindContext&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(const Component& from, Component& to, const RemapContext&)> copy;
};

struct OperationDesc {
    const char* name;
    std::vector<TypeDesc> args;
    std::function<void(Component&, std::span<const Value>)> invoke;
};

class KindDesc {
public:
    const char* name = "";
    std::type_index type = typeid(void);
    uint32_t callbacks = 0;
    // Bytes of an instance, so the runtime can load one ahead of its hooks.
    size_t size = 0;
    // Empty for abstract kinds, which lend their fields to other kinds but are never placed.
    std::function<std::unique_ptr<Component>()> make;
    // A default instance, for type checks and documented defaults.
    std::unique_ptr<Component> prototype;
    // The kind whose fields and operations this one takes on first (inherits<>), or null.
    const KindDesc* base = nullptr;
    std::vector<FieldDesc> fields;
    std::vector<OperationDesc> operations;

    const FieldDesc* field(std::string_view fieldName) const;
    const OperationDesc* operation(std::string_view operationName) const;
    // A fresh, uncreated component with this kind's fields copied from `from`.
    std::unique_ptr<Component> clone(const Component& from, const RemapContext& remap) const;
};

template <class T> class KindBuilder;

class KindRegistry {
public:
    KindRegistry() = default;
    KindRegistry(const KindRegistry&) = delete;
    KindRegistry& operator=(const KindRegistry&) = delete;

    template <class T> KindBuilder<T> add(const char* name);

    const KindDesc* find(std::string_view name) const;
    const KindDesc* find(std::type_index type) const;
    template <class T> const KindDesc* find() const { return find(std::type_index(typeid(T))); }
    const std::vector<std::unique_ptr<KindDesc>>& kinds() const { return kinds_; }

private:
    KindDesc& insert(std::unique_ptr<KindDesc> kind);

    std::vector<std::unique_ptr<KindDesc>> kinds_;
    std::unordered_map<std::string_view, KindDesc*> byName_;
    std::unordered_map<std::type_index, KindDesc*> byType_;
};

template <class T> class KindBuilder {
public:
    explicit KindBuilder(KindDesc& kind, const KindRegistry& registry)
        : kind_(kind), registry_(registry) {}

    template <class M> KindBuilder& field(const char* name, M T::*member) {
        kind_.fields.push_back(
            FieldDesc{name, FieldTraits<M>::type(),
                      [member, name](Component& c, const Json& j, BindContext& ctx) {
                          ctx.fieldName = name;
                          FieldTraits<M>::read(static_cast<T&>(c).*member, j, ctx);
                      },
                      [member](const Component& c) {
                          return FieldTraits<M>::write(static_cast<const T&>(c).*member);
                      },
                      [member](const Component& from, Component& to, const RemapContext& remap) {
                          M& value = static_cast<T&>(to).*member;
                          value = static_cast<const T&>(from).*member;
                          FieldTraits<M>::remap(value, remap);
                      }});
        return *this;
    }

    // A field of an enum type, written in files by the names given, in the enum's order.
    template <class E>
    requires std::is_enum_v<E> KindBuilder& field(const char* name, E T::*member,
                                                  std::vector<std::string> names) {
        TypeDesc type{ValueKind::Enum};
        type.enumNames = names;
        kind_.fields.push_back(FieldDesc{
            name, type,
            [member, type](Component& c, const Json& j, BindContext&) {
                static_cast<T&>(c).*member = static_cast<E>(type.enumIndex(j.get<std::string>()));
            },
            [member, names](const Component& c) {
                const auto i = static_cast<size_t>(static_cast<const T&>(c).*member);
                return i < names.size() ? Json(names[i]) : Json(static_cast<int>(i));
            },
            [member](const Component& from, Component& to, const RemapContext&) {
                static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
            }});
        return *this;
    }

    template <class R, class... Args> KindBuilder& op(const char* name, R (T::*fn)(Args...)) {
        static_assert(std::is_void_v<R> || std::is_same_v<R, Routine>,
                      "an operation returns nothing or a Routine, which the call starts");
        kind_.operations.push_back(OperationDesc{name,
                                                 {ArgTraits<std::decay_t<Args>>::type()...},
                                                 [fn](Component& c, std::span<const Value> args) {
                                                     invokeWith<R, Args...>(
                                                         static_cast<T&>(c), fn, args,
                                                         std::index_sequence_for<Args...>{});
                                                 }});
        return *this;
    }

    // Marks the field just described as the name of a scene of the build's list, which
    // `convoy check` then looks up.
    KindBuilder& namesScene() {
        kind_.fields.back().type.namesScene = true;
        return *this;
    }

    // Bounds of the field just described: a number's or an integer's value, or a list's number of
    // items. A file's value out of them is an error naming the field, as a wrong type is.
    KindBuilder& bounded(std::optional<double> least, std::optional<double> most = std::nullopt) {
        kind_.fields.back().type.least = least;
        kind_.fields.back().type.most = most;
        return *this;
    }

    // A value the kind reports (state, not a setting): readable by watches, not set by files.
    template <class F> KindBuilder& property(const char* name, F getter) {
        kind_.fields.push_back(FieldDesc{
            name, TypeDesc{ValueKind::String}, nullptr,
            [getter](const Component& c) { return Json(getter(static_cast<const T&>(c))); },
            nullptr});
        return *this;
    }

    // Takes on the fields and operations of a kind `T` derives from, described earlier.
    template <class Base> KindBuilder& inherits() {
        static_assert(std::is_base_of_v<Base, T>);
        const KindDesc* base = registry_.find<Base>();
        if (base == nullptr) {
            throw std::logic_error(std::string("describe the base kind before ") + kind_.name);
        }
        kind_.fields.insert(kind_.fields.begin(), base->fields.begin(), base->fields.end());
        kind_.operations.insert(kind_.operations.begin(), base->operations.begin(),
                                base->operations.end());
        kind_.base = base;
        return *this;
    }

private:
    template <class R, class... Args, class Fn, size_t... I>
    static void invokeWith(T& target, Fn fn, std::span<const Value> args,
                           std::index_sequence<I...>) {
        if (args.size() != sizeof...(Args)) {
            throw SceneDataError("expected " + std::to_string(sizeof...(Args)) +
                                 " arguments, got " + std::to_string(args.size()));
        }
        if constexpr (std::is_same_v<R, Routine>) {
            target.startRoutine((target.*fn)(ArgTraits<std::decay_t<Args>>::get(args[I])...));
        } else {
            (target.*fn)(ArgTraits<std::decay_t<Args>>::get(args[I])...);
        }
    }

    KindDesc& kind_;
    const KindRegistry& registry_;
};

template <class T> KindBuilder<T> KindRegistry::add(const char* name) {
    static_assert(std::is_base_of_v<Component, T>);
    auto kind = std::make_unique<KindDesc>();
    kind->name = name;
    kind->type = std::type_index(typeid(T));
    kind->callbacks = callbackMaskOf<T>();
    kind->size = sizeof(T);
    if constexpr (!std::is_abstract_v<T>) {
        static_assert(std::is_default_constructible_v<T>,
                      "a kind that scene files place needs a default constructor");
        kind->make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        kind->prototype = kind->make();
    }
    KindDesc& inserted = insert(std::move(kind));
    return KindBuilder<T>(inserted, *this);
}

} // namespace engine
