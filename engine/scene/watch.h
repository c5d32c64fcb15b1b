#pragma once
// Watches, for following a value through a run without a debugger: "#id:Kind.field" (read
// through the kinds registry), "#id.active" or "timescale". Each change of the value, the first
// reading included, writes a "watch" line to the trace (or, without one, an info line to the log).

#include "engine/scene/field_types.h"

#include <optional>
#include <span>
#include <string>

namespace engine {

class Runtime;

// A value that a watch names by itself ("device.quality"), read by a layer above the scene.
struct NamedValue {
    const char* name;
    Json (*read)(Runtime& runtime);
};

class Watch {
public:
    // Null, with `error` saying what is wrong (without the expression, which the caller quotes),
    // when the expression is malformed. `named` adds the values the caller can read by name.
    static std::optional<Watch> parse(std::string_view expression, std::string& error,
                                      std::span<const NamedValue> named = {});

    // Reads the value now and reports it when it changed.
    void check(Runtime& runtime);
    const std::string& expression() const { return expression_; }

private:
    enum class Kind { Field, Active, TimeScale, Named };
    Json read(Runtime& runtime) const;

    std::string expression_;
    Kind kind_ = Kind::Field;
    std::string id_;
    std::string component_;
    std::string field_;
    Json (*readNamed_)(Runtime&) = nullptr;
    std::optional<Json> last_;
};

} // namespace engine
