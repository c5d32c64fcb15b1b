/*
 * The parts of Callback's call operator that use Runtime's members, kept out of the template so
 * the header needs only a declaration of it.
 */
#include "engine/sdk/sdk_callbacks.h"

#include "engine/scene/runtime.h"

#include <string>

namespace engine {

void logCallbackFailure(Runtime& runtime, std::string_view what, const char* reason) {
    runtime.log().error(std::string(what) + ": " + reason);
}

void guardOwned(Runtime& runtime, Component& owner, std::string_view what,
                const std::function<void()>& call) {
    // The hook name is needed as a C string, and a string_view need not end in a null.
    const std::string hook(what);
    runtime.guarded(owner, hook.c_str(), call);
}

} // namespace engine
