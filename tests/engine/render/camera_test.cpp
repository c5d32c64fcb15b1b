// Cameras: the order they draw in, the main camera, what each one sees, bad settings, and the
// trace of what was drawn.

#include "engine/render/image_pass.h"
#include "tests/engine/render/render_fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;
using testing::ElementsAre;
using testing_support::TempDir;

namespace {

// Renders small scenes through a headless backend and reads back what it recorded: one draw per
// working camera, with its target and the renderers it saw, and the blits between images. A test
// sets up cameras and boxes, runs at least one frame, then inspects the records, which cover the
// latest frame only. cameraOrder turns the draws into object names in the order they happened. The
// main camera is asked for directly and needs no frame, while the trace is checked through a sink
// that collects its lines as JSON.
std::vector<std::string> cameraOrder(RenderFixture& r) {
    std::vector<std::string> names;
    for (const auto& d : r.headless().draws()) {
        names.push_back(d.camera->object().name());
    }
    return names;
}

TEST(Cameras, DrawFromTheLowestDepthWithTiesInTheOrderEnabled) {
    RenderFixture r;
    r.camera("Front").depth = 1.0f;
    r.camera("Back").depth = -1.0f;
    // Two cameras left at the default depth, between Back and Front, so only the order they were
    // enabled in can separate them.
    r.camera("Middle");
    r.camera("Middle too");
    Camera& off = r.camera("Off");
    off.setEnabled(false);
    // Off is a disabled component and Hidden an inactive object: either is enough to keep a camera
    // out of the draws.
    r.camera("Hidden").object().setActive(false);
    r.f.frame();

    EXPECT_THAT(cameraOrder(r), ElementsAre("Back", "Middle", "Middle too", "Front"));

    off.setEnabled(true);
    // Enabled last but lowest in depth, it must come first: depth decides before the order of
    // enabling does.
    off.depth = -5.0f;
    r.f.frame();
    EXPECT_THAT(cameraOrder(r), ElementsAre("Off", "Back", "Middle", "Middle too", "Front"));
}

TEST(Cameras, TheMainCameraIsTheFirstDrawnOfTheEnabledOnesTaggedMainCamera) {
    RenderFixture r;
    // Lowest in depth throughout, so it would win if the tag were not looked at.
    r.camera("Untagged").depth = -10.0f;
    EXPECT_EQ(r.render().mainCamera(), nullptr);

    Camera& gun = r.camera("Gun");
    gun.object().setTag("MainCamera");
    gun.depth = 2.0f;
    // Made after Gun but with the lower depth, so the choice follows drawing order and not the
    // order of making.
    Camera& world = r.camera("World");
    world.object().setTag("MainCamera");
    world.depth = 1.0f;
    EXPECT_EQ(r.render().mainCamera(), &world);

    // An inactive object no longer counts, and the next tagged camera takes over without a frame
    // being run.
    world.object().setActive(false);
    EXPECT_EQ(r.render().mainCamera(), &gun);
}

// A renderer set up one way, and whether a camera at the origin looking along +Z draws it.
struct SightCase {
    const char* name;
    // Runs after the camera and box exist and before the one frame that is checked.
    std::function<void(RenderFixture&, Camera&, MeshRenderer&)> arrange;
    bool drawn;
};

class CameraSight : public testing::TestWithParam<SightCase> {};

// Expects a draw record for the camera even when nothing is in view, so culling shows as an empty
// renderer list and not as a missing draw.
TEST_P(CameraSight, DrawsWhatIsInViewOnTheLayersItSees) {
    RenderFixture r;
    Camera& camera = r.camera();
    MeshRenderer& box = r.box("Box");
    GetParam().arrange(r, camera, box);
    r.f.frame();

    ASSERT_EQ(r.headless().draws().size(), 1U);
    EXPECT_EQ(r.headless().draws()[0].renderers.size(), GetParam().drawn ? 1U : 0U);
}

void place(MeshRenderer& box, glm::vec3 at) {
    box.transform().setPosition(at);
}

// Each case departs from a box in plain view, which the first one leaves as it is. The name
// function labels the tests by case, and GoogleTest needs those names to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Culling, CameraSight,
    testing::Values(
        SightCase{"InFront", [](auto&, auto&, auto&) {}, true},
        SightCase{"Behind",
                  [](auto&, auto&, auto& b) {
                      place(b, {0, 0, -10});
                  },
                  false},
        SightCase{"BehindATurnedCamera",
                  [](auto&, Camera& c, auto& b) {
                      place(b, {0, 0, -10});
                      // Half a turn about y makes the camera look along -Z, so the box that was
                      // behind is now ahead.
                      c.transform().setEulerAngles({0, 180, 0});
                  },
                  true},
        SightCase{"BeyondTheFarClip", [](auto&, Camera& c, auto&) { c.farClip = 5.0f; }, false},
        SightCase{"NearerThanTheNearClip",
                  [](auto&, Camera& c, auto& b) {
                      place(b, {0, 0, 1});
                      c.nearClip = 2.0f;
                  },
                  false},
        SightCase{"OffToTheSide",
                  [](auto&, auto&, auto& b) {
                      // At 10 ahead, 30 to the side is far beyond the half-width of about 10.3.
                      place(b, {30, 0, 10});
                  },
                  false},
        SightCase{"ReachingIntoViewAtTheEdge",
                  [](auto&, auto&, auto& b) {
                      // The view's half-width at 10 m is about 10.3 m on a 16:9 screen.
                      place(b, {12, 0, 10});
                      // The centre stays outside the view at 12, but the box stretched along x
                      // reaches back inside. It must be drawn, so the test is on the box's extent
                      // and not on its centre.
                      b.transform().setLocalScale({4, 1, 1});
                  },
                  true},
        SightCase{"OnALayerTheCameraDoesNotSee",
                  [](auto&, Camera& c, auto& b) {
                      b.object().setLayer(3);
                      // The mask has one bit per layer. This sets every bit except that of layer
                      // 3, and the next case sets that bit alone.
                      c.cullingMask = ~(1 << 3);
                  },
                  false},
        SightCase{"OnALayerTheCameraSees",
                  [](auto&, Camera& c, auto& b) {
                      b.object().setLayer(3);
                      c.cullingMask = 1 << 3;
                  },
                  true},
        SightCase{"Disabled", [](auto&, auto&, auto& b) { b.setEnabled(false); }, false},
        SightCase{"OnAnInactiveObject", [](auto&, auto&, auto& b) { b.object().setActive(false); },
                  false},
        SightCase{"WithoutAMesh", [](auto&, auto&, auto& b) { b.setMesh({}); }, false},
        SightCase{"WithAnEmptyGeneratedMesh", [](auto&, auto&, auto& b) { b.generatedMesh(); },
                  false}),
    [](const testing::TestParamInfo<SightCase>& info) { return std::string(info.param.name); });

