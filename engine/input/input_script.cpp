/*
 * Turns the JSON text of an input script into a list of ScriptActions, checking their form before
 * a script is handed out. InputScript::load() reads a file and passes its text to parse(), which
 * builds a JsonDocument and lets a Reader walk it. For each action the Reader first goes through
 * the members to find the timing, the waits and the one thing to do, and reads that thing's
 * operand afterwards, so members may stand in any order. The first problem ends the read: fail()
 * writes the message and returns false, which travels up to parse(), and no script is returned.
 */
#include "engine/input/input_script.h"

#include "engine/data/asset_file.h"
#include "engine/data/bounded_file.h"
#include "engine/data/json_document.h"
#include "engine/scene/kinds.h"
#include "engine/ui/pointer_target.h"

#include <algorithm>
#include <sstream>

namespace engine {

namespace {

using Json = nlohmann::ordered_json;
using Type = ScriptAction::Type;

struct ActionName {
    const char* member;
    Type type;
};

// The member names a script may use for what an action does. Adding a row also needs a case in
// readOperand(), which reads the member's value.
constexpr ActionName kActions[] = {
    {"keyDown", Type::KeyDown},     {"keyUp", Type::KeyUp},
    {"mouseDown", Type::MouseDown}, {"mouseUp", Type::MouseUp},
    {"click", Type::Click},         {"press", Type::Press},
    {"release", Type::Release},     {"pointerDown", Type::PointerDown},
    {"pointerUp", Type::PointerUp}, {"pointerMove", Type::PointerMove},
    {"axis", Type::Axis},           {"buttonDown", Type::ButtonDown},
    {"buttonUp", Type::ButtonUp},   {"network", Type::Network},
};

// Kept by hand for the error messages; a name added to kActions must be added here too, or the
// messages will not offer it.
constexpr const char* kActionList =
    "keyDown, keyUp, mouseDown, mouseUp, click, press, release, pointerDown, pointerUp, "
    "pointerMove, axis, buttonDown, buttonUp, network";

// The result points into the constant table, so it stays valid. Null means the member is not a
// kind of action, and readAction() then tries the timing members.
const ActionName* actionNamed(std::string_view member) {
    for (const ActionName& a : kActions) {
        if (member == a.member) {
            return &a;
        }
    }
    return nullptr;
}

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Reads one file's actions; stops at the first problem, which `error` then names.
class Reader {
public:
    Reader(const JsonDocument& doc, const std::string& label, std::string& error,
           const KindRegistry* kinds)
        : doc_(doc), label_(label), error_(error), kinds_(kinds) {}

