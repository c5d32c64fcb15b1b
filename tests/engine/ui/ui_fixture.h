#pragma once
// A headless runtime for UI and input tests: scenes written as JSON and loaded from a temp
// folder, a Probe kind whose operations note the frame they run in, and the trace's lines.

#include "engine/input/headless_input.h"
#include "engine/input/input_model.h"
#include "engine/ui/headless_ui.h"
#include "engine/ui/ui_model.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ui_test {

using Json = nlohmann::ordered_json;

// Notes "operation@frame" for each call an event makes on it.
class Probe : public engine::Component {
public:
    std::vector<std::string> calls;

    void note(const char* operation) {
        calls.push_back(std::string(operation) + "@" +
                        std::to_string(runtime().clock().frameCount()));
    }
    void pressed() { note("pressed"); }
    void released() { note("released"); }
    void clicked() { note("clicked"); }
    void changed() { note("changed"); }
};

// An event calling `operation` on the Probe of object `id`.
inline Json call(const std::string& id, const char* operation) {
    return Json::array({{{"target", "#" + id + ":Probe"}, {"call", operation}}});
}

// A UI rectangle with its lower-left corner at (x, y) of the parent, w x h pixels.
inline Json rectAt(float x, float y, float w, float h) {
    return {{"kind", "UiRect"}, {"minAnchor", {0, 0}}, {"maxAnchor", {0, 0}},
            {"pivot", {0, 0}},  {"position", {x, y}},  {"size", {w, h}}};
}

// A button object whose events call its own Probe.
inline Json button(const std::string& id, float x, float y, float w, float h) {
    return {{"id", id},
            {"name", id},
            {"components",
             {rectAt(x, y, w, h),
              {{"kind", "Probe"}},
              {{"kind", "Button"},
               {"onPress", call(id, "pressed")},
               {"onRelease", call(id, "released")},
               {"onClick", call(id, "clicked")}}}}};
}

inline Json canvas(const std::string& id, int sortOrder, Json children) {
    return {{"id", id},
            {"name", id},
            {"components", {{{"kind", "Canvas"}, {"sortOrder", sortOrder}}}},
            {"children", std::move(children)}};
}

class UiFixture {
public:
    explicit UiFixture(engine::HeadlessOptions options = {}) : f({}, std::move(options)) {
        f.kinds.add<Probe>("Probe")
            .op("pressed", &Probe::pressed)
            .op("released", &Probe::released)
            .op("clicked", &Probe::clicked)
            .op("changed", &Probe::changed);
    }

    engine::Runtime& rt() { return f.rt(); }
    engine::UiModel& ui() { return rt().model<engine::UiModel>(); }
    engine::InputModel& input() { return rt().model<engine::InputModel>(); }
    engine::HeadlessInput& device() {
        return dynamic_cast<engine::HeadlessInput&>(input().backend());
    }

    // Loads a scene of these root objects at once; fails the test when it has errors.
    void load(const Json& objects) {
        const auto file = dir.write("scene.json", Json{{"objects", objects}}.dump(2));
        ASSERT_TRUE(rt().model<engine::SceneFileLoader>().loadFileNow(file)) << logText();
    }
    engine::SceneObject& object(const std::string& id) {
        engine::SceneObject* o = rt().findById(id);
        if (o == nullptr) {
            throw std::logic_error("no object " + id);
        }
        return *o;
    }
    template <class T> T& get(const std::string& id) { return *object(id).get<T>(); }
    std::vector<std::string>& calls(const std::string& id) { return get<Probe>(id).calls; }

    // Pointer down and up at a point, in the next frame.
    void tap(glm::vec2 point) {
        device().queue(engine::InputEvent::pointerDown(point));
        device().queue(engine::InputEvent::pointerUp(point));
        f.frame();
    }
    void traceLines() {
        rt().trace().openSink([this](const std::string& line) { trace.push_back(line); });
    }
    std::string logText() {
        std::string text;
        for (const auto& line : f.logs().lines()) {
            text += line.text + "\n";
        }
        return text;
    }

    testing_support::TempDir dir;
    testing_support::RuntimeFixture f;
    std::vector<std::string> trace;
};

} // namespace ui_test
