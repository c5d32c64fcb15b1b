/*
 * Turns a watch expression into a lookup and samples it on demand. parse() settles once which of
 * four sources the text names and keeps only names or a function pointer; read() follows that
 * choice at every sample, finding the object and component afresh, so no pointer to either
 * outlives a call. check() compares the sample with the last one and reports only a difference.
 */
#include "engine/scene/watch.h"

#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

namespace engine {

std::optional<Watch> Watch::parse(std::string_view expression, std::string& error,
                                  std::span<const NamedValue> named) {
    Watch w;
    w.expression_ = std::string(expression);
    if (expression == "timescale") {
        w.kind_ = Kind::TimeScale;
        return w;
    }
    for (const NamedValue& value : named) {
        if (expression == value.name) {
            w.kind_ = Kind::Named;
            w.readNamed_ = value.read;
            return w;
        }
    }
    // The last dot splits off the field: in "#lamp:Light.range" the field is "range" and
    // "#lamp:Light" goes to parseReference().
    const size_t dot = expression.rfind('.');
    std::string_view id;
    std::string_view kind;
    if (dot == std::string_view::npos || !parseReference(expression.substr(0, dot), id, kind)) {
        // The named values are in docs/cli.md; the first stands for them, to keep the line short.
        error = named.empty() ? "expected '#id:Kind.field', '#id.active' or 'timescale'"
                              : std::string("expected '#id:Kind.field', '#id.active', 'timescale' "
                                            "or '") +
                                    named.front().name + "', ...";
        return std::nullopt;
    }
    w.id_ = std::string(id);
    w.component_ = std::string(kind);
    w.field_ = std::string(expression.substr(dot + 1));
    // With a component named, kind_ keeps its initial Field.
    if (kind.empty()) {
        if (w.field_ != "active") {
            error = "an object offers only '.active'; name a component for a field";
            return std::nullopt;
        }
        w.kind_ = Kind::Active;
    }
    return w;
}

Json Watch::read(Runtime& runtime) const {
    if (kind_ == Kind::TimeScale) {
        return runtime.clock().timeScale();
    }
    if (kind_ == Kind::Named) {
        return readNamed_(runtime);
    }
    SceneObject* o = runtime.findById(id_);
    if (o == nullptr) {
        return nullptr;
    }
    if (kind_ == Kind::Active) {
        return o->activeInHierarchy();
    }
    // The first component of the kind answers. A missing field gives a text as the value, so it is
    // reported once, while a missing component reads as null.
    for (const auto& c : o->components()) {
        if (c->kind() != nullptr && component_ == c->kind()->name) {
            const FieldDesc* f = c->kind()->field(field_);
            return f != nullptr ? f->write(*c) : Json("no field '" + field_ + "'");
        }
    }
    return nullptr;
}

void Watch::check(Runtime& runtime) {
    Json value = read(runtime);
    // last_ is empty before the first sample, so even a null first reading is reported.
    if (last_ && *last_ == value) {
        return;
    }
    if (runtime.trace().enabled()) {
        runtime.trace().write("watch", {{"watch", expression_}, {"value", value}});
    } else {
        runtime.log().info("watch " + expression_ + " = " + value.dump());
    }
    last_ = std::move(value);
}

} // namespace engine