    // Actions read before a failure stay in `out`, so the caller has to discard the list when this
    // returns false, as parse() does.
    bool read(std::vector<ScriptAction>& out) {
        const Json& root = doc_.root();
        if (!root.is_object() || !root.contains("actions") || !root.at("actions").is_array()) {
            return fail("", "an input script is an object {\"actions\": [ ... ]}");
        }
        for (const auto& [member, value] : root.items()) {
            if (member != "actions") {
                return fail(assetPointer("", member),
                            "unknown member " + inQuotes(member) +
                                " (an input script has only \"actions\")");
            }
        }
        const Json& actions = root.at("actions");
        double epochStart = 0.0;
        for (size_t i = 0; i < actions.size(); ++i) {
            ScriptAction action;
            if (!readAction(actions[i], "/actions/" + std::to_string(i), action)) {
                return false;
            }
            // Times count from the latest afterScene. The times 5, then 1 with afterScene, then 2
            // are accepted; without the afterScene, the 1 would be refused for coming before 5.
            // Equal times pass, and whenActive does not restart the count.
            if (!action.afterScene.empty()) {
                epochStart = 0.0;
            }
            if (action.at < epochStart) {
                return fail("/actions/" + std::to_string(i) + "/at",
                            "at " + number(action.at) + " comes before the " + number(epochStart) +
                                " of the action before it; list actions in time order");
            }
            epochStart = action.at;
            out.push_back(std::move(action));
        }
        return true;
    }

private:
    // A stream prints 1.5 as "1.5", where std::to_string would give "1.500000".
    static std::string number(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    // `pointer` is the JSON pointer of the faulty value, which the document maps to a line; the
    // message reads "label:line: message". Returning false lets a caller report and leave in one
    // statement.
    bool fail(const std::string& pointer, const std::string& message) {
        error_ = label_ + ":" + std::to_string(doc_.lineOf(pointer)) + ": " + message;
        return false;
    }

    // Works in two passes because a member's meaning can depend on the kind of action, which may
    // be written after it: the loop collects, and the checks below it compare members with each
    // other.
    bool readAction(const Json& j, const std::string& at, ScriptAction& action) {
        action.line = doc_.lineOf(at);
        if (!j.is_object()) {
            return fail(at, "an action is an object, found " + describeType(j));
        }
        const ActionName* kind = nullptr;
        std::string kindMember;
        for (const auto& [member, value] : j.items()) {
            const std::string where = assetPointer(at, member);
            if (const ActionName* a = actionNamed(member)) {
                // An action with both "click" and "press", say, is refused, since ScriptAction
                // holds a single type.
                if (kind != nullptr) {
                    return fail(where, "an action does one thing; this one has " +
                                           inQuotes(kindMember) + " and " + inQuotes(member));
                }
                kind = a;
                kindMember = member;
            } else if (member == "at") {
                // The type is tested first because get<double>() throws on a value such as a
                // string; the other members are guarded the same way.
                if (!value.is_number() || value.get<double>() < 0.0) {
                    return fail(where, "at: expected seconds >= 0, found " + describeType(value));
                }
                action.at = value.get<double>();
            } else if (member == "afterScene") {
                if (!value.is_string() || value.get<std::string>().empty()) {
                    return fail(where,
                                "afterScene: expected a scene name, found " + describeType(value));
                }
                action.afterScene = value.get<std::string>();
            } else if (member == "whenActive") {
                if (!objectId(value, where, "whenActive", action.whenActive)) {
                    return false;
                }
            } else if (member == "within") {
                // Unlike "at", zero is refused here. A number is printed as written, since "found
                // a number" would not explain what is wrong with it.
                if (!value.is_number() || value.get<double>() <= 0.0) {
                    return fail(where,
                                "within: expected seconds > 0, found " +
                                    (value.is_number() ? value.dump() : describeType(value)));
                }
                action.within = value.get<double>();
            } else if (member != "value" && member != "pointer") {
                // "value" and "pointer" do not get here; they are checked after the loop, once the
                // kind is known.
                return fail(where,
                            "unknown member " + inQuotes(member) +
                                " (at, afterScene, whenActive, within, pointer, and one of " +
                                kActionList + ")");
            }
        }
        // A limit accepted above is greater than 0, so a negative one means that none was given.
        if (action.within >= 0.0 && action.afterScene.empty() && action.whenActive.empty()) {
            return fail(at + "/within",
                        "within limits a wait: give it with afterScene or whenActive");
        }
        if (kind == nullptr) {
            return fail(at,
                        std::string("the action says nothing to do: give one of ") + kActionList);
        }
        // Must be set before pointerNumber() and readOperand(), which both decide by action.type.
        action.type = kind->type;
        if (j.contains("value") && kind->type != Type::Axis) {
            return fail(at + "/value", "value belongs to an axis action only");
        }
        if (j.contains("pointer") && !pointerNumber(j.at("pointer"), at + "/pointer", action)) {
            return false;
        }
        return readOperand(j, at, kindMember, action);
    }

    static bool usesPointer(Type type) {
        return type == Type::Click || type == Type::Press || type == Type::Release ||
               type == Type::PointerDown || type == Type::PointerUp || type == Type::PointerMove;
    }

    // Called only when the member is present; without it action.pointer keeps its default.
    bool pointerNumber(const Json& value, const std::string& where, ScriptAction& action) {
        if (!usesPointer(action.type)) {
            return fail(where, "pointer belongs to click, press, release, pointerDown, pointerUp "
                               "and pointerMove only");
        }
        // The range is tested on the 64-bit value, before the cast to int: 4294967296 would
        // otherwise narrow to 0 and pass as the mouse. 1.0 is refused too, because JSON reads it
        // as a floating-point number.
        if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
            value.get<int64_t>() >= kPointerCount) {
            return fail(where, "pointer: expected a pointer number from 0 to " +
                                   std::to_string(kPointerCount - 1) + ", found " +
                                   (value.is_number() ? value.dump() : describeType(value)));
        }
        action.pointer = static_cast<int>(value.get<int64_t>());
        return true;
    }

    // Stores the id without its mark: "#play" gives "play". A lone "#" is refused because it names
    // nothing.
    bool objectId(const Json& value, const std::string& where, const char* member,
                  std::string& out) {
        if (!value.is_string() || !value.get<std::string>().starts_with('#') ||
            value.get<std::string>().size() < 2) {
            return fail(where, std::string(member) + ": expected an object \"#id\", found " +
                                   (value.is_string() ? inQuotes(value.get<std::string>())
                                                      : describeType(value)));
        }
        out = value.get<std::string>().substr(1);
        return true;
    }

    // Takes any non-empty string; whether an axis or a button of that name exists is not checked
    // here.
    bool name(const Json& value, const std::string& where, const std::string& member,
              std::string& out) {
        if (!value.is_string() || value.get<std::string>().empty()) {
            return fail(where, member + ": expected a name, found " + describeType(value));
        }
        out = value.get<std::string>();
        return true;
    }

