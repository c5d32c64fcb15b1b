// `convoy kinds [KIND] [--json]`: the reference of the component kinds, read from the kinds
// registry itself, so it says what the loader binds and `convoy check` validates. See docs/cli.md.

#include "app/commands.h"
#include "app/session.h"
#include "engine/scene/kinds.h"
#include "engine/setup.h"
#include "game/kinds.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <typeindex>

namespace app {

namespace {

using engine::Json;

// The type as the reference writes it: "number", "list of component PathMover", "asset clip".
std::string typeName(const engine::TypeDesc& type, const engine::KindRegistry& kinds) {
    using engine::ValueKind;
    // An empty text means there is no limit to show. For a list these are the limits on its number
    // of items; the limits of an element come from the nested call.
    const std::string bounds = type.describeBounds();
    switch (type.kind) {
    case ValueKind::Number:
        return bounds.empty() ? "number" : "number " + bounds;
    case ValueKind::Integer:
        return bounds.empty() ? "integer" : "integer " + bounds;
    case ValueKind::Bool:
        return "bool";
    case ValueKind::String:
        return type.namesScene ? "string (a scene of the build's list)" : "string";
    case ValueKind::Vector2:
        return "vector2";
    case ValueKind::Vector3:
        return "vector3";
    case ValueKind::Colour:
        return "colour";
    case ValueKind::Object:
        return "object";
    case ValueKind::Component: {
        // A field that takes any component names no kind.
        const engine::KindDesc* target =
            type.target != nullptr ? kinds.find(std::type_index(*type.target)) : nullptr;
        // A target type that the registry does not hold also ends up as the bare word, since the
        // lookup then gives null and there is no name to add.
        return target != nullptr ? std::string("component ") + target->name : "component";
    }
    case ValueKind::Asset:
        return std::string("asset ") + type.assetKind;
    case ValueKind::List:
        // The element is described by the same function, so lists nest to whatever depth the type
        // does. A list of plain numbers whose bounds text is B reads "list of number, B items".
        return "list of " + (type.element ? typeName(*type.element, kinds) : "values") +
               (bounds.empty() ? "" : ", " + bounds + " items");
    case ValueKind::Event:
        return "event";
    case ValueKind::Record: {
        std::string fields;
        // Each field is written as "name: type" with a comma between, so a record R with numbers a
        // and b reads "record R {a: number, b: number}".
        for (const engine::RecordField& f : type.record->fields) {
            fields +=
                (fields.empty() ? "" : ", ") + std::string(f.name) + ": " + typeName(f.type, kinds);
        }
        return std::string("record ") + type.record->name + " {" + fields + "}";
    }
    case ValueKind::Enum: {
        std::string names;
        for (const auto& n : type.enumNames) {
            names += (names.empty() ? "" : "|") + n;
        }
        return "enum " + names;
    }
    }
    // Reached only by a kind value that none of the cases handles; each case above returns by
    // itself.
    return "value";
}

// Fields hold floats, which the JSON document keeps as doubles: a default is written as its float
// reads, 0.45 rather than 0.44999998807907104.
void asFloats(Json& value) {
    // Integers, bools and strings match neither branch and keep their value.
    if (value.is_number_float()) {
        char text[32];
        const auto written =
            std::to_chars(text, text + sizeof text, static_cast<float>(value.get<double>()));
        // Given a float, to_chars writes the shortest digits that read back as that same float,
        // and parsing those digits as a double gives the clean value. So 0.44999998807907104 is
        // narrowed to a float, written as "0.45" and stored as 0.45. Without the cast, the long
        // digits of the double would be written again.
        double shortest = 0.0;
        std::from_chars(text, written.ptr, shortest);
        value = shortest;
    } else if (value.is_structured()) {
        // Iterating by reference changes each element of an array, or each value of an object, in
        // place.
        for (Json& item : value) {
            asFloats(item);
        }
    }
}

// Files set fields; properties only report, so they have no type to write nor default to keep.
bool isProperty(const engine::FieldDesc& field) {
    return !field.read;
}

// Builds the one description that serves both outputs: kindsCommand dumps it as JSON or hands it
// to printKind. The keys are therefore a contract with printKind, and a renamed key must change in
// both. The three lists are set even when empty, because printKind reads them without asking
// whether they exist.
Json describeKind(const engine::KindDesc& kind, const engine::KindRegistry& kinds) {
    Json out = {{"name", kind.name}, {"abstract", !kind.make}};
    // Names the nearest base alone. The key is left out for a kind without one, which printKind
    // tests for.
    if (kind.base != nullptr) {
        out["inherits"] = kind.base->name;
    }
    Json fields = Json::array();
    Json properties = Json::array();
    for (const engine::FieldDesc& f : kind.fields) {
        if (isProperty(f)) {
            properties.push_back({{"name", f.name}});
            continue;
        }
        Json field = {{"name", f.name}, {"type", typeName(f.type, kinds)}};
        // An abstract kind has no instance to read defaults from; the kinds that inherit it do.
        if (kind.prototype) {
            // The default is read from the kind's prototype through the field's own writer, so it
            // has the shape that the field is written in.
            Json value = f.write(*kind.prototype);
            asFloats(value);
            field["default"] = std::move(value);
        }
        fields.push_back(std::move(field));
    }
    Json operations = Json::array();
    for (const engine::OperationDesc& op : kind.operations) {
        Json args = Json::array();
        for (const engine::TypeDesc& a : op.args) {
            args.push_back(typeName(a, kinds));
        }
        operations.push_back({{"name", op.name}, {"args", std::move(args)}});
    }
    out["fields"] = std::move(fields);
    out["properties"] = std::move(properties);
    out["operations"] = std::move(operations);
    return out;
}

void printKind(const Json& kind) {
    std::string heading = kind["name"].get<std::string>();
    if (kind.contains("inherits")) {
        heading += " (inherits " + kind["inherits"].get<std::string>() + ")";
    }
    if (kind["abstract"].get<bool>()) {
        heading += " (abstract: lends its fields to other kinds, never placed)";
    }
    std::printf("%s\n", heading.c_str());
    if (!kind["fields"].empty()) {
        std::printf("  fields:\n");
    }
    for (const Json& f : kind["fields"]) {
        std::string line =
            "    " + f["name"].get<std::string>() + ": " + f["type"].get<std::string>();
        if (f.contains("default")) {
            // The default is printed as compact JSON, so a text default appears in quotes.
            line += " = " + f["default"].dump();
        }
        std::printf("%s\n", line.c_str());
    }
    if (!kind["properties"].empty()) {
        std::printf("  properties (reported, not set in files):\n");
    }
    for (const Json& p : kind["properties"]) {
        std::printf("    %s\n", p["name"].get<std::string>().c_str());
    }
    if (!kind["operations"].empty()) {
        std::printf("  operations:\n");
    }
    for (const Json& op : kind["operations"]) {
        std::string args;
        for (const Json& a : op["args"]) {
            args += (args.empty() ? "" : ", ") + a.get<std::string>();
        }
        std::printf("    %s(%s)\n", op["name"].get<std::string>().c_str(), args.c_str());
    }
}

} // namespace

int kindsCommand(const Options& options) {
    const KindsOptions& k = options.kinds;
    engine::KindRegistry kinds;
    // Both sets are registered before the first description is made, so that typeName can find a
    // component target from either.
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);

    Json described = Json::array();
    if (k.kind.empty()) {
        for (const auto& kind : kinds.kinds()) {
            described.push_back(describeKind(*kind, kinds));
        }
    } else if (const engine::KindDesc* kind = kinds.find(k.kind)) {
        described.push_back(describeKind(*kind, kinds));
    } else {
        // An unknown name is an error with exit status 1, and nothing is printed as a result.
        fail("no kind is named '" + k.kind + "'; convoy kinds lists them all");
        return 1;
    }

    if (k.json) {
        // One kind asked for is one object; all of them, a list.
        const Json& doc = k.kind.empty() ? described : described.front();
        std::printf("%s\n", doc.dump(2).c_str());
        return 0;
    }
    for (size_t i = 0; i < described.size(); ++i) {
        // The blank line goes between kinds, with none before the first or after the last.
        if (i > 0) {
            std::printf("\n");
        }
        printKind(described[i]);
    }
    return 0;
}

} // namespace app
