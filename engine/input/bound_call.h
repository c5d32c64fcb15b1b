#pragma once
// Finding a button by the call its click makes, for an input script's `"click": "Kind.op(args)"`.

#include "engine/input/input_script.h"

namespace engine {

class Button;
struct EventCall;
class UiModel;

// Whether the event call is `call`: its component is of the kind (or of a kind derived from it),
// its operation is the one named and its bound arguments equal those written.
bool callMatches(const EventCall& event, const BoundCall& call);

// The topmost active and enabled button of the screen canvases, in the hit test's order, one of
// whose click calls is `call`; null when there is none.
const Button* topmostButtonCalling(UiModel& ui, const BoundCall& call);

} // namespace engine
