#pragma once
// Types `story` into the label `txt`, one character every 0.07 s of scaled time, starting when
// the component starts. The label is not cleared first: the characters follow whatever it shows.
// A character is a whole UTF-8 code point, so a letter outside the basic plane (an emoji, four
// bytes) appears at once rather than in halves.

#include "engine/scene/component.h"
#include "engine/scene/handle.h"

#include <string>
#include <string_view>

namespace engine {
class Text;
}

namespace game {

class TypeWriterScript : public engine::Component {
public:
    static constexpr double kCharacterSeconds = 0.07;

    engine::Ref<engine::Text> txt;
    std::string story;

    void onStart() override;

    engine::Routine PlayText();

    static void describe(engine::KindRegistry& registry);
};

// The length in bytes of the UTF-8 character that starts at `at`; a byte that starts no valid
// sequence, or a sequence cut short by the end of the text, counts as a character of its own
// length, so that typing always moves on.
size_t utf8CharacterLength(std::string_view text, size_t at);

} // namespace game
