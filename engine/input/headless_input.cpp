/*
 * Turns script actions into input events, one poll per frame. poll asks ready whether the next
 * action may run, then traces it and lets perform append its events or switch the network; events
 * queued by tests follow. Progress is an index that only moves forward, and the frame and time of
 * the last action run are what a following wait for a scene is measured against.
 */
#include "engine/input/headless_input.h"

#include "engine/input/bound_call.h"
#include "engine/scene/scene_object.h"
#include "engine/services/device_services.h"
#include "engine/services/headless_device.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"

#include <cstdio>

namespace engine {

namespace {

// Times are sums of frame steps; allow for their rounding.
constexpr double kTimeSlack = 1e-6;

const char* verbOf(ScriptAction::Type type) {
    using Type = ScriptAction::Type;
    switch (type) {
    case Type::KeyDown:
        return "keyDown";
    case Type::KeyUp:
        return "keyUp";
    case Type::MouseDown:
        return "mouseDown";
    case Type::MouseUp:
        return "mouseUp";
    case Type::Click:
        return "click";
    case Type::Press:
        return "press";
    case Type::Release:
        return "release";
    case Type::PointerDown:
        return "pointerDown";
    case Type::PointerUp:
        return "pointerUp";
    case Type::PointerMove:
        return "pointerMove";
    case Type::Axis:
        return "axis";
    case Type::ButtonDown:
        return "buttonDown";
    case Type::ButtonUp:
        return "buttonUp";
    case Type::Network:
        return "network";
    }
    return "";
}

// %g drops trailing zeros, so the point 640, 360.5 reads "(640, 360.5)".
std::string pointText(glm::vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    return text;
}

} // namespace

// The script may be null; poll then delivers queued events alone.
HeadlessInput::HeadlessInput(Runtime& runtime, std::shared_ptr<const InputScript> script)
    : runtime_(runtime), script_(std::move(script)) {}

void HeadlessInput::poll(std::vector<InputEvent>& out) {
    const Clock& clock = runtime_.clock();
    // sceneSwapped only raises a flag; the name, time and frame of the start are taken here, at
    // the first poll after it. The flag begins raised, so the first poll records the opening scene
    // too.
    if (sceneStarting_) {
        sceneStarting_ = false;
        lastStart_ = {runtime_.activeSceneName(), clock.realTime(), clock.frameCount()};
    }
    // Several actions may run in one poll. The first that is not ready stops the loop, which keeps
    // file order even when a later action is already due.
    while (script_ != nullptr && next_ < script_->actions().size()) {
        const ScriptAction& action = script_->actions()[next_];
        if (!ready(action)) {
            break;
        }
        ++next_;
        // The next action has to find its own scene start and due time. epoch_ itself is kept:
        // after a scene that started at 4 s, a following action with no scene of its own and an
        // `at` of 2 is due at 6 s.
        epochBound_ = false;
        dueSince_ = -1.0;
        lastActionFrame_ = clock.frameCount();
        lastActionTime_ = clock.realTime();
        // Traced before it is performed, so the trace line is written ahead of any warning or
        // effect of the action.
        trace(action);
        perform(action, out);
    }
    for (InputEvent& e : queued_) {
        out.push_back(std::move(e));
    }
    queued_.clear();
}

// Passes three gates in order: scene start, time, active object. It is asked again each frame
// while the action waits, and keeps what it has learned in epoch_ and dueSince_ between calls.
bool HeadlessInput::ready(const ScriptAction& action) {
    const double now = runtime_.clock().realTime();
    // A start counts only if its frame is later than that of the last action: after an action in
    // frame 120, a start recorded in frame 120 is refused and one in 121 accepted. Once bound, the
    // epoch stays put for this action, even if the scene starts again while it waits for its
    // object.
    if (!action.afterScene.empty() && !epochBound_) {
        // The scene must start after the action before this one ran.
        if (lastStart_.name != action.afterScene || lastStart_.frame <= lastActionFrame_) {
            // No due time exists before the scene starts, so this wait is measured from the action
            // before.
            waitOver(action, lastActionTime_, Wait::Scene);
            return false;
        }
        epoch_ = lastStart_.time;
        epochBound_ = true;
    }
    // The slack lets an action at 1 s run when the summed steps reach only 0.9999999, instead of a
    // frame late.
    if (now - epoch_ < action.at - kTimeSlack) {
        return false;
    }
    // Set once, on the first frame the time is reached, so the wait for the object is measured
    // from there: due at 2 s with a `within` of 5, it expires at 7 s.
    if (dueSince_ < 0.0) {
        dueSince_ = now;
    }
    if (!action.whenActive.empty()) {
        const SceneObject* o = runtime_.findById(action.whenActive);
        if (o == nullptr || !o->activeInHierarchy()) {
            waitOver(action, dueSince_, Wait::Object);
            return false;
        }
    }
    return true;
}

// A wait that outlasts its `within` ends the run: what was waited for did not happen.
bool HeadlessInput::waitOver(const ScriptAction& action, double since, Wait wait) {
    // A negative `within` waits without limit. A filled waitExpired_ means the expiry was already
    // reported, so the error and the quit request come once even if polling goes on.
    if (action.within < 0.0 || !waitExpired_.empty() ||
        runtime_.clock().realTime() - since < action.within - kTimeSlack) {
        return false;
    }
    const std::string what = wait == Wait::Scene ? "a start of scene '" + action.afterScene + "'"
                                                 : "'#" + action.whenActive + "' to be active";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", action.within);
    waitExpired_ = script_->label() + ":" + std::to_string(action.line) + ": waited " + seconds +
                   " s (within) for " + what + "; the run ends";
    runtime_.log().error("input script " + waitExpired_);
    runtime_.requestQuit();
    return true;
}

void HeadlessInput::perform(const ScriptAction& action, std::vector<InputEvent>& out) {
    using Type = ScriptAction::Type;
    // A reference into the array, so the cases below move the stored position and a later release
    // can reuse it. action.pointer must be below kPointerCount.
    glm::vec2& pointer = pointers_[action.pointer];
    switch (action.type) {
    case Type::KeyDown:
        out.push_back(InputEvent::keyDown(action.key));
        break;
    case Type::KeyUp:
        out.push_back(InputEvent::keyUp(action.key));
        break;
    case Type::MouseDown:
        out.push_back(InputEvent::mouseDown(action.button));
        break;
    case Type::MouseUp:
        out.push_back(InputEvent::mouseUp(action.button));
        break;
    case Type::Click:
    case Type::Press:
        // Without a centre no event is sent and the pointer stays where it was; the reason has
        // been logged by then. A click sends down and up in the same poll, while a press leaves
        // the pointer down for a later action to lift.
        if (const auto centre =
                action.call ? boundCentre(action) : centreOf(action, verbOf(action.type))) {
            pointer = *centre;
            out.push_back(InputEvent::pointerDown(pointer, action.pointer));
            if (action.type == Type::Click) {
                out.push_back(InputEvent::pointerUp(pointer, action.pointer));
            }
        }
        break;
    case Type::Release:
        // A release lets go wherever the press is, even when its object has gone meanwhile.
        if (const SceneObject* o = runtime_.findById(action.name);
            o != nullptr && o->activeInHierarchy()) {
            pointer = uiAreaOf(*o).centre();
        }
        // If no active object has the id, this is the pointer's last stored position.
        out.push_back(InputEvent::pointerUp(pointer, action.pointer));
        break;
    case Type::PointerDown:
        pointer = action.point;
        out.push_back(InputEvent::pointerDown(pointer, action.pointer));
        break;
    case Type::PointerUp:
        pointer = action.point;
        out.push_back(InputEvent::pointerUp(pointer, action.pointer));
        break;
    case Type::PointerMove:
        pointer = action.point;
        out.push_back(InputEvent::pointerMove(pointer, action.pointer));
        break;
    case Type::Axis:
        out.push_back(InputEvent::setAxis(action.name, action.value));
        break;
    case Type::ButtonDown:
    case Type::ButtonUp:
        out.push_back(InputEvent::virtualButton(action.name, action.type == Type::ButtonDown));
        break;
    case Type::Network:
        setNetwork(action);
        break;
    }
}

// Looks the object up by id. One that is missing or inactive gives a warning and no point, and the
// script carries on with its next action.
std::optional<glm::vec2> HeadlessInput::centreOf(const ScriptAction& action, const char* verb) {
    const SceneObject* o = runtime_.findById(action.name);
    if (o == nullptr || !o->activeInHierarchy()) {
        warn(action,
             std::string(verb) + " '#" + action.name + "': no active object has that id; skipped");
        return std::nullopt;
    }
    return centreOf(action, *o, "'#" + action.name + "'", verb);
}

std::optional<glm::vec2> HeadlessInput::centreOf(const ScriptAction& action, const SceneObject& o,
                                                 const std::string& named, const char* verb) {
    const glm::vec2 centre = uiAreaOf(o).centre();
    // The hit test only checks the aim. When something else takes the point, a warning names what
    // lies there, but the centre is still returned, so the events go where a finger's would.
    const UiHit hit = runtime_.model<UiModel>().hitTest(centre);
    if (hit.handler == nullptr || &hit.handler->object() != &o) {
        const std::string landed =
            hit.element == nullptr ? "no UI element" : "'" + hit.element->object().path() + "'";
        warn(action, std::string(verb) + " " + named + " at " + pointText(centre) + " lands on " +
                         landed + " instead");
    }
    return centre;
}

// The search by call does not look at what covers the button, so the button found still goes
// through the hit test in centreOf.
std::optional<glm::vec2> HeadlessInput::boundCentre(const ScriptAction& action) {
    const Button* button = topmostButtonCalling(runtime_.model<UiModel>(), *action.call);
    if (button == nullptr) {
        warn(action, "click '" + action.call->text +
                         "': no active button's click makes that call; skipped");
        return std::nullopt;
    }
    return centreOf(action, button->object(),
                    "'" + action.call->text + "' ('" + button->object().path() + "')", "click");
}

// Takes effect at once, inside poll, rather than through an event in the output list. With no
// device services, or a backend of another type, it only warns.
void HeadlessInput::setNetwork(const ScriptAction& action) {
    auto* services = runtime_.findModel<DeviceServices>();
    auto* device =
        services != nullptr ? dynamic_cast<HeadlessDevice*>(&services->backend()) : nullptr;
    if (device == nullptr) {
        warn(action, "network: this run's device services have no headless network switch");
        return;
    }
    device->setOnline(action.online);
}

// Reads script_ unchecked, which holds because it is reached only while an action of that script
// runs.
void HeadlessInput::warn(const ScriptAction& action, const std::string& text) {
    runtime_.log().warning("input script " + script_->label() + ":" + std::to_string(action.line) +
                           ": " + text);
}

void HeadlessInput::trace(const ScriptAction& action) {
    Trace& t = runtime_.trace();
    if (!t.enabled()) {
        return;
    }
    using Type = ScriptAction::Type;
    // An ordered JSON object keeps the fields as inserted: line, action, what the action concerns,
    // then the pointer.
    nlohmann::ordered_json fields{{"line", action.line}, {"action", verbOf(action.type)}};
    switch (action.type) {
    case Type::KeyDown:
    case Type::KeyUp:
        fields["key"] = keyName(action.key);
        break;
    case Type::MouseDown:
    case Type::MouseUp:
        fields["button"] = mouseButtonName(action.button);
        break;
    case Type::Click:
    case Type::Press:
    case Type::Release:
        if (action.call) {
            fields["call"] = action.call->text;
        } else {
            fields["target"] = "#" + action.name;
        }
        break;
    case Type::PointerDown:
    case Type::PointerUp:
    case Type::PointerMove:
        fields["point"] = {action.point.x, action.point.y};
        break;
    case Type::Axis:
        fields["axis"] = action.name;
        fields["value"] = action.value;
        break;
    case Type::ButtonDown:
    case Type::ButtonUp:
        fields["button"] = action.name;
        break;
    case Type::Network:
        fields["network"] = action.online ? "online" : "offline";
        break;
    }
    // Left out for pointer 0, so a pointer action's line without this field means pointer 0.
    if (action.pointer != 0) {
        fields["pointer"] = action.pointer;
    }
    t.write("input", fields);
}

} // namespace engine
