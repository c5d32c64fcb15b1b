// The JSON reader: any bytes either parse, with a line for every value, or give one placed error.
#include "engine/data/json_document.h"

#include <cstdlib>
#include <string_view>

namespace {

// Asks the line of every value, as the scene checker does when it names a field.
void visitLines(const engine::JsonDocument& doc, const nlohmann::ordered_json& value,
                const nlohmann::ordered_json::json_pointer& at) {
    if (doc.lineOf(at) < 1) {
        std::abort();
    }
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            visitLines(doc, member, at / key);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            visitLines(doc, value[i], at / i);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = engine::JsonDocument::parse(text);
    if (const auto* doc = std::get_if<engine::JsonDocument>(&parsed)) {
        visitLines(*doc, doc->root(), nlohmann::ordered_json::json_pointer());
        (void)doc->lineOf("/objects/0/components/3/speed");
    } else {
        const auto& error = std::get<engine::JsonParseError>(parsed);
        if (error.line < 1 || error.column < 1 || error.message.empty()) {
            std::abort();
        }
    }
    return 0;
}
