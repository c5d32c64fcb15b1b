#pragma once
// The headless input backend: plays an input script, and events that tests queue. Each frame it
// runs, in file order, every action whose time has come (and whose object is active, when it
// waits for one); an action never runs before the one above it. A click, press or release of
// "#id" puts the action's pointer at the centre of that object's UI rectangle, so it goes through
// the UI's hit test as a finger would; a click by call ("Kind.operation(args)") does the same on
// the topmost active button whose click makes that call. A wait that runs past its `within`
// ends the run. Every action it runs writes an "input" line to the trace.

#include "engine/input/input_model.h"
#include "engine/input/input_script.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class HeadlessInput : public InputBackend {
public:
    HeadlessInput(Runtime& runtime, std::shared_ptr<const InputScript> script);

    void poll(std::vector<InputEvent>& out) override;
    void sceneSwapped() override { sceneStarting_ = true; }
    void cursorLockChanged(bool locked) override { cursorLocked_ = locked; }

    // Delivered next frame, after that frame's script actions.
    void queue(InputEvent event) { queued_.push_back(std::move(event)); }
    bool scriptDone() const { return script_ == nullptr || next_ >= script_->actions().size(); }
    bool cursorLocked() const { return cursorLocked_; }
    // "FILE:LINE: ..." when a wait ran past its `within` and ended the run; empty otherwise.
    const std::string& scriptWaitExpired() const override { return waitExpired_; }

private:
    struct SceneStart {
        std::string name;
        double time = 0.0;
        uint64_t frame = 0;
    };

    bool ready(const ScriptAction& action);
    enum class Wait { Scene, Object };
    bool waitOver(const ScriptAction& action, double since, Wait wait);
    void perform(const ScriptAction& action, std::vector<InputEvent>& out);
    std::optional<glm::vec2> centreOf(const ScriptAction& action, const char* verb);
    std::optional<glm::vec2> centreOf(const ScriptAction& action, const SceneObject& o,
                                      const std::string& named, const char* verb);
    std::optional<glm::vec2> boundCentre(const ScriptAction& action);
    void setNetwork(const ScriptAction& action);
    void warn(const ScriptAction& action, const std::string& text);
    void trace(const ScriptAction& action);

    Runtime& runtime_;
    std::shared_ptr<const InputScript> script_;
    size_t next_ = 0;
    // Where the times of the next action count from: 0, or the first frame of a scene.
    double epoch_ = 0.0;
    bool epochBound_ = false;
    uint64_t lastActionFrame_ = 0;
    // When the action before ran, and when this action's `at` came (below 0: not yet).
    double lastActionTime_ = 0.0;
    double dueSince_ = -1.0;
    std::string waitExpired_;
    SceneStart lastStart_;
    bool sceneStarting_ = true;
    // Where each pointer was last put.
    std::array<glm::vec2, kPointerCount> pointers_{};
    bool cursorLocked_ = false;
    std::vector<InputEvent> queued_;
};

} // namespace engine
