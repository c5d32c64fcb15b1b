/*
 * Turns scene and template JSON files into trees of ObjectDesc, and reads the build's list of
 * scene names. A Reader serves one file: it parses the text, reads the objects while copying in
 * the templates they name, and then finish registers the ids and checks the field values. That
 * order matters, because a reference may name an object that comes later in the file. Problems
 * found in the objects are gathered as lines while reading goes on, so one pass can report many of
 * them. A file with any such problem yields null, never a partial tree.
 */
#include "engine/data/scene_reader.h"

#include "engine/core/file_name.h"
#include "engine/core/log.h"
#include "engine/data/bounded_file.h"
#include "engine/data/json_document.h"
#include "engine/data/object_template.h"
#include "engine/scene/assets.h"
#include "engine/scene/kinds.h"

#include <functional>
#include <set>
#include <unordered_map>

namespace engine {

namespace {

// Pointers are built by joining keys with "/", so a key that holds "/" or "~" is escaped, or place
// would look up a different value. The key "a/b~c" becomes "a~1b~0c". Going character by character
// keeps the "~" of an inserted "~1" from being escaped a second time.
std::string escapePointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string quote(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// " through @template/A > @template/B", or nothing for no templates.
std::string describeChain(const std::vector<std::string>& through) {
    std::string out;
    for (const std::string& t : through) {
        // The string is empty only before the first template, which is how the lead-in and the
        // later separators are told apart.
        out += (out.empty() ? " through " : " > ") + t;
    }
    return out;
}

// The line names the file without a line number, because the limit concerns the whole expanded
// file and not one place in it. With an empty chain the text ends at "objects", which means the
// file's own objects went past the limit.
std::string pastLimitLine(const std::filesystem::path& file, const std::string& what,
                          const std::vector<std::string>& through) {
    return file.string() + ": " + what + ": expands past " + std::to_string(kMaxSceneObjects) +
           " objects" + describeChain(through);
}

// Both sizes are inclusive: 3, 3 takes exactly three numbers, and 3, 4 takes a colour with or
// without a fourth one. readTransform relies on this check before it reads items 0 to 2.
bool isNumberArray(const Json& j, size_t minSize, size_t maxSize) {
    if (!j.is_array() || j.size() < minSize || j.size() > maxSize) {
        return false;
    }
    for (const Json& e : j) {
        if (!e.is_number()) {
            return false;
        }
    }
    return true;
}

// Takes "#" followed by six or eight hex digits, hence the sizes 7 and 9. A short form such as
// "#fff" has size 4 and is refused. The size is tested before s[0] is read, and the search for
// other characters starts at 1 to step over the "#".
bool isHexColour(const Json& j) {
    if (!j.is_string()) {
        return false;
    }
    const auto& s = j.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
        return false;
    }
    return s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

// The keys an object may have. A key added here must also be read in readObject or readHeader, or
// files could use it with no effect and no error. The unknown-key message in readObject repeats
// this list in words and has to change with it.
const std::set<std::string, std::less<>>& objectKeys() {
    static const std::set<std::string, std::less<>> keys = {
        "id",        "name",       "tag",      "layer",    "active",
        "transform", "components", "children", "template", "overrides"};
    return keys;
}

// Reads one file: parse, expand templates, collect ids, then check every value.
class Reader {
public:
    // The registry, the library and the error list are held by reference, so they must outlive the
    // Reader. The list may already hold lines from earlier files; new ones are appended.
    Reader(const std::filesystem::path& file, const KindRegistry& kinds, AssetLibrary& assets,
           std::vector<std::string>& errors)
        : file_(file.string()), kinds_(kinds), assets_(assets), errors_(errors) {}

    // Must have returned true before root or a reading method is used, since doc_ is null until
    // then. A file that cannot be read or parsed leaves one line in the error list.
    bool parse() {
        std::string error;
        const auto text = readBoundedFile(file_, kSceneFileLimit, error);
        if (!text) {
            errors_.push_back(error);
            return false;
        }
        auto parsed = JsonDocument::parse(*text);
        if (auto* e = std::get_if<JsonParseError>(&parsed)) {
            errors_.push_back(file_ + ":" + std::to_string(e->line) + ": " + e->message);
            return false;
        }
        doc_ = std::make_unique<JsonDocument>(std::move(std::get<JsonDocument>(parsed)));
        return true;
    }

    const Json& root() const { return doc_->root(); }

    void readObjects(const Json& list, const std::string& pointer, std::vector<ObjectDesc>& out) {
        if (!list.is_array()) {
            error(pointer, "", "objects", "expected a list of objects, got " + describeType(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            // An entry that is not an object still adds a blank ObjectDesc. It does no harm,
            // because the error recorded with it makes finish return null and the tree is dropped.
            out.push_back(readObject(list[i], pointer + "/" + std::to_string(i), ""));
        }
    }

    // Ids over the whole tree; a second object with an id already taken is an error.
    void collectIds(const ObjectDesc& o) {
        if (!o.id.empty()) {
            // The first object keeps the id, so references resolve to it while the second is
            // reported. The map stores pointers into the tree, so no object may be added or moved
            // once collecting has begun.
            if (!ids_.emplace(o.id, &o).second) {
                errorAt(o.place, o.path, "id", "the id " + quote(o.id) + " is used twice");
            }
        }
        for (const ObjectDesc& c : o.children) {
            collectIds(c);
        }
    }

    // Needs collectIds to have run over all roots, because references are looked up in ids_.
    // Values copied from templates are checked again here, with their rewritten ids, and an error
    // in one is shown at the place stored with the value but under the path of the instance.
    void check(const ObjectDesc& o) {
        for (const ComponentDesc& c : o.components) {
            for (const FieldValue& f : c.fields) {
                // The lookup finds the field: readComponents and applyOverrides store a value only
                // after finding its name in the same kind.
                const FieldDesc* field = c.kind->field(f.name);
                std::string why;
                if (!checkValue(f.value, field->type, why)) {
                    errorAt(f.place, o.path, std::string(c.kind->name) + "." + f.name, why);
                }
            }
        }
        for (const ObjectDesc& child : o.children) {
            check(child);
        }
    }

    // Compares against the count at construction, so lines that were in the caller's list before
    // this file do not make it fail.
    bool failed() const { return errors_.size() > errorsAtStart_; }

private:
    // [SECTION] Objects

    ObjectDesc readObject(const Json& j, const std::string& pointer,
                          const std::string& parentPath) {
        ObjectDesc o;
        if (!j.is_object()) {
            error(pointer, parentPath, "object", "expected an object, got " + describeType(j));
            return o;
        }
        // The path names the object in the template's errors too, before the template is read.
        const std::string ownName =
            j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "Object";
        o.path = parentPath.empty() ? ownName : parentPath + "/" + ownName;
        // The template comes before the rest because expandTemplate assigns the whole of `o`, and
        // anything set earlier, the path included, is overwritten. What follows then changes only
        // the parts that the file gives.
        const size_t copied = j.contains("template") ? expandTemplate(o, j, pointer) : 0;
        // A template's count includes its root, which becomes this object, so the instance is not
        // counted on top. An instance of a four-object template with two plain children of its own
        // adds 4 here and 1 for each child as it is read, 6 in all. A plain object, or a template
        // that was not copied, counts as 1.
        addObjects(copied > 0 ? copied : 1);
        o.place = place(pointer);
        // The file's name wins over the template's, and the template's over "Object". The path is
        // built again below because an unnamed instance has just taken its template's name.
        if (j.contains("name") && j["name"].is_string()) {
            o.name = j["name"].get<std::string>();
        } else if (o.name.empty()) {
            o.name = "Object";
        }
        o.path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
        // Only the template's children are in the list at this point; the file's own children get
        // their paths when they are read below.
        fixPaths(o);
        for (const auto& [key, value] : j.items()) {
            if (!objectKeys().contains(key)) {
                error(pointer + "/" + escapePointerToken(key), o.path, key,
                      "unknown key; an object has id, name, tag, layer, active, transform, "
                      "components, children, template and overrides");
            }
        }
        readHeader(o, j, pointer);
        if (j.contains("components")) {
            readComponents(o, j["components"], pointer + "/components");
        }
        if (j.contains("children")) {
            const Json& children = j["children"];
            if (!children.is_array()) {
                error(pointer + "/children", o.path, "children",
                      "expected a list of objects, got " + describeType(children));
            } else {
                for (size_t i = 0; i < children.size(); ++i) {
                    o.children.push_back(readObject(
                        children[i], pointer + "/children/" + std::to_string(i), o.path));
                }
            }
        }
        if (j.contains("overrides")) {
            // Overrides come last so that they reach components this object adds itself as well as
            // the template's. They also work through pointers into the lists of children and
            // components, so the children must all be in place by now.
            applyOverrides(o, j["overrides"], pointer + "/overrides");
        }
        return o;
    }

    // Writes only the members whose keys are present and valid, so an instance keeps its
    // template's tag, layer, active flag and transform where the file is silent.
    void readHeader(ObjectDesc& o, const Json& j, const std::string& pointer) {
        if (j.contains("id")) {
            const Json& id = j["id"];
            // A colon separates the id from the kind in a reference such as "#door:Light", so an
            // id that held one could not be referred to reliably.
            if (!id.is_string() || id.get_ref<const std::string&>().empty() ||
                id.get_ref<const std::string&>().find(':') != std::string::npos) {
                error(pointer + "/id", o.path, "id",
                      "expected a non-empty string without ':', got " + describeType(id));
            } else {
                o.id = id.get<std::string>();
            }
        }
        // readObject has already taken a valid name; only a wrong type is left to report.
        if (j.contains("name") && !j["name"].is_string()) {
            error(pointer + "/name", o.path, "name",
                  "expected a string, got " + describeType(j["name"]));
        }
        if (j.contains("tag")) {
            if (j["tag"].is_string()) {
                o.tag = j["tag"].get<std::string>();
            } else {
                error(pointer + "/tag", o.path, "tag",
                      "expected a string, got " + describeType(j["tag"]));
            }
        }
        if (j.contains("layer")) {
            const Json& layer = j["layer"];
            if (layer.is_number_integer() && layer.get<int>() >= 0 && layer.get<int>() < 32) {
                o.layer = layer.get<int>();
            } else {
                error(pointer + "/layer", o.path, "layer", "expected an integer 0..31");
            }
        }
        if (j.contains("active")) {
            if (j["active"].is_boolean()) {
                o.active = j["active"].get<bool>();
            } else {
                error(pointer + "/active", o.path, "active", "expected true or false");
            }
        }
        if (j.contains("transform")) {
            readTransform(o, j["transform"], pointer + "/transform");
        }
    }

    // Each part is set on its own: an instance that gives only "position" keeps the rotation and
    // scale of its template. A bad part is reported and leaves the earlier value, and the
    // remaining parts are still read.
    void readTransform(ObjectDesc& o, const Json& t, const std::string& pointer) {
        if (!t.is_object()) {
            error(pointer, o.path, "transform",
                  "expected an object with position, rotation, scale");
            return;
        }
        const std::pair<const char*, glm::vec3*> parts[] = {
            {"position", &o.position}, {"rotation", &o.rotation}, {"scale", &o.scale}};
        for (const auto& [key, value] : t.items()) {
            const auto* part = std::find_if(std::begin(parts), std::end(parts),
                                            [&k = key](const auto& p) { return k == p.first; });
            const std::string at = pointer + "/" + escapePointerToken(key);
            if (part == std::end(parts)) {
                error(at, o.path, "transform." + key,
                      "unknown key; a transform has position, rotation (Euler degrees) and scale");
            } else if (!isNumberArray(value, 3, 3)) {
                error(at, o.path, "transform." + key,
                      "expected a vector [x, y, z], got " + describeType(value));
            } else {
                *part->second = {value[0].get<float>(), value[1].get<float>(),
                                 value[2].get<float>()};
            }
        }
    }

    // Appends to what the template brought, so naming a kind the template already has adds a
    // second component and does not change the first. Changing the first is the work of
    // "overrides". A bad entry is skipped and the later ones are still read.
    void readComponents(ObjectDesc& o, const Json& list, const std::string& pointer) {
        if (!list.is_array()) {
            error(pointer, o.path, "components",
                  "expected a list of components, got " + describeType(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = pointer + "/" + std::to_string(i);
            const Json& c = list[i];
            if (!c.is_object() || !c.contains("kind") || !c["kind"].is_string()) {
                error(at, o.path, "components",
                      "expected a component {\"kind\": \"Name\", fields...}");
                continue;
            }
            const std::string kindName = c["kind"].get<std::string>();
            const KindDesc* kind = kinds_.find(kindName);
            // A kind that is registered but has no make function cannot be built, so it is refused
            // here with its own message.
            if (kind == nullptr || !kind->make) {
                error(at + "/kind", o.path, "kind",
                      kind == nullptr ? "unknown kind " + quote(kindName)
                                      : quote(kindName) + " is abstract and cannot be placed");
                continue;
            }
            ComponentDesc desc;
            desc.kind = kind;
            desc.place = place(at);
            for (const auto& [key, value] : c.items()) {
                const std::string fieldAt = at + "/" + escapePointerToken(key);
                if (key == "kind") {
                    continue;
                }
                // "kind" and "enabled" are dealt with before the field lookup, so a kind's own
                // field with either name could not be set from a file.
                if (key == "enabled") {
                    if (value.is_boolean()) {
                        desc.enabled = value.get<bool>();
                    } else {
                        error(fieldAt, o.path, kindName + ".enabled", "expected true or false");
                    }
                    continue;
                }
                // A field without a read function is known to the kind but is not settable from
                // files, which is why it gets a different message from a misspelt one. The value
                // itself is not checked yet; check does that once overrides are applied.
                if (const FieldDesc* field = kind->field(key); field == nullptr || !field->read) {
                    error(fieldAt, o.path, kindName + "." + key,
                          field == nullptr ? "unknown field of " + kindName
                                           : "reported by " + kindName + ", not set in files");
                    continue;
                }
                desc.fields.push_back({key, value, place(fieldAt)});
            }
            o.components.push_back(std::move(desc));
        }
    }

    // [SECTION] Templates

    // Makes `o` a copy of the template it names; the objects copied, 0 when none were.
    size_t expandTemplate(ObjectDesc& o, const Json& j, const std::string& pointer) {
        const std::string at = pointer + "/template";
        std::string_view kind;
        std::string_view name;
        // The tests stop at the first failure, so `kind` and `name` are looked at only after the
        // reference has parsed.
        if (!j["template"].is_string() ||
            !parseAssetReference(j["template"].get_ref<const std::string&>(), kind, name) ||
            kind != "template") {
            error(at, o.path, "template", "expected a template reference \"@template/Name\"");
            return 0;
        }
        const Asset* found = assets_.find("template", name);
        const std::string reference = "@template/" + std::string(name);
        // A template that was itself too large is found as an OversizedTemplate, which carries the
        // chain below it. If this file names A, and A went past the limit through B, the chain
        // recorded here is "@template/A", "@template/B".
        if (const auto* oversized = dynamic_cast<const OversizedTemplate*>(found)) {
            std::vector<std::string> through{reference};
            through.insert(through.end(), oversized->through().begin(), oversized->through().end());
            passLimit(std::move(through));
            return 0;
        }
        const auto* tmpl = dynamic_cast<const ObjectTemplate*>(found);
        if (tmpl == nullptr) {
            error(at, o.path, "template",
                  "no template " + quote(name) + " (or it has errors, logged above)");
            return 0;
        }
        // Counted before the copy, so that a file past the limit never holds its objects.
        const size_t count = tmpl->desc().objectCount;
        // Exactly kMaxSceneObjects objects are allowed; one more is not. Once the limit has been
        // passed no further template is copied, however small, since the file is going to be
        // refused anyway.
        if (pastLimit_ || objects_ + count > kMaxSceneObjects) {
            passLimit({reference});
            return 0;
        }
        // An instance without an id gets "$1", "$2" and so on, counted per file, so that two
        // unnamed instances of one template do not share ids. A file that writes "$1" as an id
        // itself can clash with these, and collectIds reports it.
        const std::string instanceId = j.contains("id") && j["id"].is_string()
                                           ? j["id"].get<std::string>()
                                           : "$" + std::to_string(++anonymousInstances_);
        o = tmpl->root();
        // This has to be a copy: rescope changes o.id first, and the references and children
        // visited after it are still compared with the old id.
        const std::string templateRoot = o.id;
        // For an instance "door2" of a template whose root is "door", the id "door" becomes
        // "door2" and "knob" becomes "door2/knob". An id that was already prefixed by a nested
        // template just gains one more part, as in "door2/$1/knob".
        const auto mapId = [&](std::string_view id) -> std::string {
            if (id == templateRoot) {
                return instanceId;
            }
            return instanceId + "/" + std::string(id);
        };
        rescope(o, mapId);
        // The instance's own id prefixes its template's ids, even when the file gives none.
        o.id = instanceId;
        return count;
    }

    // Unlike expandTemplate, this counts an object that is about to be read whatever the result,
    // so plain objects past the limit are still read. The empty chain says that no template was
    // the cause.
    void addObjects(size_t count) {
        objects_ += count;
        if (objects_ > kMaxSceneObjects) {
            passLimit({});
        }
    }

    // The first way past the limit is the one reported.
    void passLimit(std::vector<std::string> through) {
        if (!pastLimit_) {
            pastLimit_ = std::move(through);
        }
    }

    // Rebuilds the paths below `o` from its current path. The copied children still carry paths
    // that begin with the template's root, and later errors would name objects that way.
    static void fixPaths(ObjectDesc& o) {
        for (ObjectDesc& c : o.children) {
            c.path = o.path + "/" + c.name;
            fixPaths(c);
        }
    }

    // Renames ids and the references to them with the same mapping over the whole copy, so links
    // inside the template lead to this instance's objects. Values from "overrides" are added after
    // this, so their references are read as ids of the file that holds the override.
    void rescope(ObjectDesc& o, const std::function<std::string(std::string_view)>& mapId) {
        if (!o.id.empty()) {
            o.id = mapId(o.id);
        }
        for (ComponentDesc& c : o.components) {
            for (FieldValue& f : c.fields) {
                rewriteRefs(f.value, c.kind->field(f.name)->type, mapId);
            }
        }
        for (ObjectDesc& child : o.children) {
            rescope(child, mapId);
        }
    }

    // Turns "#knob:Light" into "#door2/knob:Light", and "#knob" into "#door2/knob". Null and text
    // that is not a reference stay as they are.
    void rewriteRef(Json& value, const std::function<std::string(std::string_view)>& mapId) {
        std::string_view id;
        std::string_view kind;
        if (value.is_string() && parseReference(value.get_ref<const std::string&>(), id, kind)) {
            std::string mapped = "#" + mapId(id);
            if (!kind.empty()) {
                mapped += ":" + std::string(kind);
            }
            // `id` and `kind` are views into the string held by `value`, so the new text is
            // finished before that string is replaced.
            value = mapped;
        }
    }

    // Follows the declared type, not the look of the text, to find references at any depth of
    // lists, records and events. A string field that reads "#knob" is therefore left alone. Values
    // of an unexpected shape are passed over here, as checkValue is what reports them.
    void rewriteRefs(Json& value, const TypeDesc& type,
                     const std::function<std::string(std::string_view)>& mapId) {
        switch (type.kind) {
        case ValueKind::Object:
        case ValueKind::Component:
            rewriteRef(value, mapId);
            break;
        case ValueKind::List:
            if (value.is_array()) {
                for (Json& e : value) {
                    rewriteRefs(e, *type.element, mapId);
                }
            }
            break;
        case ValueKind::Event:
            if (value.is_array()) {
                for (Json& call : value) {
                    if (!call.is_object()) {
                        continue;
                    }
                    if (call.contains("target")) {
                        rewriteRef(call["target"], mapId);
                    }
                    rewriteCallArgs(call, mapId);
                }
            }
            break;
        case ValueKind::Record:
            if (value.is_object()) {
                for (auto& [key, item] : value.items()) {
                    // A key the record does not have is skipped, since there is no type to follow.
                    if (const RecordField* field = type.record->field(key)) {
                        rewriteRefs(item, field->type, mapId);
                    }
                }
            }
            break;
        default:
            break;
        }
    }

    // Only the arguments that the operation takes as references are ids; a string argument that
    // happens to start with '#' stays as written.
    void rewriteCallArgs(Json& call, const std::function<std::string(std::string_view)>& mapId) {
        // The shape is tested first because the argument types depend on the operation, which is
        // found through the kind in the target. A target without a kind calls an operation of the
        // object itself, and its arguments are left as written.
        if (!call.contains("args") || !call["args"].is_array() || !call.contains("target") ||
            !call["target"].is_string() || !call.contains("call") || !call["call"].is_string()) {
            return;
        }
        std::string_view id;
        std::string_view kind;
        if (!parseReference(call["target"].get_ref<const std::string&>(), id, kind) ||
            kind.empty()) {
            return;
        }
        const KindDesc* k = kinds_.find(kind);
        const OperationDesc* op =
            k != nullptr ? k->operation(call["call"].get_ref<const std::string&>()) : nullptr;
        if (op == nullptr) {
            return;
        }
        Json& args = call["args"];
        // Stops at the shorter of the two lists, so a wrong number of arguments cannot index past
        // either. checkCall reports the mismatch.
        for (size_t i = 0; i < args.size() && i < op->args.size(); ++i) {
            rewriteRefs(args[i], op->args[i], mapId);
        }
    }

    // Searches depth first, `o` included, and returns a pointer into the tree. It stays valid only
    // while no list of children above the found object grows.
    ObjectDesc* findLocal(ObjectDesc& o, std::string_view id) {
        if (o.id == id) {
            return &o;
        }
        for (ObjectDesc& c : o.children) {
            if (ObjectDesc* found = findLocal(c, id)) {
                return found;
            }
        }
        return nullptr;
    }

    // An override of a record changes the record fields it names, records within it alike; the
    // others keep the template's values.
    static void mergeRecord(Json& into, const Json& from, const RecordDesc& record) {
        // When either side is not an object there is nothing to merge, so the override's value is
        // taken as it is and check reports it if its shape is wrong.
        if (!into.is_object() || !from.is_object()) {
            into = from;
            return;
        }
        for (const auto& [key, value] : from.items()) {
            const RecordField* field = record.field(key);
            // Over a template's value {"a": 1, "b": {"x": 1, "y": 2}}, where b is a record, the
            // override {"b": {"y": 5}} gives {"a": 1, "b": {"x": 1, "y": 5}}. A list is replaced
            // whole, and a key unknown to the record is stored too, for checkRecord to report.
            if (field != nullptr && field->type.kind == ValueKind::Record && into.contains(key)) {
                mergeRecord(into[key], value, *field->type.record);
            } else {
                into[key] = value;
            }
        }
    }

    // "overrides": {"localId:Kind": {"field": value}} changes fields of a template's component;
    // an empty local id names the instance itself.
    void applyOverrides(ObjectDesc& o, const Json& overrides, const std::string& pointer) {
        if (!overrides.is_object()) {
            error(pointer, o.path, "overrides", "expected {\"localId:Kind\": {fields}}");
            return;
        }
        for (const auto& [key, fields] : overrides.items()) {
            const std::string at = pointer + "/" + escapePointerToken(key);
            // Splits at the last colon: "knob:Light" gives the local id "knob" and the kind
            // "Light", and ":Light" gives an empty local id.
            const size_t colon = key.rfind(':');
            if (colon == std::string::npos || !fields.is_object()) {
                error(at, o.path, "overrides",
                      "expected \"localId:Kind\": {fields} (empty localId for the instance)");
                continue;
            }
            const std::string local = key.substr(0, colon);
            const std::string kindName = key.substr(colon + 1);
            // By now the copied ids carry the instance's id, so the local id "knob" in the
            // instance "door2" is looked up as "door2/knob". Objects of a nested template are
            // reached by the longer form, such as "lock/pin".
            ObjectDesc* target = local.empty() ? &o : findLocal(o, o.id + "/" + local);
            if (target == nullptr) {
                error(at, o.path, "overrides", "the template has no object " + quote(local));
                continue;
            }
            // With several components of one kind on the object, the override goes to the first.
            // resolve picks the first as well.
            auto comp =
                std::find_if(target->components.begin(), target->components.end(),
                             [&](const ComponentDesc& c) { return kindName == c.kind->name; });
            if (comp == target->components.end()) {
                error(at, o.path, "overrides",
                      quote(target->path) + " has no component " + quote(kindName));
                continue;
            }
            for (const auto& [name, value] : fields.items()) {
                const std::string fieldAt = at + "/" + escapePointerToken(name);
                if (name == "enabled") {
                    if (value.is_boolean()) {
                        comp->enabled = value.get<bool>();
                    } else {
                        error(fieldAt, target->path, kindName + ".enabled",
                              "expected true or false");
                    }
                    continue;
                }
                const FieldDesc* field = comp->kind->field(name);
                if (field == nullptr || !field->read) {
                    error(fieldAt, target->path, kindName + "." + name,
                          field == nullptr ? "unknown field of " + kindName
                                           : "reported by " + kindName + ", not set in files");
                    continue;
                }
                auto existing =
                    std::find_if(comp->fields.begin(), comp->fields.end(),
                                 [&n = name](const FieldValue& f) { return f.name == n; });
                // The place of the override travels with the value, so a later type error points
                // at the line that changed it. After a merge the whole record takes that place,
                // the fields kept from the template included.
                FieldValue replacement{name, value, place(fieldAt)};
                if (existing == comp->fields.end()) {
                    comp->fields.push_back(std::move(replacement));
                } else if (field->type.kind == ValueKind::Record) {
                    mergeRecord(existing->value, value, *field->type.record);
                    existing->place = replacement.place;
                } else {
                    *existing = std::move(replacement);
                }
            }
        }
    }

    // [SECTION] Values

    bool checkValue(const Json& v, const TypeDesc& type, std::string& why) {
        // Sets the message and returns false, so that a case below can be written as a test
        // followed by "|| expected()".
        const auto expected = [&] {
            why = "expected " + type.describe() + ", got " + describeType(v);
            return false;
        };
        // Called only once the type is known to be right. The text of what was found is passed in
        // because a list is measured by its number of items and not by a value.
        const auto bounded = [&](double value, const std::string& got) {
            if (type.withinBounds(value)) {
                return true;
            }
            why = "expected " + type.describe() + ", got " + got;
            return false;
        };
        switch (type.kind) {
        case ValueKind::Number:
            // The && matters: when the value is not a number, expected() has returned false and
            // get<double>() is never reached.
            return (v.is_number() || expected()) && bounded(v.get<double>(), v.dump());
        case ValueKind::Integer:
            return ((v.is_number_integer() && v >= INT32_MIN && v <= INT32_MAX) || expected()) &&
                   bounded(v.get<double>(), v.dump());
        case ValueKind::Bool:
            return v.is_boolean() || expected();
        case ValueKind::String:
            return v.is_string() || expected();
        case ValueKind::Vector2:
            return isNumberArray(v, 2, 2) || expected();
        case ValueKind::Vector3:
            return isNumberArray(v, 3, 3) || expected();
        case ValueKind::Colour:
            return isNumberArray(v, 3, 4) || isHexColour(v) || expected();
        case ValueKind::Enum:
            return (v.is_string() && type.enumIndex(v.get<std::string>()) >= 0) || expected();
        case ValueKind::Object:
        case ValueKind::Component:
            // Null stands for no target and passes without a lookup.
            return v.is_null() || checkReference(v, type, why);
        case ValueKind::Asset:
            return v.is_null() || checkAsset(v, type, why);
        case ValueKind::List:
            if (!v.is_array()) {
                return expected();
            }
            // For a list the type's bounds limit the number of items, and each item is then
            // checked against the bounds of its own type.
            if (!bounded(static_cast<double>(v.size()), std::to_string(v.size()) + " items")) {
                return false;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                if (!checkValue(v[i], *type.element, why)) {
                    // Each level puts its own position in front as the calls return, so a bad
                    // "speed" in the second record of a list reads "item 1: speed: expected ...".
                    // Checking stops at the first bad item of a value.
                    why = "item " + std::to_string(i) + ": " + why;
                    return false;
                }
            }
            return true;
        case ValueKind::Event:
            return checkEvent(v, why);
        case ValueKind::Record:
            return (v.is_object() || expected()) && checkRecord(v, *type.record, why);
        }
        return expected();
    }

    // Checks only the fields that are present; a missing one is not an error, whereas an unknown
    // one is.
    bool checkRecord(const Json& v, const RecordDesc& record, std::string& why) {
        for (const auto& [key, value] : v.items()) {
            const RecordField* field = record.field(key);
            if (field == nullptr) {
                why = key + ": unknown field of " + record.name;
                return false;
            }
            if (!checkValue(value, field->type, why)) {
                why = key + ": " + why;
                return false;
            }
        }
        return true;
    }

    bool checkReference(const Json& v, const TypeDesc& type, std::string& why) {
        std::string_view id;
        std::string_view kind;
        const bool wantsComponent = type.kind == ValueKind::Component;
        // The comparison refuses both mismatches at once: a component field given "#door" without
        // a kind, and an object field given "#door:Light" with one.
        if (!v.is_string() || !parseReference(v.get_ref<const std::string&>(), id, kind) ||
            kind.empty() == wantsComponent) {
            why = "expected " + type.describe() + ", got " +
                  (v.is_string() ? quote(v.get<std::string>()) : describeType(v));
            return false;
        }
        const Component* target = nullptr;
        if (!resolve(id, kind, why, target)) {
            return false;
        }
        // A component reference has a kind, so a successful resolve has set `target` by this
        // point. A type without an accepts function takes any kind.
        if (wantsComponent && type.accepts != nullptr && !type.accepts(*target)) {
            why = quote(kind) + " is not the kind this field takes";
            return false;
        }
        return true;
    }

    // Checks that `id` exists and, when `kind` is given, that it carries that kind.
    bool resolve(std::string_view id, std::string_view kind, std::string& why,
                 const Component*& prototype) {
        auto it = ids_.find(std::string(id));
        if (it == ids_.end()) {
            why = "no object with id " + quote(id);
            return false;
        }
        // `prototype` is left untouched here, so callers may rely on it only when they passed a
        // kind.
        if (kind.empty()) {
            return true;
        }
        for (const ComponentDesc& c : it->second->components) {
            if (kind == c.kind->name) {
                prototype = c.kind->prototype.get();
                return true;
            }
        }
        why = "object #" + std::string(id) + " has no component " + quote(kind);
        return false;
    }

    bool checkAsset(const Json& v, const TypeDesc& type, std::string& why) {
        std::string_view kind;
        std::string_view name;
        if (!v.is_string() || !parseAssetReference(v.get_ref<const std::string&>(), kind, name) ||
            kind != type.assetKind) {
            why = "expected " + type.describe() + ", got " +
                  (v.is_string() ? quote(v.get<std::string>()) : describeType(v));
            return false;
        }
        // Tested before the lookup so that an unknown kind of asset gets its own message and is
        // not reported as a missing name.
        if (!assets_.hasKind(kind)) {
            why = "unknown asset kind " + quote(kind);
            return false;
        }
        const Asset* asset = assets_.find(kind, name);
        if (asset == nullptr) {
            why = "no " + std::string(kind) + " asset " + quote(name);
            return false;
        }
        // An oversized template is found, so it is not null, yet it cannot be used. The chain
        // tells which nested templates made it too large.
        if (const auto* oversized = dynamic_cast<const OversizedTemplate*>(asset)) {
            why = "template " + quote(name) + " expands past " + std::to_string(kMaxSceneObjects) +
                  " objects" + describeChain(oversized->through());
            return false;
        }
        return true;
    }

    bool checkEvent(const Json& v, std::string& why) {
        if (!v.is_array()) {
            why = "expected " + TypeDesc{ValueKind::Event}.describe() + ", got " + describeType(v);
            return false;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            if (!checkCall(v[i], why)) {
                why = "call " + std::to_string(i) + ": " + why;
                return false;
            }
        }
        return true;
    }

    bool checkCall(const Json& call, std::string& why) {
        if (!call.is_object() || !call.contains("target") || !call["target"].is_string() ||
            !call.contains("call") || !call["call"].is_string()) {
            why = "expected {\"target\": \"#id:Kind\", \"call\": \"operation\", \"args\": [...]}";
            return false;
        }
        // Catches misspelt keys; without it a misspelt "args" would look like a call without
        // arguments.
        for (const auto& [key, value] : call.items()) {
            if (key != "target" && key != "call" && key != "args") {
                why = "unknown key " + quote(key);
                return false;
            }
        }
        // A call without "args" is treated as one with an empty list. The list is a named local so
        // that the reference below stays valid to the end of the method.
        const Json noArgs = Json::array();
        const Json& args = call.contains("args") ? call["args"] : noArgs;
        if (!args.is_array()) {
            why = "args: expected a list";
            return false;
        }
        std::string_view id;
        std::string_view kind;
        const std::string& target = call["target"].get_ref<const std::string&>();
        const std::string& op = call["call"].get_ref<const std::string&>();
        if (!parseReference(target, id, kind)) {
            why = "target: expected \"#id:Kind\" or \"#id\", got " + quote(target);
            return false;
        }
        const Component* prototype = nullptr;
        if (!resolve(id, kind, why, prototype)) {
            return false;
        }
        const std::vector<TypeDesc>* params = nullptr;
        // Without a kind the call goes to the object itself, which has its own short table of
        // operations; with one, the operation is looked up in the component's kind.
        if (kind.empty()) {
            for (const auto& [name, types] : objectOperations()) {
                if (op == name) {
                    params = &types;
                }
            }
            if (params == nullptr) {
                why = "objects have no operation " + quote(op) + " (they have setActive, destroy)";
                return false;
            }
        } else {
            // resolve has just found a component of this kind on the target, and readComponents
            // takes kinds from this same registry, so the result is used without a null test.
            const KindDesc* k = kinds_.find(kind);
            const OperationDesc* operation = k->operation(op);
            if (operation == nullptr) {
                why = std::string(kind) + " has no operation " + quote(op);
                return false;
            }
            params = &operation->args;
        }
        // The count must match exactly, which also makes it sound to index `params` by the
        // argument's position in the loop below.
        if (args.size() != params->size()) {
            why = op + " takes " + std::to_string(params->size()) + " arguments, got " +
                  std::to_string(args.size());
            return false;
        }
        for (size_t i = 0; i < args.size(); ++i) {
            // Arguments go through the same check as field values, so an argument that is a
            // reference must also name an existing object.
            if (!checkValue(args[i], (*params)[i], why)) {
                why = "argument " + std::to_string(i) + ": " + why;
                return false;
            }
        }
        return true;
    }

    // [SECTION] Errors

    SourcePlace place(const std::string& pointer) const {
        // The line is looked up from the JSON pointer, so the pointer must be escaped and must
        // match the file as written. Without a parsed document the line is 0.
        return {sharedFile_, doc_ ? doc_->lineOf(pointer) : 0};
    }

    void error(const std::string& pointer, const std::string& path, const std::string& field,
               const std::string& what) {
        errorAt(place(pointer), path, field, what);
    }

    void errorAt(const SourcePlace& at, const std::string& path, const std::string& field,
                 const std::string& what) {
        // After the place, a line reads like "Yard/Door: layer: expected an integer 0..31". An
        // empty path, used for errors that belong to no object, shows as "(file)".
        errors_.push_back(at.text() + ": " + (path.empty() ? std::string("(file)") : path) + ": " +
                          field + ": " + what);
    }

    std::string file_;
    // One copy of the file's name shared by all the places made here. It is initialised from
    // file_, so it has to be declared after it.
    std::shared_ptr<const std::string> sharedFile_ = std::make_shared<const std::string>(file_);
    const KindRegistry& kinds_;
    AssetLibrary& assets_;
    std::vector<std::string>& errors_;
    // Reads errors_ while the Reader is being constructed, so it must stay declared below it.
    size_t errorsAtStart_ = errors_.size();
    std::unique_ptr<JsonDocument> doc_;
    // Filled by collectIds and read by resolve. It points into the tree being checked, which has
    // to stay alive and unchanged until check is done.
    std::unordered_map<std::string, const ObjectDesc*> ids_;
    int anonymousInstances_ = 0;
    // Objects counted so far with templates expanded; expandTemplate tests it before a copy and
    // addObjects after each object.
    size_t objects_ = 0;
    // Being set is what means past the limit. A set but empty list says that the file's own
    // objects passed it, so test the optional and not the length of the list.
    std::optional<std::vector<std::string>> pastLimit_;

public:
    // The templates through which the file expands past kMaxSceneObjects, once it has.
    const std::optional<std::vector<std::string>>& pastLimit() const { return pastLimit_; }
    // The template's root is the document itself, so its pointer is empty and its keys become
    // "/name", "/children" and so on. A document that is not an object is reported by readObject.
    void readRootTemplate(std::vector<ObjectDesc>& out) {
        out.push_back(readObject(root(), "", ""));
    }
    void unknownTopLevelKey(const std::string& key) {
        error("/" + escapePointerToken(key), "", key, "unknown key; a scene file has \"objects\"");
    }
};

size_t countObjects(const ObjectDesc& o) {
    size_t n = 1;
    for (const ObjectDesc& c : o.children) {
        n += countObjects(c);
    }
    return n;
}

// Two separate passes: the ids of all roots must be known before any value is checked, or a
// reference from the first root to the last would be reported as missing. Takes ownership of the
// tree and gives it back only when the file has no errors.
std::unique_ptr<SceneDesc> finish(Reader& reader, std::unique_ptr<SceneDesc> desc) {
    for (const ObjectDesc& o : desc->roots) {
        reader.collectIds(o);
    }
    for (const ObjectDesc& o : desc->roots) {
        reader.check(o);
    }
    if (reader.failed()) {
        return nullptr;
    }
    // Counts the finished tree, template copies included. For a template this is the number
    // expandTemplate later adds for each instance.
    for (const ObjectDesc& o : desc->roots) {
        desc->objectCount += countObjects(o);
    }
    return desc;
}

} // namespace

std::unique_ptr<SceneDesc> readSceneFile(const std::filesystem::path& file, std::string name,
                                         const KindRegistry& kinds, AssetLibrary& assets,
                                         std::vector<std::string>& errors) {
    Reader reader(file, kinds, assets, errors);
    if (!reader.parse()) {
        return nullptr;
    }
    const Json& root = reader.root();
    // Both tests come before root["objects"] is read below, which needs an object that has that
    // key.
    if (!root.is_object() || !root.contains("objects")) {
        errors.push_back(file.string() + ":1: a scene file is {\"objects\": [...]}");
        return nullptr;
    }
    for (const auto& [key, value] : root.items()) {
        if (key != "objects") {
            reader.unknownTopLevelKey(key);
        }
    }
    auto desc = std::make_unique<SceneDesc>();
    desc->name = std::move(name);
    reader.readObjects(root["objects"], "/objects", desc->roots);
    // The limit gets a single line here, however many objects ran past it. Ids and values of such
    // a file are not checked, though errors met while reading stay in the list.
    if (const auto& through = reader.pastLimit()) {
        errors.push_back(pastLimitLine(file, "scene " + desc->name, *through));
        return nullptr;
    }
    return finish(reader, std::move(desc));
}

// Reads like a scene file, except that the document is one object and the name comes from the
// file's stem. When `pastLimit` is given, passing the limit is handed back through it and adds no
// line, so the caller must look there as well as at `errors` to learn why the result is null.
std::unique_ptr<SceneDesc> readTemplateFile(const std::filesystem::path& file,
                                            const KindRegistry& kinds, AssetLibrary& assets,
                                            std::vector<std::string>& errors,
                                            std::optional<std::vector<std::string>>* pastLimit) {
    Reader reader(file, kinds, assets, errors);
    if (!reader.parse()) {
        return nullptr;
    }
    auto desc = std::make_unique<SceneDesc>();
    desc->name = file.stem().string();
    reader.readRootTemplate(desc->roots);
    if (const auto& through = reader.pastLimit()) {
        if (pastLimit != nullptr) {
            *pastLimit = *through;
        } else {
            errors.push_back(pastLimitLine(file, "template " + desc->name, *through));
        }
        return nullptr;
    }
    return finish(reader, std::move(desc));
}

namespace {

// A line quotes at most the start of a long entry.
std::string quotedPrefix(const std::string& text) {
    // Text of up to 80 characters is kept whole; 200 characters become the first 80 and "...", 83
    // in all.
    constexpr std::size_t kQuoted = 80;
    return text.size() <= kQuoted ? text : text.substr(0, kQuoted) + "...";
}

} // namespace

// The build's scene list, assets/build.json: {"scenes": ["Splash", "MainMenu", ...]}. An entry
// that is not a scene name is one line and left out.
std::vector<std::string> readBuildList(const std::filesystem::path& assetsDir, Log& log) {
    const std::filesystem::path file = assetsDir / "build.json";
    std::string error;
    // A file that cannot be read, does not parse or has the wrong shape is logged and gives an
    // empty list. A single bad entry costs only that entry.
    const auto text = readBoundedFile(file, kDataFileLimit, error);
    if (!text) {
        log.error(error + "; the build has no scenes");
        return {};
    }
    auto parsed = JsonDocument::parse(*text);
    if (auto* e = std::get_if<JsonParseError>(&parsed)) {
        log.error(file.string() + ":" + std::to_string(e->line) + ": " + e->message);
        return {};
    }
    // `root` and the names taken from it below refer into `parsed`, which therefore has to live
    // until the loop has copied them.
    const Json& root = std::get<JsonDocument>(parsed).root();
    std::vector<std::string> scenes;
    if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) {
        log.error(file.string() + ":1: expected {\"scenes\": [\"Name\", ...]}");
        return {};
    }
    for (const Json& s : root["scenes"]) {
        if (!s.is_string()) {
            log.error(file.string() + ": scenes: expected scene names, got " + describeType(s));
        } else if (const auto& name = s.get_ref<const std::string&>(); !isPlainFileName(name)) {
            log.error(file.string() + ": scenes: \"" + quotedPrefix(name) +
                      "\" is not a scene name (a file's name in scenes/ without .json, with no "
                      "folders and not starting with a dot); left out");
        } else {
            // Names keep the order of the file, and repeated ones are kept. An entry left out
            // moves the later ones up: ["Splash", 5, "MainMenu"] puts "MainMenu" at position 1.
            scenes.push_back(name);
        }
    }
    return scenes;
}

} // namespace engine
