#pragma once
// The touch-input layer: named virtual axes and buttons that on-screen controls (TouchStick,
// TouchButton) feed, and the cursor lock. Reading a name merges it with the platform: an axis is
// its virtual value while that is not 0, else the platform axis of the same name (so "Horizontal"
// follows the stick on a phone and A/D on a keyboard); a button is held, pressed or released when
// either the virtual button or the platform button of that name is ("Jump" is Space, "Run" is
// either Shift, "Submit" Return, "Cancel" Escape). Pressed and released hold for the frame in
// which they happen; a name that neither side knows reads 0 or false and is logged once.

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class InputModel;
class Log;

class TouchInput {
public:
    TouchInput(InputModel& platform, Log& log) : platform_(platform), log_(log) {}

    float axis(std::string_view name);
    bool button(std::string_view name);
    bool buttonPressed(std::string_view name);
    bool buttonReleased(std::string_view name);

    // For on-screen controls and scripts.
    void setAxis(std::string_view name, float value);
    void pressButton(std::string_view name);
    void releaseButton(std::string_view name);
    // Makes a name known before it is first set, so reading it is not reported.
    void declareAxis(std::string_view name);
    void declareButton(std::string_view name);

    void lockCursor(bool locked);
    bool cursorLocked() const;

    // Called by the input model at the start of each frame's input.
    void beginFrame();

private:
    struct ButtonState {
        bool held = false;
        bool pressed = false;
        bool released = false;
    };
    const ButtonState* virtualButton(std::string_view name);

    InputModel& platform_;
    Log& log_;
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
    std::set<std::string, std::less<>> reported_;
};

} // namespace engine
