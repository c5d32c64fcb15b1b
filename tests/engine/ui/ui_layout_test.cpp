// UI rectangles resolved to screen pixels, the screen's size and safe area, and what images show
// of their fill.

#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "tests/engine/ui/ui_fixture.h"

#include <gtest/gtest.h>

using namespace engine;
using ui_test::Json;
using ui_test::UiFixture;

namespace {

// Checks how UI rectangles become screen pixels, how canvases scale their units, what the screen
// reports as its size and safe area, and which part of an image its fill shows. Most tests build a
// headless UiFixture, create objects in code or load them from JSON, then read a resolved
// ScreenRect back. Rectangles are written as x, y, width, height, with the origin at the lower
// left and y growing upwards. The tables pair inputs with hand-worked results, so a change to a
// layout or fill rule means working those numbers out again.
struct PlaceCase {
    const char* what;
    glm::vec2 minAnchor, maxAnchor, pivot, position, size;
    ScreenRect expected;
};

TEST(UiRectLayout, PlacesRectanglesByAnchorsPivotPositionAndSize) {
    // The parent starts away from the origin so that forgetting to add its corner shows up. For
    // the centred case, the anchor point is 100 + 400 / 2 = 300 across and 50 + 200 / 2 = 150 up;
    // half of the 100 x 40 size comes off, giving 250, 130. Where the anchors lie apart, the size
    // is added to the span between them, so -20 on a 400 wide parent gives 380.
    const ScreenRect parent{100, 50, 400, 200};
    const PlaceCase cases[] = {
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {100, 50, 400, 200}},
        {"fixed size, centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 40},
         {250, 130, 100, 40}},
        {"centred, moved right and up",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {100, 40},
         {260, 150, 100, 40}},
        {"bar along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 20}, {100, 230, 400, 20}},
        {"inset by a margin on each side",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {110, 60, 380, 180}},
        {"pivot at the top right of a lower-left anchor",
         {0, 0},
         {0, 0},
         {1, 1},
         {50, 50},
         {30, 30},
         {120, 70, 30, 30}},
    };
    UiFixture u;
    SceneObject& o = u.rt().createObject("element");
    auto& r = o.add<UiRect>();
    // One rectangle serves all the cases, so each pass must set every field that the layout reads,
    // or a value from the case before would carry over.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        r.setAnchors(c.minAnchor, c.maxAnchor);
        r.pivot = c.pivot;
        r.position = c.position;
        r.size = c.size;
        EXPECT_EQ(r.placeIn(parent), c.expected);
    }
}

TEST(UiRectLayout, NestedRectanglesResolveThroughTheCanvasToScreenPixels) {
    HeadlessOptions options;
    options.screenWidth = 1080;
    options.screenHeight = 2340;
    UiFixture u(options);
    u.load(Json::array({ui_test::canvas(
        "canvas", 0,
        Json::array({{{"id", "panel"},
                      {"components",
                       {{{"kind", "UiRect"},
                         {"minAnchor", {0, 0.5}},
                         {"maxAnchor", {1, 1}},
                         {"size", {0, 0}}}}},
                      {"children",
                       {{{"id", "label"}, {"components", {ui_test::rectAt(10, 20, 100, 50)}}},
                        // No rectangle of its own: it covers its parent's.
                        {{"id", "plain"}}}}}}))}));
    // With scaling off, one canvas unit is one screen pixel, which the plain pixel numbers
    // expected below rely on.
    u.get<Canvas>("canvas").scaleWith = CanvasScaling::None;
    EXPECT_EQ(uiAreaOf(u.object("canvas")), (ScreenRect{0, 0, 1080, 2340}));
    // The anchors span the upper half of 2340 pixels, so the panel starts at 1170 and is 1170
    // high.
    EXPECT_EQ(u.get<UiRect>("panel").rect(), (ScreenRect{0, 1170, 1080, 1170}));
    // The label's offset counts from the panel's corner, not the screen's: 1170 + 20 = 1190.
    EXPECT_EQ(u.get<UiRect>("label").rect(), (ScreenRect{10, 1190, 100, 50}));
    EXPECT_EQ(uiAreaOf(u.object("plain")), (ScreenRect{0, 1170, 1080, 1170}));
}

