/*
 * Holds the live values of a controller's parameters and passes each real change on to the
 * animation backend. The values sit in an array parallel to the controller's parameter list, so a
 * name is looked up to a position that indexes both. Mutating calls by name run sync() first,
 * which rebuilds the array when the controller pointer has changed; the const readers cannot, and
 * answer with the new controller's defaults instead.
 */
#include "engine/anim/animator.h"

#include "engine/anim/animation_system.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"

#include <algorithm>

namespace engine {

namespace {

const char* typeName(ParameterType type) {
    return type == ParameterType::Bool ? "a bool" : "a trigger";
}

} // namespace

void Animator::setController(AssetRef<AnimatorController> replacement) {
    controller = replacement;
    sync();
}

void Animator::setBool(const std::string& name, bool value) {
    if (const int i = find(name, ParameterType::Bool, "setBool"); i >= 0) {
        change(i, value);
    }
}

void Animator::setTrigger(const std::string& name) {
    if (const int i = find(name, ParameterType::Trigger, "setTrigger"); i >= 0) {
        change(i, true);
    }
}

void Animator::resetTrigger(const std::string& name) {
    if (const int i = find(name, ParameterType::Trigger, "resetTrigger"); i >= 0) {
        change(i, false);
    }
}

// Uses the quiet lookup, so an unknown name returns false without a log line. Sync comes first
// because change() indexes the value array, which must match the current controller.
bool Animator::consumeTrigger(std::string_view name) {
    sync();
    const int i = find(name, ParameterType::Trigger);
    if (i < 0 || !valueAt(i)) {
        return false;
    }
    change(i, false);
    return true;
}

bool Animator::getBool(std::string_view name) const {
    const int i = find(name, ParameterType::Bool);
    return i >= 0 && valueAt(i);
}

bool Animator::isTriggerSet(std::string_view name) const {
    const int i = find(name, ParameterType::Trigger);
    return i >= 0 && valueAt(i);
}

Json Animator::parameterValues() const {
    Json out = Json::object();
    if (controller) {
        const auto parameters = controller->parameters();
        for (size_t i = 0; i < parameters.size(); ++i) {
            out[parameters[i].name] = valueAt(static_cast<int>(i));
        }
    }
    return out;
}

int Animator::find(std::string_view name, ParameterType type) const {
    if (!controller) {
        return -1;
    }
    const int i = controller->indexOf(name);
    return i >= 0 && controller->parameters()[static_cast<size_t>(i)].type == type ? i : -1;
}

// Logs why a lookup failed: no controller, no such name, or the wrong type. With "reload" a
// trigger, setBool("reload", true) logs that it is a trigger, not a bool, and the -1 makes the
// caller do nothing.
int Animator::find(std::string_view name, ParameterType type, const char* use) {
    sync();
    const int i = find(name, type);
    if (i >= 0) {
        return i;
    }
    const std::string call = std::string(use) + "(\"" + std::string(name) + "\"): ";
    if (!controller) {
        report(name, call + "the animator has no controller");
    } else if (const int other = controller->indexOf(name); other < 0) {
        report(name, call + "controller \"" + controller->name() + "\" has no such parameter");
    } else {
        const ParameterType actual = controller->parameters()[static_cast<size_t>(other)].type;
        report(name, call + "the parameter is " + typeName(actual) + ", not " + typeName(type));
    }
    return -1;
}

// The index must come from a lookup made after sync(). An unchanged value returns early, so
// setting a trigger twice before it is consumed tells the backend once.
void Animator::change(int index, bool value) {
    char& slot = values_[static_cast<size_t>(index)];
    if ((slot != 0) == value) {
        return;
    }
    slot = value ? 1 : 0;
    if (auto* animation = runtime().findModel<AnimationSystem>()) {
        animation->backend().parameterChanged(*this, index, value);
    }
}

void Animator::sync() {
    if (bound_ == controller.get()) {
        return;
    }
    bound_ = controller.get();
    values_.clear();
    reported_.clear();
    if (bound_ != nullptr) {
        for (const ParameterDesc& p : bound_->parameters()) {
            values_.push_back(p.type == ParameterType::Bool && p.defaultValue ? 1 : 0);
        }
    }
    // Told last, when the values are already rebuilt, and also when the controller became null,
    // which leaves the array empty.
    if (auto* animation = runtime().findModel<AnimationSystem>()) {
        animation->backend().controllerChanged(*this);
    }
}

bool Animator::valueAt(int index) const {
    const auto i = static_cast<size_t>(index);
    // After a direct assignment to the field the array still belongs to the old controller, and
    // the index could be past its end.
    if (bound_ == controller.get()) {
        return values_[i] != 0;
    }
    const ParameterDesc& p = controller->parameters()[i];
    return p.type == ParameterType::Bool && p.defaultValue;
}

// Keyed by name alone: a different problem with the same name stays silent until sync() clears the
// list for another controller.
void Animator::report(std::string_view name, const std::string& problem) {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) {
        return;
    }
    reported_.emplace_back(name);
    log().warning(runtime().describe(*this) + ": " + problem);
}

void Animator::describe(KindRegistry& registry) {
    registry.add<Animator>("Animator")
        .field("controller", &Animator::controller)
        .op("setBool", &Animator::setBool)
        .op("setTrigger", &Animator::setTrigger)
        .op("resetTrigger", &Animator::resetTrigger)
        .op("setController", &Animator::setController)
        .property("parameters", [](const Animator& a) { return a.parameterValues(); });
}

} // namespace engine
