// The small behaviours that screens put on their objects: the typewriter label, the fade overlay,
// the two spinners, the safe-area fit and the memory-based quality choice, each on a scene built
// here and driven by the headless runtime's fixed frames.

#include "engine/scene/runtime.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/services/device_services.h"
#include "engine/ui/headless_ui.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_rect.h"
#include "game/frontend/Fadein_out.h"
#include "game/frontend/LoadingRotater.h"
#include "game/frontend/Optimizer.h"
#include "game/frontend/SafeAera.h"
#include "game/frontend/TypeWriterScript.h"
#include "game/frontend/sPINNERUIROTATOR.h"
#include "game/kinds.h"
#include "tests/support/runtime_fixture.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::RuntimeFixture;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Behaviours {
    explicit Behaviours(engine::HeadlessOptions options = {}) : f({}, options) {
        game::registerUiBehaviourKinds(f.kinds);
    }
    engine::SceneObject& object(const char* name) { return f.rt().createObject(name); }
    double now() { return f.rt().clock().time(); }
    engine::UiModel& ui() { return f.rt().model<engine::UiModel>(); }
    engine::HeadlessUi& screen() { return dynamic_cast<engine::HeadlessUi&>(ui().backend()); }

    RuntimeFixture f;
};

// [SECTION] Typewriter

struct Typed {
    std::string text;
    double at;
};

// Every text the label showed, with the time it first showed it, from the typewriter's start
// until its routine ended.
std::vector<Typed> typeInto(Behaviours& b, const std::string& shownBefore,
                            const std::string& story) {
    auto& label = b.object("Label").add<engine::Text>();
    label.text = shownBefore;
    auto& writer = b.object("Writer").add<game::TypeWriterScript>();
    writer.txt = engine::refTo(label);
    writer.story = story;
    std::vector<Typed> seen;
    b.f.frame();
    seen.push_back({label.text, b.now()});
    writer.story = "changed while typing";
    for (int i = 0; i < 600 && b.f.rt().routines().count() > 0; ++i) {
        b.f.frame();
        if (label.text != seen.back().text) {
            seen.push_back({label.text, b.now()});
        }
    }
    EXPECT_EQ(b.f.rt().routines().count(), 0) << "the typing routine ends";
    seen.push_back({"(ended)", b.now()});
    return seen;
}

TEST(TypeWriterScript, TypesWholeCharactersOneEvery70MillisecondsAfterWhatTheLabelShows) {
    Behaviours b;
    // A four-byte character between two plain ones: half of it must never show.
    const std::string grin = "\xF0\x9F\x98\x80";
    const std::vector<Typed> seen = typeInto(b, "> ", "a" + grin + "b");

    const std::vector<std::string> texts = {"> a", "> a" + grin, "> a" + grin + "b", "(ended)"};
    ASSERT_EQ(seen.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(seen[i].text, texts[i]) << "step " << i;
    }
    // The first at once; each further step at the first frame 0.07 s or more after the one before.
    for (size_t i = 1; i < seen.size(); ++i) {
        const double gap = seen[i].at - seen[i - 1].at;
        EXPECT_GE(gap, game::TypeWriterScript::kCharacterSeconds - 1e-6) << "step " << i;
        EXPECT_LT(gap, game::TypeWriterScript::kCharacterSeconds + kFrame) << "step " << i;
    }
}

TEST(TypeWriterScript, AnEmptyStoryTypesNothingAndEndsAtOnce) {
    Behaviours b;
    const std::vector<Typed> seen = typeInto(b, "kept", "");
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].text, "kept");
    EXPECT_DOUBLE_EQ(seen[1].at, seen[0].at) << "no wait after no character";
}

TEST(TypeWriterScript, StandsStillWhileTheGameIsPausedAndStopsWithItsObject) {
    Behaviours b;
    auto& label = b.object("Label").add<engine::Text>();
    auto& holder = b.object("Writer");
    auto& writer = holder.add<game::TypeWriterScript>();
    writer.txt = engine::refTo(label);
    writer.story = "abc";
    b.f.frame();
    b.f.rt().clock().setTimeScale(0.0f);
    b.f.advance(1.0);
    EXPECT_EQ(label.text, "a");
    b.f.rt().clock().setTimeScale(1.0f);
    b.f.advance(0.1);
    EXPECT_EQ(label.text, "ab");
    holder.setActive(false);
    holder.setActive(true);
    b.f.advance(1.0);
    EXPECT_EQ(label.text, "ab") << "stopped with its object, and not typed again on enable";
}