    // Reads the value of the member that named the action. `member` must be present in `j`, since
    // at() throws on a missing one, and action.type must already match it.
    bool readOperand(const Json& j, const std::string& at, const std::string& member,
                     ScriptAction& action) {
        const Json& value = j.at(member);
        const std::string where = assetPointer(at, member);
        switch (action.type) {
        case Type::KeyDown:
        case Type::KeyUp: {
            // A value that is not a string becomes nullopt, so it fails through the same message
            // as an unknown name.
            const auto key =
                value.is_string() ? keyFromName(value.get<std::string>()) : std::nullopt;
            if (!key) {
                return fail(where, member + ": no key is named " +
                                       (value.is_string() ? inQuotes(value.get<std::string>())
                                                          : describeType(value)) +
                                       " (A-Z, 0-9, F1-F12, Space, Return, Escape, Tab, "
                                       "Backspace, LeftShift, RightShift, LeftControl, "
                                       "RightControl, LeftAlt, RightAlt, Up, Down, Left, Right)");
            }
            action.key = *key;
            return true;
        }
        case Type::MouseDown:
        case Type::MouseUp: {
            const auto button =
                value.is_string() ? mouseButtonFromName(value.get<std::string>()) : std::nullopt;
            // Comes before the empty test so that "Left" gets its own advice; an empty optional
            // never equals Left and falls through to the next check.
            if (button == MouseButton::Left) {
                return fail(where, member + ": the left button is the pointer; use pointerDown "
                                            "and pointerUp [x, y], or click \"#id\"");
            }
            if (!button) {
                return fail(where, member + ": expected \"Right\" or \"Middle\", found " +
                                       describeType(value));
            }
            action.button = *button;
            return true;
        }
        case Type::Click:
            // A parenthesis tells the two forms apart: "#play" goes to objectId(), "Shop.buy(2)"
            // to boundCall().
            if (value.is_string() && value.get<std::string>().find('(') != std::string::npos) {
                return boundCall(value.get<std::string>(), where, action);
            }
            return objectId(value, where, member.c_str(), action.name);
        case Type::Press:
        case Type::Release:
            return objectId(value, where, member.c_str(), action.name);
        case Type::PointerDown:
        case Type::PointerUp:
        case Type::PointerMove:
            // The size is checked before the elements are read, because indexing a constant JSON
            // array past its end is undefined.
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() ||
                !value[1].is_number()) {
                return fail(where, member + ": expected a screen point [x, y] in pixels, found " +
                                       describeType(value));
            }
            action.point = {value[0].get<float>(), value[1].get<float>()};
            return true;
        case Type::Axis:
            if (!name(value, where, member, action.name)) {
                return false;
            }
            if (!j.contains("value") || !j.at("value").is_number()) {
                // A missing "value" has no line of its own, so the message then points at the
                // action.
                return fail(j.contains("value") ? at + "/value" : at,
                            "axis: expected \"value\": a number");
            }
            action.value = j.at("value").get<float>();
            return true;
        case Type::ButtonDown:
        case Type::ButtonUp:
            return name(value, where, member, action.name);
        case Type::Network:
            // Needs no type check: a JSON value that is not a string is simply unequal to both
            // words.
            if (value != "online" && value != "offline") {
                return fail(where, "network: expected \"online\" or \"offline\", found " +
                                       describeType(value));
            }
            action.online = value == "online";
            return true;
        }
        return true;
    }