TEST(Cameras, TheScreensShapeSetsHowWideTheyLook) {
    // At 10 ahead the view is about 10.3 to each side on a 16:9 screen but only about 5.8 on a
    // square one, so a box at 9 is seen on the first and missed on the second.
    const glm::vec3 aside{9.0f, 0.0f, 10.0f};
    HeadlessOptions square;
    square.screenWidth = 720;
    square.screenHeight = 720;
    for (const auto& [options, drawn] : {std::pair{HeadlessOptions{}, 1U}, std::pair{square, 0U}}) {
        RenderFixture r({}, options);
        r.camera();
        r.box("Box").transform().setPosition(aside);
        r.f.frame();
        EXPECT_EQ(r.headless().draws()[0].renderers.size(), drawn) << options.screenWidth;
    }
}

// Several frames run with the bad value, so that a message written on every frame would be counted
// more than once.
TEST(Cameras, ABadSettingIsLoggedOnceNamingTheObjectAndFieldAndTheCameraDrawsNothing) {
    RenderFixture r;
    Camera& camera = r.camera("Eye");
    camera.fieldOfView = 0.0f;
    r.f.frames(3);

    EXPECT_TRUE(r.headless().draws().empty());
    EXPECT_EQ(r.f.logs().count("on 'Eye': fieldOfView: expected more than 0"), 1);

    // Putting the value right is enough: the camera draws again on the next frame without being
    // enabled anew.
    camera.fieldOfView = 60.0f;
    r.f.frame();
    EXPECT_EQ(r.headless().draws().size(), 1U);
}