// A screen size, the scaling rule by its name in the scene file, and the expected number of pixels
// per canvas unit.
struct ScaleCase {
    int width, height;
    const char* scaleWith;
    float scale;
};

// A control laid out on a 1280 x 720 canvas keeps its share of the screen: a 200 x 100 button 20
// units in from the lower-right corner, and a panel stretched over the top half, inset 10 units.
TEST(UiCanvasScaling, AScreenCanvasScalesItsUnitsToTheScreenByItsRule) {
    // Against 1280 x 720, Fit takes the smaller of the two ratios, so the whole layout stays on
    // screen: 2340 / 1280 = 1.828125 and 1080 / 720 = 1.5 give 1.5, while 1024 x 768 is held by
    // its width at 0.8. Width and Height each follow their own side alone.
    const ScaleCase cases[] = {
        {1280, 720, "Fit", 1.0f},   {1920, 1080, "Fit", 1.5f},        {2340, 1080, "Fit", 1.5f},
        {1024, 768, "Fit", 0.8f},   {2340, 1080, "Width", 1.828125f}, {2340, 1080, "Height", 1.5f},
        {2340, 1080, "None", 1.0f},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.scaleWith);
        HeadlessOptions options;
        options.screenWidth = c.width;
        options.screenHeight = c.height;
        // The screen size enters through the options at construction, so every case needs a
        // fixture of its own.
        UiFixture u(options);
        Json canvas = ui_test::canvas("canvas", 0,
                                      Json::array({{{"id", "fire"},
                                                    {"components",
                                                     {{{"kind", "UiRect"},
                                                       {"minAnchor", {1, 0}},
                                                       {"maxAnchor", {1, 0}},
                                                       {"pivot", {1, 0}},
                                                       {"position", {-20, 20}},
                                                       {"size", {200, 100}}}}}},
                                                   {{"id", "panel"},
                                                    {"components",
                                                     {{{"kind", "UiRect"},
                                                       {"minAnchor", {0, 0.5}},
                                                       {"maxAnchor", {1, 1}},
                                                       {"size", {-20, -20}}}}}}}));
        // Index 0 is the Canvas itself, the one component that the canvas helper writes. The rule
        // is set in the JSON before loading, so reading it by name is tested too.
        canvas["components"][0]["scaleWith"] = c.scaleWith;
        u.load(Json::array({canvas}));
        const auto w = static_cast<float>(c.width);
        const auto h = static_cast<float>(c.height);
        const float s = c.scale;
        EXPECT_FLOAT_EQ(uiScaleOf(u.object("fire")), s);
        // The right edge sits 20 units in from the screen's right side and the button is 200 units
        // wide, hence 220 units to its left edge. At 1920 x 1080 the scale of 1.5 gives 1590, 30,
        // 300 x 150.
        EXPECT_EQ(uiAreaOf(u.object("fire")), (ScreenRect{w - 220 * s, 20 * s, 200 * s, 100 * s}));
        // A size of -20 around the centre takes 10 units off each side of the top half. At 1920 x
        // 1080 that is 15, 555, 1890 x 510.
        EXPECT_EQ(uiAreaOf(u.object("panel")),
                  (ScreenRect{10 * s, h / 2 + 10 * s, w - 20 * s, h / 2 - 20 * s}));
    }
}

