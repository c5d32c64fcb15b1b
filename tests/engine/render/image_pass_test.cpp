// Image passes: which components get them, in what order, what they draw from and into, and
// what the headless backend records of their blits.

#include "engine/render/image_pass.h"
#include "tests/engine/render/render_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using render_test::RenderFixture;
using testing::ElementsAre;

namespace {

// Holds image ids rather than references, so a call can still be compared after the frame that
// made it is over.
struct PassCall {
    std::string label;
    int source;
    int destination;
};

// Draws the image through pass `pass` of its material, noting each call.
class Tint : public Component, public ImagePass {
public:
    std::string label;
    // Must be set before the camera draws, since the pass writes through it unchecked; the
    // fixture's tint() does so.
    std::vector<PassCall>* journal = nullptr;
    AssetRef<Material> material;
    // Counted from 0, so a material with two passes takes 0 and 1.
    int pass = 0;
    // Another component to switch off in the middle of the chain; null leaves the chain alone.
    Component* disableDuringPass = nullptr;

    // The call is noted before anything else happens, so it is in the journal even if the blit is
    // then refused.
    void onImagePass(const Image& source, Image& destination) override {
        journal->push_back({label, source.id(), destination.id()});
        if (disableDuringPass != nullptr) {
            disableDuringPass->setEnabled(false);
        }
        runtime().model<RenderModel>().blit(source, destination, *material, pass);
    }
};

// Two passes through one screen-sized texture made at start, with a property set before each
// pass, or a plain copy when switched off.
class TwoPassEffect : public Component, public ImagePass {
public:
    AssetRef<Material> material;
    bool on = true;
    float blur = 0.5f;
    // Null until onStart has run. The render model makes the texture, and this component hands it
    // back in onDestroy.
    RenderTexture* texture = nullptr;

    RenderModel& render() const { return runtime().model<RenderModel>(); }
    void onStart() override {
        // Takes the screen's size once, at start. The last argument leaves out a depth buffer.
        texture = &render().createTexture(render().screenWidth(), render().screenHeight(), false);
    }
    void onDestroy() override {
        // The component can be destroyed before it has started, and then there is no texture to
        // release.
        if (texture != nullptr) {
            render().release(*texture);
        }
    }
    // Runs in the frame update, ahead of the cameras, so a new blur value reaches the blits of the
    // same frame.
    void onUpdate() override { editShared(material).setFloat("_Blur", blur); }
    void onImagePass(const Image& source, Image& destination) override {
        if (!on) {
            // The pass must still fill its destination when switched off, so it copies the image
            // across unchanged.
            render().blit(source, destination);
            return;
        }
        // One material is edited between two blits, so each blit has to take the property values
        // as they are when it is made; otherwise both would end up with the second `_Pass`.
        Material& m = editShared(material);
        m.setFloat("_Pass", 0.0f);
        render().blit(source, *texture, m, 0);
        m.setFloat("_Pass", 1.0f);
        render().blit(*texture, destination, m, 1);
    }
};

class ImagePassTest : public testing::Test {
protected:
    // The material gets two passes, so 0 and 1 are valid and 2 is the first one that is not.
    ImagePassTest() {
        Material tint("Tint");
        tint.setPasses(2);
        tintMaterial = r.render().addMaterial(tint);
    }
    // Adds to the camera's own object; the order of these calls is the component order in which
    // the passes run.
    Tint& tint(Camera& camera, const char* label) {
        auto& t = camera.object().add<Tint>();
        t.label = label;
        t.journal = &journal;
        t.material = tintMaterial;
        return t;
    }
    int screen() { return r.render().screen().id(); }
    // A number that stands for what the screen holds, compared to tell whether two images are the
    // same.
    uint64_t screenContents() { return r.headless().contents(r.render().screen()); }