TEST(Cameras, ASceneFileSetsTheirFields) {
    TempDir dir;
    dir.write("build.json", R"({"scenes": ["Overlay"]})");
    // The gun camera is listed first but has the higher depth, so the file's order and the drawing
    // order differ. Its mask of 8 is bit 3 alone, and the crate is given no layer.
    dir.write("scenes/Overlay.json", R"({"objects": [
        {"id": "gun", "name": "Gun camera", "components": [{"kind": "Camera", "depth": 1,
            "clear": "depth", "fieldOfView": 40, "nearClip": 0.1, "farClip": 50,
            "cullingMask": 8, "clearColour": "#000000"}]},
        {"id": "world", "name": "World camera", "tag": "MainCamera",
         "components": [{"kind": "Camera"}]},
        {"id": "crate", "name": "Crate", "transform": {"position": [0, 0, 10]},
         "components": [{"kind": "MeshRenderer", "mesh": "@mesh/box"}]}
    ]})");
    RenderFixture r(dir.path());
    ASSERT_TRUE(r.rt().model<engine::SceneFileLoader>().loadNow("Overlay"));
    r.f.frame();

    // The lookups are dereferenced unchecked, which relies on the load having been asserted above.
    const Camera& gun = *r.rt().findById("gun")->get<Camera>();
    EXPECT_EQ(gun.clear, Camera::Clear::Depth);
    EXPECT_FLOAT_EQ(gun.fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(gun.nearClip, 0.1f);
    EXPECT_FLOAT_EQ(gun.farClip, 50.0f);
    EXPECT_EQ(gun.cullingMask, 8);
    EXPECT_EQ(gun.clearColour, (Colour{0, 0, 0, 1}));
    EXPECT_THAT(cameraOrder(r), ElementsAre("World camera", "Gun camera"));
    EXPECT_EQ(r.render().mainCamera()->object().name(), "World camera");
    // The index follows drawing order: 0 is the world camera, 1 the gun camera.
    EXPECT_THAT(r.drawn(0), ElementsAre("Crate"));
    EXPECT_TRUE(r.drawn(1).empty()) << "the gun camera sees layer 3 only";
}

// Copies the image, so the camera that has it draws through a working image.
class Copy : public Component, public ImagePass {
public:
    void onImagePass(const Image& source, Image& destination) override {
        runtime().model<RenderModel>().blit(source, destination);
    }
};

TEST(Cameras, ACameraDrawnOverAnotherWithAPassStartsFromWhatIsOnTheScreen) {
    RenderFixture r;
    r.camera("World");
    Camera& overlay = r.camera("Overlay");
    overlay.depth = 1.0f;
    // Clearing only depth means the overlay keeps the colours already drawn beneath it.
    overlay.clear = Camera::Clear::Depth;
    overlay.object().add<Copy>();
    r.f.frame();

    const auto blits = r.headless().blits();
    // One blit comes from the Copy pass. The other brings the screen into the overlay's working
    // image, and it must come first, or the pass would put an image without the world on the
    // screen.
    ASSERT_EQ(blits.size(), 2U);
    EXPECT_EQ(blits[0].source, r.render().screen().id());
    EXPECT_EQ(blits[0].destination, r.headless().draws()[1].target);
}

TEST(RenderTrace, ALineTellsTheCamerasAndBlitsEachTimeTheyChange) {
    RenderFixture r;
    std::vector<nlohmann::json> lines;
    // Other kinds of trace line go to the same sink, so only the render ones are kept.
    r.rt().trace().openSink([&lines](const std::string& line) {
        auto j = nlohmann::json::parse(line);
        if (j["kind"] == "render") {
            lines.push_back(j);
        }
    });
    Camera& camera = r.camera("Eye");
    MeshRenderer& box = r.box("Box");
    // Three equal frames give one line, written for the first.
    r.f.frames(3);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]["cameras"][0]["camera"], "Eye");
    EXPECT_EQ(lines[0]["cameras"][0]["renderers"], 1);
    EXPECT_TRUE(lines[0]["cameras"][0]["blits"].empty());

    box.transform().setPosition({0, 0, -10});
    r.f.frames(2);
    EXPECT_EQ(lines.size(), 1U) << "what is in view changes often; it alone writes no line";

    // Adding a pass gives the camera a blit, and that change does earn a new line, though once for
    // the two frames.
    camera.object().add<Copy>();
    r.f.frames(2);
    ASSERT_EQ(lines.size(), 2U);
    const auto& blit = lines[1]["cameras"][0]["blits"][0];
    EXPECT_EQ(blit["destination"], "screen");
    // Copy blits without a material, which the trace writes as null instead of leaving the key
    // out.
    EXPECT_TRUE(blit["material"].is_null());

    // Losing the last camera is a change as well, told by a line with an empty list.
    camera.setEnabled(false);
    r.f.frame();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_TRUE(lines[2]["cameras"].empty());
}

} // namespace
