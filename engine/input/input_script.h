#pragma once
// An input script: the timed actions that drive a headless run (`convoy run --input FILE`), the
// way a player's fingers and keys would. The file format is docs/input-script.md. Loading checks
// the whole file; the first problem is one line "FILE:LINE: what is wrong".

#include "engine/input/key.h"

#include <filesystem>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class KindRegistry;

// A click that names its button by the call the button's click makes: "Kind.operation(args)".
struct BoundCall {
    std::string kind;
    std::string operation;
    // As written, one per argument of the operation, each of the type the operation takes.
    std::vector<nlohmann::ordered_json> args;
    // "Kind.operation(args)" as written, for messages and the trace.
    std::string text;
};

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
    // Seconds a wait (for `afterScene`, for `whenActive`) may last; below 0: no limit.
    double within = -1.0;

    Key key = Key::A;
    MouseButton button = MouseButton::Left;
    // Click, Press, Release: the object id (without '#'). Axis, ButtonDown, ButtonUp: the name.
    std::string name;
    // Click: the button named by its click's call, when `name` is empty.
    std::optional<BoundCall> call;
    glm::vec2 point{0.0f};
    // Click, Press, Release and the pointer actions: which pointer, 0..kPointerCount-1.
    int pointer = 0;
    float value = 0.0f;
    bool online = true;
};

class InputScript {
public:
    // Clicks by call are checked against `kinds`; without it they are refused.
    static std::optional<InputScript> load(const std::filesystem::path& file, std::string& error,
                                           const KindRegistry* kinds = nullptr);
    // `label` names the text in error lines, as a file name would.
    static std::optional<InputScript> parse(std::string_view text, const std::string& label,
                                            std::string& error,
                                            const KindRegistry* kinds = nullptr);

    const std::string& label() const { return label_; }
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    std::string label_;
    std::vector<ScriptAction> actions_;
};

} // namespace engine