// The screen is 1.5 times 1280 x 720 on both sides, so a canvas that scaled by mistake would give
// 1.5 and not the expected 1.
TEST(UiCanvasScaling, AWorldCanvasAndAReferenceSizeOfNoAreaDoNotScale) {
    HeadlessOptions options;
    options.screenWidth = 1920;
    options.screenHeight = 1080;
    UiFixture u(options);
    Json flat = ui_test::canvas("flat", 0, Json::array({{{"id", "button"}}}));
    flat["components"][0]["referenceSize"] = {0, 720};
    Json world = {
        {"id", "world"},
        {"components",
         {{{"kind", "Canvas"}, {"mode", "World"}}, {{"kind", "UiRect"}, {"size", {2, 0.25}}}}},
        {"children", {{{"id", "bar"}}}}};
    u.load(Json::array({flat, world}));
    EXPECT_FLOAT_EQ(uiScaleOf(u.object("button")), 1.0f);
    // The zero width is reported in the log, and the canvas falls back to a scale of 1.
    EXPECT_NE(u.logText().find("'referenceSize' needs both sides above 0"), std::string::npos)
        << u.logText();
    EXPECT_FLOAT_EQ(uiScaleOf(u.object("bar")), 1.0f);
    // The bar has no rectangle, so it covers the world canvas's own: 2 x 0.25 units centred on the
    // origin.
    EXPECT_EQ(uiAreaOf(u.object("bar")), (ScreenRect{-1, -0.125f, 2, 0.25f}));
}

TEST(UiRectLayout, AWorldCanvasIsSizedByItsOwnRectangleAroundItsOrigin) {
    UiFixture u;
    SceneObject& bar = u.rt().createObject("healthBar");
    auto& c = bar.add<Canvas>();
    c.mode = CanvasMode::World;
    auto& r = bar.add<UiRect>();
    r.size = {2, 0.25f};
    EXPECT_EQ(r.rect(), (ScreenRect{-1, -0.125f, 2, 0.25f}));
    // The screen's size does not reach into the world.
    u.f.frame();
    EXPECT_EQ(r.rect(), (ScreenRect{-1, -0.125f, 2, 0.25f}));
}

TEST(UiScreen, IsTheDefaultHeadlessScreenUnlessGiven) {
    UiFixture plain;
    EXPECT_EQ(plain.ui().screenWidth(), 1280);
    EXPECT_EQ(plain.ui().screenHeight(), 720);
    EXPECT_EQ(plain.ui().safeArea(), (ScreenRect{0, 0, 1280, 720}));

    // The safe area leaves out 80 pixels at the bottom and 2340 - 80 - 2160 = 100 at the top.
    HeadlessOptions phone;
    phone.screenWidth = 1080;
    phone.screenHeight = 2340;
    phone.safeX = 0;
    phone.safeY = 80;
    phone.safeWidth = 1080;
    phone.safeHeight = 2160;
    UiFixture u(phone);
    EXPECT_EQ(u.ui().safeArea(), (ScreenRect{0, 80, 1080, 2160}));
}

TEST(UiScreen, AnchorsAtTheSafeAreasFractionsCoverExactlyTheSafeArea) {
    HeadlessOptions phone;
    phone.screenWidth = 1080;
    phone.screenHeight = 2340;
    phone.safeY = 80;
    phone.safeWidth = 1080;
    phone.safeHeight = 2160;
    UiFixture u(phone);
    u.load(Json::array({ui_test::canvas(
        "canvas", 0, Json::array({{{"id", "fitted"}, {"components", {{{"kind", "UiRect"}}}}}}))}));
    const ScreenRect safe = u.ui().safeArea();
    const float w = static_cast<float>(u.ui().screenWidth());
    const float h = static_cast<float>(u.ui().screenHeight());
    auto& r = u.get<UiRect>("fitted");
    // With no size of its own, the rectangle is exactly the span between its anchors.
    r.size = {0, 0};
    r.setAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.width) / w, (safe.y + safe.height) / h});
    EXPECT_FLOAT_EQ(r.maxAnchor.y, 2240.0f / 2340.0f);
    const ScreenRect got = r.rect();
    // Dividing by the screen size and multiplying back can round in float, so these checks allow a
    // small tolerance.
    EXPECT_NEAR(got.y, 80, 1e-3);
    EXPECT_NEAR(got.height, 2160, 1e-3);
    EXPECT_NEAR(got.width, 1080, 1e-3);

    // A turned phone: the new size and safe area hold from the next read on.
    auto& screen = dynamic_cast<HeadlessUi&>(u.ui().backend());
    screen.setScreenSize({2340, 1080});
    screen.setSafeArea({80, 0, 2160, 1080});
    EXPECT_EQ(u.ui().safeArea(), (ScreenRect{80, 0, 2160, 1080}));
    // No frame runs between the change and this read, so the canvas area must not wait for a frame
    // to be brought up to date.
    EXPECT_EQ(uiAreaOf(u.object("canvas")), (ScreenRect{0, 0, 2340, 1080}));
}