TEST(TypeWriterScript, WithoutALabelSaysSoOnceAndTypesNothing) {
    Behaviours b;
    b.object("Writer").add<game::TypeWriterScript>().story = "abc";
    b.f.advance(0.5);
    EXPECT_EQ(b.f.logs().count("field 'txt' is not set"), 1);
}

TEST(TypeWriterScript, ACharacterIsAWholeUtf8SequenceAndABrokenOneStillMovesOn) {
    struct Case {
        std::string text;
        size_t length;
    };
    const std::vector<Case> cases = {
        {"a", 1},
        {"\xC3\xA9", 2},         // e acute
        {"\xE2\x82\xAC", 3},     // euro sign
        {"\xF0\x9F\x98\x80", 4}, // outside the basic plane
        {"\xF0\x9F\x98", 3},     // cut short by the end of the text
        {"\xE2\x82"
         "a",
         2},             // cut short by a plain character
        {"\x80\x80", 1}, // a stray continuation byte
        {"\xFF"
         "a",
         1}, // a byte that leads nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::utf8CharacterLength(c.text, 0), c.length) << testing::PrintToString(c.text);
    }
}

// [SECTION] Fade overlay

TEST(Fadein_out, HidesItself1Point5SecondsAfterEachTimeItIsShown) {
    Behaviours b;
    auto& overlay = b.object("Fade");
    overlay.add<game::Fadein_out>();
    overlay.setActive(false);
    b.f.frame();

    // Steps frames until the overlay is hidden; the time it took from `shownAt`.
    auto hiddenAfter = [&](double shownAt) {
        for (int i = 0; i < 600 && overlay.activeSelf(); ++i) {
            b.f.frame();
        }
        return b.now() - shownAt;
    };
    for (int showing = 0; showing < 2; ++showing) {
        overlay.setActive(true);
        const double shownAt = b.now();
        const double after = hiddenAfter(shownAt);
        EXPECT_GE(after, game::Fadein_out::kShownSeconds - 1e-6) << "showing " << showing;
        EXPECT_LT(after, game::Fadein_out::kShownSeconds + kFrame) << "showing " << showing;
        b.f.advance(0.5);
    }

    // Hidden early and shown again: a new full wait from the second showing.
    overlay.setActive(true);
    b.f.advance(1.0);
    overlay.setActive(false);
    b.f.advance(0.2);
    overlay.setActive(true);
    const double shownAgain = b.now();
    b.f.advance(1.4);
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_NEAR(hiddenAfter(shownAgain), game::Fadein_out::kShownSeconds, kFrame);

    // Paused, it stays.
    overlay.setActive(true);
    b.f.rt().clock().setTimeScale(0.0f);
    b.f.advance(5.0);
    EXPECT_TRUE(overlay.activeSelf());
}

// [SECTION] Spinners

