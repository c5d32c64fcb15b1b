#pragma once
// An animator: the bool and trigger parameters of its controller, for whatever animates the
// object (the renderer poses it from them). The enabled flag is the component's; the controller
// can be replaced, which puts every parameter back at its default. A trigger stays set until what
// plays the animation consumes it or it is reset. Parameters keep their values while the animator
// is disabled or its object inactive.
//
// Naming a parameter the controller does not have (or using a bool as a trigger) logs one line
// naming the object and the parameter, once per animator and name, and changes nothing.

#include "engine/anim/animator_controller.h"
#include "engine/scene/component.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public Component {
public:
    AssetRef<AnimatorController> controller;

    void setController(AssetRef<AnimatorController> replacement);
    void setBool(const std::string& name, bool value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    // For what plays the animation: clears a set trigger; returns whether it was set.
    bool consumeTrigger(std::string_view name);

    // False for a name the controller does not have.
    bool getBool(std::string_view name) const;
    bool isTriggerSet(std::string_view name) const;
    // Every parameter by name, triggers as set (true) or not: {"fire": true, "reload": false}.
    Json parameterValues() const;

    // Tells the backend of the controller the scene gave.
    void onCreate() override { sync(); }

    static void describe(KindRegistry& registry);

private:
    // The parameter's position when it exists with that type; -1 (and one line) otherwise.
    int find(std::string_view name, ParameterType type, const char* use);
    int find(std::string_view name, ParameterType type) const;
    void change(int index, bool value);
    // Brings the values in line with `controller` when the field was assigned directly.
    void sync();
    bool valueAt(int index) const;
    void report(std::string_view name, const std::string& problem);

    const AnimatorController* bound_ = nullptr;
    std::vector<char> values_;
    // Names already reported, so a per-frame call logs its problem once.
    std::vector<std::string> reported_;
};

} // namespace engine