// [SECTION] Images

TEST(UiImageFill, TheFillAmountIsHeldWithinZeroToOne) {
    UiFixture u;
    auto& image = u.rt().createObject("bar").add<UiImage>();
    // Each pair is the amount given and the amount held. NaN compares false with every number, so
    // a clamp made of plain comparisons could let it through; it must come out as 0.
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {1.0f, 1.0f},  {1.5f, 1.0f},  {1000.0f, 1.0f},
        {0.0f, 0.0f}, {-0.2f, 0.0f}, {-1e9f, 0.0f}, {std::nanf(""), 0.0f},
    };
    for (const auto& [given, held] : cases) {
        SCOPED_TRACE(given);
        image.setFillAmount(given);
        EXPECT_EQ(image.fillAmount(), held);
    }
    // A bar filled by steps of 0.003 stops at exactly 1, so "is it full" comparisons end.
    image.setFillAmount(0.0f);
    int steps = 0;
    // The step limit ends the loop with a failed count if the amount never lands on exactly 1.
    while (image.fillAmount() != 1.0f && steps < 1000) {
        image.setFillAmount(image.fillAmount() + 0.003f);
        ++steps;
    }
    // 333 steps reach about 0.999; the next would pass 1 and is held there.
    EXPECT_EQ(steps, 334);
    // Emptying by steps stops at exactly 0.
    for (int i = 0; i < 400; ++i) {
        image.setFillAmount(image.fillAmount() - 0.003f);
    }
    EXPECT_EQ(image.fillAmount(), 0.0f);
}

// These amounts come from the file and not from a setFillAmount call in the test, so loading has
// to apply the same limits.
TEST(UiImageFill, AValueOutsideTheRangeInASceneFileIsHeldWhenTheImageIsCreated) {
    UiFixture u;
    u.load(Json::array({ui_test::canvas(
        "canvas", 0,
        Json::array(
            {{{"id", "over"}, {"components", {{{"kind", "UiImage"}, {"fillAmount", 3}}}}},
             {{"id", "under"}, {"components", {{{"kind", "UiImage"}, {"fillAmount", -3}}}}}}))}));
    EXPECT_EQ(u.get<UiImage>("over").fillAmount(), 1.0f);
    EXPECT_EQ(u.get<UiImage>("under").fillAmount(), 0.0f);
}

// One linear fill setting and the part of the image's rectangle, in screen pixels, that should
// stay visible.
struct FillCase {
    FillMethod method;
    FillOrigin origin;
    float amount;
    ScreenRect shown;
};

TEST(UiImageFill, LinearFillsShowAStripFromTheirSide) {
    UiFixture u;
    SceneObject& o = u.rt().createObject("bar");
    auto& r = o.add<UiRect>();
    r.setAnchors({0, 0}, {0, 0});
    r.pivot = {0, 0};
    r.position = {100, 100};
    r.size = {200, 40};
    auto& image = o.add<UiImage>();
    // The full rectangle runs from 100 to 300 across and from 100 to 140 up. A quarter is 50 wide,
    // so from the right it starts at 300 - 50 = 250. An amount of 0 keeps the height but has no
    // width, and FillMethod::None ignores the amount.
    const FillCase cases[] = {
        {FillMethod::Horizontal, FillOrigin::Left, 0.25f, {100, 100, 50, 40}},
        {FillMethod::Horizontal, FillOrigin::Right, 0.25f, {250, 100, 50, 40}},
        {FillMethod::Vertical, FillOrigin::Bottom, 0.5f, {100, 100, 200, 20}},
        {FillMethod::Vertical, FillOrigin::Top, 0.5f, {100, 120, 200, 20}},
        {FillMethod::Horizontal, FillOrigin::Left, 0.0f, {100, 100, 0, 40}},
        {FillMethod::None, FillOrigin::Left, 0.1f, {100, 100, 200, 40}},
    };
    for (const FillCase& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.setFillAmount(c.amount);
        EXPECT_EQ(image.filledArea(), c.shown)
            << static_cast<int>(c.method) << " from " << static_cast<int>(c.origin);
    }
}