    // "Kind.operation(arg, ...)": a kind of the registry, one of its operations, and its
    // arguments as JSON values of the types the operation takes.
    bool boundCall(const std::string& text, const std::string& where, ScriptAction& action) {
        const std::string form =
            "click: expected \"#id\" or \"Kind.operation(arguments)\", found " + inQuotes(text);
        // For "Shop.buy(2, true)" open is 8 and dot is 4, giving the kind "Shop", the operation
        // "buy" and the arguments "2, true". Searching backwards from the parenthesis keeps a dot
        // in an argument such as 1.5 out of it. The caller has already made sure that there is a
        // parenthesis.
        const size_t open = text.find('(');
        const size_t dot = text.rfind('.', open);
        // Also refuses an empty kind, as in ".buy()", and an empty operation, as in "Shop.()".
        if (dot == std::string::npos || dot == 0 || dot + 1 == open || !text.ends_with(')')) {
            return fail(where, form);
        }
        BoundCall call;
        call.text = text;
        call.kind = text.substr(0, dot);
        call.operation = text.substr(dot + 1, open - dot - 1);
        // The added brackets make the list a JSON array, so "()" gives an empty one. The last
        // argument, false, turns off exceptions: bad text comes back as a discarded value, tested
        // next.
        const Json args =
            Json::parse("[" + text.substr(open + 1, text.size() - open - 2) + "]", nullptr, false);
        if (args.is_discarded()) {
            return fail(where, "click " + inQuotes(text) +
                                   ": the arguments are JSON values separated by commas");
        }
        if (kinds_ == nullptr) {
            return fail(where,
                        "click " + inQuotes(text) + ": no kinds registry to check it against");
        }
        const KindDesc* kind = kinds_->find(call.kind);
        // A registered kind without a `make` is reported as if it were unknown.
        if (kind == nullptr || !kind->make) {
            return fail(where, "click " + inQuotes(text) + ": no component kind is named " +
                                   inQuotes(call.kind));
        }
        const OperationDesc* op = kind->operation(call.operation);
        if (op == nullptr) {
            return fail(where, "click " + inQuotes(text) + ": " + call.kind + " has no operation " +
                                   inQuotes(call.operation));
        }
        // A button's bound event holds calls, which a line of text cannot write to compare.
        for (size_t i = 0; i < op->args.size(); ++i) {
            if (op->args[i].kind == ValueKind::Event) {
                return fail(where, "click " + inQuotes(text) + ": argument " +
                                       std::to_string(i + 1) + " of " + call.kind + "." +
                                       call.operation +
                                       " is an event, which a script cannot write; click the "
                                       "button by its \"#id\"");
            }
        }
        // Follows the event check, so an operation that takes an event gets the advice above
        // whatever the number of arguments. The loop below relies on the sizes being equal to
        // index both lists together.
        if (args.size() != op->args.size()) {
            return fail(where, "click " + inQuotes(text) + ": " + call.kind + "." + call.operation +
                                   " takes " + std::to_string(op->args.size()) +
                                   " argument(s), found " + std::to_string(args.size()));
        }
        for (size_t i = 0; i < args.size(); ++i) {
            if (!argumentFits(args[i], op->args[i])) {
                return fail(where, "click " + inQuotes(text) + ": argument " +
                                       std::to_string(i + 1) + ": expected " +
                                       op->args[i].describe() + ", found " + args[i].dump());
            }
            call.args.push_back(args[i]);
        }
        // Set only after the last check, so a refused call never reaches the action.
        action.call = std::move(call);
        return true;
    }

    // Number takes 2 as well as 2.5, while Integer refuses 2.0, which JSON holds as floating
    // point.
    static bool argumentFits(const Json& arg, const TypeDesc& type) {
        switch (type.kind) {
        case ValueKind::Number:
            return arg.is_number();
        case ValueKind::Integer:
            return arg.is_number_integer();
        case ValueKind::Bool:
            return arg.is_boolean();
        case ValueKind::String:
            return arg.is_string();
        case ValueKind::Object:
        case ValueKind::Component: {
            std::string_view id;
            std::string_view kind;
            // An object reference must have no component part, and a component reference must have
            // one. It is all one expression because `id` and `kind` may view the temporary string,
            // which lives only until the expression ends.
            return arg.is_string() && parseReference(arg.get<std::string>(), id, kind) &&
                   kind.empty() == (type.kind == ValueKind::Object);
        }
        case ValueKind::Vector3:
            return arg.is_array() && arg.size() == 3 &&
                   std::ranges::all_of(arg, [](const Json& e) { return e.is_number(); });
        // Kinds without a case above have no written form in a script, so no argument fits them.
        default:
            return false;
        }
    }

    // The document, the label and the error string are borrowed, so they must outlive the Reader;
    // parse() keeps it as a local beside them.
    const JsonDocument& doc_;
    const std::string& label_;
    std::string& error_;
    // May be null: other actions still load, but a click on "Kind.operation(...)" then fails.
    const KindRegistry* kinds_;
};

} // namespace

// The path becomes the label, so messages about the contents start with the file and the line.
std::optional<InputScript> InputScript::load(const std::filesystem::path& file, std::string& error,
                                             const KindRegistry* kinds) {
    const auto text = readBoundedFile(file, kDataFileLimit, error);
    if (!text) {
        return std::nullopt;
    }
    return parse(*text, file.string(), error, kinds);
}

// Works on text from any source, with `label` standing in the messages where a file name would.
// `error` is written only on failure, so the returned optional is what tells success.
std::optional<InputScript> InputScript::parse(std::string_view text, const std::string& label,
                                              std::string& error, const KindRegistry* kinds) {
    auto parsed = JsonDocument::parse(text);
    if (const auto* bad = std::get_if<JsonParseError>(&parsed)) {
        error = label + ":" + std::to_string(bad->line) + ": " + bad->message;
        return std::nullopt;
    }
    InputScript script;
    script.label_ = label;
    // The Reader refers to the document inside `parsed`, which therefore has to stay alive and
    // unmoved until read() is done.
    Reader reader(std::get<JsonDocument>(parsed), label, error, kinds);
    if (!reader.read(script.actions_)) {
        return std::nullopt;
    }
    return script;
}

} // namespace engine