// The angle between two rotations, in degrees.
float degreesBetween(glm::quat a, glm::quat b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

TEST(Spinners, TurnAtTheirRatesAboutTheirOwnAxesAndStandStillWhenPaused) {
    Behaviours b;
    // Tilted first, so that a turn about the world's z would differ from one about its own.
    const glm::quat tilt = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    auto& loading = b.object("Loading");
    loading.transform().setLocalRotation(tilt);
    loading.add<game::LoadingRotater>().Z = 90.0f;
    auto& spinner = b.object("Spinner");
    spinner.transform().setLocalRotation(tilt);
    auto& spin = spinner.add<game::sPINNERUIROTATOR>();
    spin.Z = 90.0f;
    spin.speed = 2.0f;

    b.f.frames(60);
    const glm::vec3 z(0, 0, 1);
    EXPECT_LT(degreesBetween(loading.transform().localRotation(),
                             tilt * glm::angleAxis(glm::radians(90.0f), z)),
              0.05f)
        << "a quarter turn in a second";
    EXPECT_LT(degreesBetween(spinner.transform().localRotation(),
                             tilt * glm::angleAxis(glm::radians(180.0f), z)),
              0.05f)
        << "half a turn in a second";

    const glm::quat loadingPaused = loading.transform().localRotation();
    const glm::quat spinnerPaused = spinner.transform().localRotation();
    b.f.rt().clock().setTimeScale(0.0f);
    b.f.frames(30);
    EXPECT_EQ(loading.transform().localRotation(), loadingPaused);
    EXPECT_EQ(spinner.transform().localRotation(), spinnerPaused);
}

// [SECTION] Safe area

engine::HeadlessOptions phoneWithNotch() {
    engine::HeadlessOptions phone;
    phone.screenWidth = 1080;
    phone.screenHeight = 2340;
    phone.safeX = 0;
    phone.safeY = 80;
    phone.safeWidth = 1080;
    phone.safeHeight = 2340 - 80 - 100;
    return phone;
}

TEST(SafeAera, AnchorsTheRectangleToTheSafeAreaEveryFrameAndKeepsItOnAScreenOfNoSize) {
    Behaviours b(phoneWithNotch());
    auto& panel = b.object("Panel");
    auto& rect = panel.add<engine::UiRect>();
    auto& fit = panel.add<game::SafeAera>();
    b.f.frame();
    EXPECT_EQ(fit.rectTransform.get(), &rect);
    EXPECT_EQ(fit.safeArea, (engine::ScreenRect{0, 80, 1080, 2160}));
    EXPECT_FLOAT_EQ(rect.minAnchor.x, 0.0f);
    EXPECT_FLOAT_EQ(rect.minAnchor.y, 80.0f / 2340.0f);
    EXPECT_FLOAT_EQ(rect.maxAnchor.x, 1.0f);
    EXPECT_FLOAT_EQ(rect.maxAnchor.y, 2240.0f / 2340.0f);
    EXPECT_EQ(fit.minAnchor, rect.minAnchor);
    EXPECT_EQ(fit.maxAnchor, rect.maxAnchor);

    // Minimised: no size to take fractions of, so the last fit stays (not NaN, not infinite).
    const glm::vec2 lastMin = rect.minAnchor;
    const glm::vec2 lastMax = rect.maxAnchor;
    for (glm::ivec2 size : {glm::ivec2(0, 0), glm::ivec2(1080, 0), glm::ivec2(0, 2340)}) {
        b.screen().setScreenSize(size);
        b.f.frame();
        EXPECT_EQ(rect.minAnchor, lastMin) << size.x << "x" << size.y;
        EXPECT_EQ(rect.maxAnchor, lastMax) << size.x << "x" << size.y;
        EXPECT_EQ(fit.maxAnchor, lastMax) << size.x << "x" << size.y;
    }

    // Back and turned: the new fit holds from the next frame, with no notice given.
    b.screen().setScreenSize({2340, 1080});
    b.screen().setSafeArea({80, 0, 2160, 1080});
    b.f.frame();
    EXPECT_FLOAT_EQ(rect.minAnchor.x, 80.0f / 2340.0f);
    EXPECT_FLOAT_EQ(rect.maxAnchor.x, 2240.0f / 2340.0f);
    EXPECT_FLOAT_EQ(rect.maxAnchor.y, 1.0f);
}

// A dialog shown by the game in the middle of a frame is drawn in that frame, before any update
// of its own: it must already lie on the safe area.
TEST(SafeAera, FitsAtOnceWhenItsObjectIsShown) {
    Behaviours b(phoneWithNotch());
    auto& dialog = b.object("Dialog");
    dialog.setActive(false);
    auto& rect = dialog.add<engine::UiRect>();
    dialog.add<game::SafeAera>();
    b.f.frame();
    EXPECT_EQ(rect.maxAnchor, glm::vec2(0.5f, 0.5f)) << "not fitted while hidden";
    dialog.setActive(true);
    EXPECT_FLOAT_EQ(rect.minAnchor.y, 80.0f / 2340.0f);
    EXPECT_FLOAT_EQ(rect.maxAnchor.y, 2240.0f / 2340.0f);
}

TEST(SafeAera, OnAnObjectWithoutARectangleSaysSoOnce) {
    Behaviours b(phoneWithNotch());
    auto& fit = b.object("Bare").add<game::SafeAera>();
    b.f.frames(10);
    EXPECT_EQ(b.f.logs().count("has no UiRect"), 1);
    EXPECT_FALSE(fit.rectTransform);
}

// [SECTION] Quality choice

TEST(Optimizer, KeepsTheScreenAwakeAimsAt60AndPicksTheQualityLevelFromMemory) {
    struct Case {
        int memoryMb;
        int level;
    };
    const std::vector<Case> cases = {
        {8192, 3}, {4096, 3}, {3501, 3}, {3500, 2}, {3000, 2}, {2501, 2}, {2500, 1},
        {2048, 1}, {1501, 1}, {1500, 0}, {1499, 0}, {1024, 0}, {512, 0},
    };
    for (const Case& c : cases) {
        engine::HeadlessOptions device;
        device.memoryMb = c.memoryMb;
        Behaviours b(device);
        b.object("Optimizer").add<game::Optimizer>();
        b.f.frame();
        const auto& services = b.f.rt().model<engine::DeviceServices>();
        EXPECT_EQ(services.qualityLevel(), c.level) << c.memoryMb << " MB";
        EXPECT_EQ(services.sleepTimeout(), engine::DeviceServices::kNeverSleep);
        EXPECT_EQ(services.targetFrameRate(), 60);
    }
}

} // namespace
