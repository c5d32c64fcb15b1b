#include "game/frontend/TypeWriterScript.h"

#include "engine/core/log.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace game {

namespace {

// How many bytes a sequence with this lead byte has; 1 for an ASCII byte or one that leads none.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

size_t utf8CharacterLength(std::string_view text, size_t at) {
    const size_t wanted = sequenceLength(static_cast<unsigned char>(text[at]));
    size_t length = 1;
    while (length < wanted && at + length < text.size() &&
           continuation(static_cast<unsigned char>(text[at + length]))) {
        ++length;
    }
    return length;
}

void TypeWriterScript::onStart() {
    startRoutine(PlayText());
}

engine::Routine TypeWriterScript::PlayText() {
    if (!txt) {
        log().error(runtime().describe(*this) + ": field 'txt' is not set, so nothing is typed");
        co_return;
    }
    // The text as it stands now: a later change of `story` does not change this typing.
    const std::string text = story;
    // Room for the whole story at once, so that typing allocates nothing further.
    txt->text.reserve(txt->text.size() + text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8CharacterLength(text, at);
        txt->text.append(text, at, length);
        at += length;
        co_await engine::seconds(kCharacterSeconds);
    }
}

void TypeWriterScript::describe(engine::KindRegistry& registry) {
    registry.add<TypeWriterScript>("TypeWriterScript")
        .field("txt", &TypeWriterScript::txt)
        .field("story", &TypeWriterScript::story)
        .op("PlayText", &TypeWriterScript::PlayText);
}

} // namespace game