    RenderFixture r;
    AssetRef<Material> tintMaterial;
    std::vector<PassCall> journal;
};

TEST_F(ImagePassTest, ADisabledPassIsNotCalledAndTheImageGoesToTheScreenUnchanged) {
    Camera& camera = r.camera();
    Tint& t = tint(camera, "tint");
    // With its one pass disabled the camera draws straight to the screen, and no working image or
    // blit is needed.
    t.setEnabled(false);
    r.f.frame();

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(r.headless().blits().empty());
    ASSERT_EQ(r.headless().draws().size(), 1U);
    EXPECT_EQ(r.headless().draws()[0].target, screen()) << "no pass: the camera draws the screen";
    EXPECT_EQ(screenContents(), r.headless().draws()[0].contents);

    t.setEnabled(true);
    r.f.frame();

    ASSERT_EQ(journal.size(), 1U);
    // Read again after the second frame, because the enabled pass moves the camera's drawing to a
    // working image.
    const int drawnInto = r.headless().draws()[0].target;
    EXPECT_NE(drawnInto, screen());
    EXPECT_EQ(journal[0].source, drawnInto);
    EXPECT_EQ(journal[0].destination, screen());
    EXPECT_NE(screenContents(), r.headless().draws()[0].contents) << "the pass changed the image";
}

TEST_F(ImagePassTest, OnlyComponentsOfTheCamerasOwnObjectGetItsPass) {
    Camera& camera = r.camera();
    SceneObject& child = r.rt().createObject("Child", &camera.object());
    auto& onChild = child.add<Tint>();
    // Wired up like any other tint, so that a call to it would show in the journal.
    onChild.journal = &journal;
    onChild.material = tintMaterial;
    r.f.frame();

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(screenContents(), r.headless().draws()[0].contents);
}

TEST_F(ImagePassTest, PassesChainInComponentOrderEachDrawingFromTheOneBefore) {
    Camera& camera = r.camera();
    tint(camera, "a");
    Tint& b = tint(camera, "b");
    tint(camera, "c");
    r.f.frame();

    ASSERT_EQ(journal.size(), 3U);
    EXPECT_EQ(journal[0].label, "a");
    EXPECT_EQ(journal[1].label, "b");
    EXPECT_EQ(journal[2].label, "c");
    EXPECT_EQ(journal[0].source, r.headless().draws()[0].target);
    EXPECT_EQ(journal[1].source, journal[0].destination);
    EXPECT_EQ(journal[2].source, journal[1].destination);
    EXPECT_EQ(journal[2].destination, screen());
    // b reads what a wrote while it writes its own result, so the two need different images.
    EXPECT_NE(journal[0].destination, journal[1].destination);

    // Cleared so that the next frame's calls count from index 0. With b out, c must read a's
    // output and still finish on the screen.
    journal.clear();
    b.setEnabled(false);
    r.f.frame();

    ASSERT_EQ(journal.size(), 2U);
    EXPECT_EQ(journal[0].label, "a");
    EXPECT_EQ(journal[1].label, "c");
    EXPECT_EQ(journal[1].source, journal[0].destination) << "b is left out of the chain";
    EXPECT_EQ(journal[1].destination, screen());
}

// By the time a switches b off, a has already been given a working image to write to and not the
// screen. Something must carry that image on, so a plain copy is made where b would have drawn.
TEST_F(ImagePassTest, APassDisabledByAnEarlierOneInTheSameFrameLetsTheImageThrough) {
    Camera& camera = r.camera();
    Tint& a = tint(camera, "a");
    Tint& b = tint(camera, "b");
    a.disableDuringPass = &b;
    r.f.frame();

    ASSERT_EQ(journal.size(), 1U);
    const auto blits = r.headless().blits();
    ASSERT_EQ(blits.size(), 2U);
    EXPECT_EQ(blits[1].material, "") << "a plain copy in b's place";
    EXPECT_EQ(blits[1].source, journal[0].destination);
    EXPECT_EQ(blits[1].destination, screen());
    // The screen ends up with exactly what a produced.
    EXPECT_EQ(screenContents(), r.headless().contents(journal[0].destination));
}

// Follows one effect through its life: texture made at start, values recorded at each blit, a
// change of blur, the effect switched off, and the texture released with its object.
TEST_F(ImagePassTest, TwoPassesThroughATextureAreRecordedWithTheValuesAtEachBlit) {
    Material thermal("Thermal");
    thermal.setPasses(2);
    Camera& camera = r.camera();
    auto& effect = camera.object().add<TwoPassEffect>();
    effect.material = r.render().addMaterial(thermal);
    r.f.frames(3);

    ASSERT_NE(effect.texture, nullptr);
    EXPECT_EQ(r.render().textureCount(), 1U) << "made once, at start";
    EXPECT_EQ(effect.texture->width(), 1280);
    EXPECT_EQ(effect.texture->height(), 720);
    EXPECT_FALSE(effect.texture->hasDepth());

    // Three frames have run but two blits are expected, because the record covers the latest frame
    // alone.
    auto blits = r.headless().blits();
    ASSERT_EQ(blits.size(), 2U);
    EXPECT_EQ(blits[0].source, r.headless().draws()[0].target);
    EXPECT_EQ(blits[0].destination, effect.texture->id());
    EXPECT_EQ(blits[0].material, "Thermal");
    EXPECT_EQ(blits[0].pass, 0);
    EXPECT_EQ(blits[0].properties.getFloat("_Pass"), 0.0f) << "as it was at the first blit";
    EXPECT_EQ(blits[1].source, effect.texture->id());
    EXPECT_EQ(blits[1].destination, screen());
    EXPECT_EQ(blits[1].pass, 1);
    EXPECT_EQ(blits[1].properties.getFloat("_Pass"), 1.0f);
    EXPECT_FLOAT_EQ(blits[1].properties.getFloat("_Blur"), 0.5f);

    // Set between frames; onUpdate copies it to the material before the camera draws, so the very
    // next frame records 0.8.
    effect.blur = 0.8f;
    r.f.frame();
    EXPECT_FLOAT_EQ(r.headless().blits()[0].properties.getFloat("_Blur"), 0.8f);

    effect.on = false;
    r.f.frame();
    blits = r.headless().blits();
    ASSERT_EQ(blits.size(), 1U);
    EXPECT_EQ(blits[0].material, "");
    EXPECT_EQ(blits[0].destination, screen());
    EXPECT_EQ(screenContents(), r.headless().draws()[0].contents) << "copied unchanged";

    // Counted just before the destroy, so the difference of one afterwards is the effect's
    // texture.
    const int live = r.headless().liveImages();
    r.rt().destroy(camera.object());
    r.f.frame();
    EXPECT_EQ(r.render().textureCount(), 0U);
    EXPECT_EQ(r.headless().liveImages(), live - 1);
}

TEST_F(ImagePassTest, APassTheMaterialDoesNotHaveIsLoggedNamingTheComponentAndTheFrameGoesOn) {
    Camera& camera = r.camera();
    // One past the end: the material's passes are 0 and 1.
    tint(camera, "tint").pass = 2;
    Camera& later = r.camera("Later");
    // Places this camera after the failing one, so its draw shows that the frame was not cut
    // short.
    later.depth = 1.0f;
    r.f.frame();

    EXPECT_TRUE(r.f.logs().contains("on 'Camera': image pass: material 'Tint' has 2 passes, "
                                    "not a pass 2"));
    EXPECT_EQ(r.headless().draws().size(), 2U) << "the next camera still draws";
    // A refused blit leaves no record.
    EXPECT_TRUE(r.headless().blits().empty());
}

// Copies one texture into another in its frame update, before any camera draws.
class EarlyCopy : public Component {
public:
    // Both ends must be set before the first update, which follows them unchecked.
    RenderTexture* from = nullptr;
    RenderTexture* to = nullptr;
    void onUpdate() override { runtime().model<RenderModel>().blit(*from, *to); }
};

// The copy happens in the update, before the cameras draw, so it must be counted with the frame
// about to be drawn and not with the one before.
TEST_F(ImagePassTest, ABlitMadeInAFrameUpdateIsRecordedAndTracedWithThatFrame) {
    std::vector<nlohmann::json> lines;
    r.rt().trace().openSink([&lines](const std::string& line) {
        if (auto j = nlohmann::json::parse(line); j["kind"] == "render") {
            lines.push_back(j);
        }
    });
    auto& copy = r.rt().createObject("Copier").add<EarlyCopy>();
    copy.from = &r.render().createTexture(8, 8, false);
    copy.to = &r.render().createTexture(8, 8, false);
    r.camera();
    r.f.frames(2);

    EXPECT_EQ(r.headless().frame(), r.rt().clock().frameCount());
    ASSERT_EQ(r.headless().blits().size(), 1U);
    EXPECT_EQ(r.headless().blits()[0].destination, copy.to->id());
    // The copy repeats in the second frame, but the same blit again is no change, so there is
    // still one line.
    ASSERT_EQ(lines.size(), 1U);
    // The copy belongs to no camera, so it is listed beside the cameras and not under the one that
    // draws later.
    EXPECT_TRUE(lines[0]["cameras"][0]["blits"].empty());
    EXPECT_EQ(lines[0]["blits"][0]["source"], copy.from->name());
}

TEST_F(ImagePassTest, ABlitFromAnImageIntoItselfIsRefused) {
    RenderTexture& texture = r.render().createTexture(16, 16, false);

    // Called from the test itself and not from a pass, so the exception comes straight back to the
    // check.
    EXPECT_THROW(r.render().blit(texture, texture), std::invalid_argument);
}

} // namespace