TEST(UiImageFill, ARadialFillShowsASectorFromItsStartAngle) {
    UiFixture u;
    SceneObject& o = u.rt().createObject("spinner");
    auto& r = o.add<UiRect>();
    r.setAnchors({0, 0}, {0, 0});
    r.pivot = {0.5f, 0.5f};
    r.position = {100, 100};
    r.size = {100, 100};
    auto& image = o.add<UiImage>();
    image.fillMethod = FillMethod::Radial;
    // Four points 40 pixels from the centre at (100, 100), well inside a rectangle that reaches 50
    // pixels each way, so only the sector's angle decides whether they show.
    const glm::vec2 up{100, 140}, right{140, 100}, down{100, 60}, left{60, 100};

    image.setFillAmount(0.3f); // from straight up, clockwise: the upper right
    EXPECT_TRUE(image.shows({110, 140}));
    // An amount of 0.3 sweeps 108 degrees, and this point lies about 83 degrees clockwise from
    // straight up.
    EXPECT_TRUE(image.shows(right + glm::vec2(0, 5)));
    EXPECT_FALSE(image.shows(down));
    EXPECT_FALSE(image.shows(left));
    EXPECT_FALSE(image.shows({90, 140}));

    image.fillClockwise = false; // now the upper left
    EXPECT_TRUE(image.shows({90, 140}));
    EXPECT_FALSE(image.shows(right));

    image.fillClockwise = true;
    image.fillStartAngle = 180.0f; // from straight down, clockwise: the lower left
    EXPECT_TRUE(image.shows({90, 60}));
    // The sweep now runs from 180 to 288 degrees, and this point lies at about 263.
    EXPECT_TRUE(image.shows(left + glm::vec2(0, -5)));
    EXPECT_FALSE(image.shows(up));

    image.setFillAmount(1.0f);
    EXPECT_TRUE(image.shows(up));
    EXPECT_TRUE(image.shows(right));
    EXPECT_FALSE(image.shows({200, 200})); // outside the rectangle
    image.setFillAmount(0.0f);
    // Straight down is the start angle itself, so an empty fill must not show even its first edge.
    EXPECT_FALSE(image.shows(down));
}

TEST(UiImageFill, AFillOriginThatDoesNotFitTheMethodIsLoggedNamingTheObject) {
    UiFixture u;
    u.load(Json::array({ui_test::canvas(
        "canvas", 0,
        Json::array(
            {{{"id", "bar"},
              {"name", "HealthBar"},
              {"components",
               {{{"kind", "UiImage"}, {"fillMethod", "Horizontal"}, {"fillOrigin", "Top"}}}}}}))}));
    // Top belongs to vertical fills. The message gives the path of object names, so it says
    // HealthBar and not the id "bar", and it is logged once.
    EXPECT_EQ(u.f.logs().count("UiImage on 'canvas/HealthBar': fillOrigin:"), 1) << u.logText();
}

TEST(UiAssets, AnyPlainSpriteNameGivesASprite) {
    UiFixture u;
    const auto* on = u.rt().assets().find<Sprite>("SoundOn");
    // An assertion that stops the test, since the next line dereferences the pointer.
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->name(), "SoundOn");
    // Asking again for the same name gives the same object, so sprites can be compared by pointer.
    EXPECT_EQ(u.rt().assets().find<Sprite>("SoundOn"), on);
    // A name with path steps in it is not a plain name and finds nothing.
    EXPECT_EQ(u.rt().assets().find<Sprite>("../secret"), nullptr);
    EXPECT_EQ(u.rt().assets().find<Sprite>(""), nullptr);
}

} // namespace
