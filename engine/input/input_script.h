#pragma once
// An input script: the timed actions that drive a headless run (`convoy run --input FILE`), the
// way a player's fingers and keys would. The file format is docs/input-script.md. Loading checks
// the whole file; the first problem is one line "FILE:LINE: what is wrong".

#include "engine/input/key.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScriptAction {
    enum class Type {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseUp,
        Click,
        Press,
        Release,
        PointerDown,
        PointerUp,
        PointerMove,
        Axis,
        ButtonDown,
        ButtonUp,
        Network,
    };

    Type type = Type::KeyDown;
    int line = 0;
    // Unscaled seconds since the run's start, or since the first frame of `afterScene`.
    double at = 0.0;
    // The scene whose next start this action, and those after it, count their time from.
    std::string afterScene;
    // An object id (without '#') that must be active in the hierarchy before the action runs.
    std::string whenActive;

    Key key = Key::A;
    MouseButton button = MouseButton::Left;
    // Click, Press, Release: the object id (without '#'). Axis, ButtonDown, ButtonUp: the name.
    std::string name;
    glm::vec2 point{0.0f};
    // Click, Press, Release and the pointer actions: which pointer, 0..kPointerCount-1.
    int pointer = 0;
    float value = 0.0f;
    bool online = true;
};

class InputScript {
public:
    static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error);
    // `label` names the text in error lines, as a file name would.
    static std::optional<InputScript> parse(std::string_view text, const std::string& label,
                                            std::string& error);

    const std::string& label() const { return label_; }
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    std::string label_;
    std::vector<ScriptAction> actions_;
};

} // namespace engine
