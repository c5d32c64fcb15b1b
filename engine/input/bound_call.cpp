/*
 * Finds the button whose click makes a call written in a script. topmostButtonCalling goes through
 * the screen canvases, topmostIn searches each one's object tree, and clickCalls hands a button's
 * click calls to callMatches, which compares operation, kind and argument count before the
 * arguments themselves. Nothing is stored between searches.
 */
#include "engine/input/bound_call.h"

#include "engine/scene/kinds.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_model.h"

#include <ranges>

namespace engine {

namespace {

// Walks up the chain of base kinds, so a call written for a base kind also matches a component of
// a derived one.
bool ofKind(const Component& component, std::string_view kind) {
    for (const KindDesc* k = component.kind(); k != nullptr; k = k->base) {
        if (kind == k->name) {
            return true;
        }
    }
    return false;
}

bool referenceMatches(const SceneObject* object, const Component* component, const Json& arg) {
    std::string_view id;
    std::string_view kind;
    parseReference(arg.get<std::string>(), id, kind);
    // A component must match in both owner id and kind; for an object reference the id alone
    // decides.
    if (component != nullptr) {
        return component->object().id() == id && ofKind(*component, kind);
    }
    return object != nullptr && object->id() == id;
}

// The type of the stored value picks how the JSON argument is read. Numbers are compared exactly,
// with no tolerance.
bool argumentMatches(const Value& value, const Json& arg) {
    if (const auto* n = std::get_if<double>(&value)) {
        return *n == arg.get<double>();
    }
    if (const auto* b = std::get_if<bool>(&value)) {
        return *b == arg.get<bool>();
    }
    if (const auto* s = std::get_if<std::string>(&value)) {
        return arg.is_string() && *s == arg.get<std::string>();
    }
    if (const auto* v = std::get_if<glm::vec3>(&value)) {
        // Each coordinate is narrowed to float before the comparison: a written 0.1 read as a
        // double would differ from a stored float 0.1.
        return *v == glm::vec3(arg[0].get<float>(), arg[1].get<float>(), arg[2].get<float>());
    }
    if (const auto* o = std::get_if<Ref<SceneObject>>(&value)) {
        return referenceMatches(o->get(), nullptr, arg);
    }
    if (const auto* c = std::get_if<Ref<Component>>(&value)) {
        return c->get() != nullptr && referenceMatches(nullptr, c->get(), arg);
    }
    return false;
}

bool clickCalls(const Button& button, const BoundCall& call) {
    return std::ranges::any_of(button.onClick.calls(),
                               [&](const EventCall& e) { return callMatches(e, call); });
}

// Later siblings before earlier ones, children before their parent: the hit test's order.
const Button* topmostIn(const SceneObject& object, const BoundCall& call) {
    // An inactive object rules out its whole subtree, so its children are not visited.
    if (!object.activeInHierarchy()) {
        return nullptr;
    }
    // Reverse iterators, not views::reverse, which clang 14 (the fuzz build) cannot apply to
    // libstdc++ 12's spans and vectors.
    const auto children = object.children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (const Button* b = topmostIn(**child, call)) {
            return b;
        }
    }
    for (const auto& component : object.components()) {
        const auto* button = dynamic_cast<const Button*>(component.get());
        // A button that is disabled or makes other calls is passed over and the search goes on, so
        // the button found may lie beneath other UI.
        if (button != nullptr && button->isActiveAndEnabled() && clickCalls(*button, call)) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

bool callMatches(const EventCall& event, const BoundCall& call) {
    const Component* target = event.component.get();
    // The argument counts must agree before the loop below, which indexes both lists with the same
    // i.
    if (target == nullptr || event.call != call.operation || !ofKind(*target, call.kind) ||
        event.args.size() != call.args.size()) {
        return false;
    }
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (!argumentMatches(event.args[i], call.args[i])) {
            return false;
        }
    }
    return true;
}

const Button* topmostButtonCalling(UiModel& ui, const BoundCall& call) {
    const auto& canvases = ui.screenCanvases();
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        if (const Button* b = topmostIn((*canvas)->object(), call)) {
            return b;
        }
    }
    return nullptr;
}

} // namespace engine
