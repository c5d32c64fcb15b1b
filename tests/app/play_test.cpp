// `convoy play` and plain `convoy`: the options of a windowed run, a real window under a display
// (Xvfb when ./test starts one) checked through its screenshot and its trace, and the headless
// demo when there is no display. The window runs take a few seconds of the wall clock each,
// since a window keeps to it; what they check does not depend on the machine's speed.

#include "app/play.h"
#include "engine/platform/desktop/png_file.h"
#include "engine/store/settings_store.h"
#include "tests/support/convoy_process.h"
#include "tests/support/display_lock.h"
#include "tests/support/runtime_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::HasSubstr;
using testing_support::TempDir;

// [SECTION] Options

TEST(PlayOptions, WindowAndScreenshotOptionsAreTakenAndTheRestAreRunsOwn) {
    std::string error;
    const auto p = app::parsePlayOptions({"--windowed", "800x600", "--seconds", "3", "--screenshot",
                                          "a.png", "--at", "1.5", "--scene", "1.Gameplay"},
                                         error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->width, 800);
    EXPECT_EQ(p->height, 600);
    EXPECT_FALSE(p->fullscreen);
    EXPECT_EQ(p->screenshot, "a.png");
    EXPECT_DOUBLE_EQ(p->screenshotAt, 1.5);
    EXPECT_DOUBLE_EQ(p->run.run.seconds, 3.0);
    EXPECT_EQ(p->run.run.scene, "1.Gameplay");

    const auto screen = app::parsePlayOptions({"--screen", "640x480", "--fullscreen"}, error);
    ASSERT_TRUE(screen) << error;
    EXPECT_EQ(screen->width, 640) << "--screen sizes the window when --windowed is not given";
    EXPECT_TRUE(screen->fullscreen);
    EXPECT_EQ(screen->run.run.headlessOptions.screenWidth, 640);
}

TEST(PlayOptions, WhatPlayCannotDoIsRefusedSayingWhy) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--headless"}, "belongs to 'convoy run'"},
        {{"--frames", "10"}, "belongs to 'convoy run'"},
        {{"--windowed", "800"}, "--windowed expects WIDTHxHEIGHT"},
        {{"--windowed", "0x600"}, "--windowed expects WIDTHxHEIGHT"},
        {{"--at", "2"}, "give --screenshot FILE too"},
        {{"--screenshot", "a.png", "--at", "-1"}, "--at expects a number of seconds from 0"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--bogus"}, "unknown option for run: '--bogus'"},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(app::parsePlayOptions(args, error)) << testing::PrintToString(args);
        EXPECT_THAT(error, HasSubstr(message)) << testing::PrintToString(args);
    }
}

TEST(PlayOptions, ARunWithALimitAScriptOrAnAutomaticPlayerGoesOnWithoutTheFocus) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, ""},
        {{"--scene", "1.Gameplay", "--windowed", "800x600", "--trace", "t.jsonl"}, ""},
        {{"--seconds", "3"}, "--seconds"},
        {{"--screenshot", "a.png"}, "--screenshot"},
        {{"--screenshot", "a.png", "--at", "2"}, "--screenshot"},
        {{"--until", "outcome"}, "--until"},
        {{"--input", "play.json"}, "--input"},
        {{"--autoplay"}, "--autoplay"},
        {{"--autoplay=gunner"}, "--autoplay"},
    };
    for (const auto& [args, unattended] : cases) {
        std::string error;
        const auto p = app::parsePlayOptions(args, error);
        ASSERT_TRUE(p) << error;
        EXPECT_EQ(app::unattendedBy(*p), unattended) << testing::PrintToString(args);
    }
}

TEST(PlayOptions, TheDemoIsAHeadlessAutoplayedRunFromTheFirstSceneForAtMostFourMinutes) {
    const auto args = app::demoRunArguments("/tmp/d");
    const std::string line = testing::PrintToString(args);
    for (const char* part :
         {"\"run\"", "\"--headless\"", "\"--autoplay\"", "\"outcome\"", "\"240\"", "\"/tmp/d\""}) {
        EXPECT_THAT(line, HasSubstr(part));
    }
    EXPECT_THAT(line, testing::Not(HasSubstr("--scene"))) << "it starts at the splash";
}

// [SECTION] Running the binary

using Result = testing_support::ConvoyResult;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `convoy` with `args` in `dir`, with the environment changed by `env` ("NAME=value" sets,
// "NAME" alone removes). Mesa and SDL keep memory until exit, so leak checks are off in the child.
Result runConvoy(const fs::path& dir, const std::vector<std::string>& args,
                 std::vector<std::string> env) {
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    return testing_support::runConvoy(dir, args, env);
}

std::vector<json> readTrace(const fs::path& file) {
    std::vector<json> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        lines.push_back(json::parse(line));
    }
    return lines;
}

// [SECTION] Checking a screenshot by what its trace line says is where

struct Region {
    std::string what;
    json entry;
};

std::optional<Region> findRegion(const json& shot, const char* list,
                                 const std::function<bool(const json&)>& matches,
                                 const std::string& what) {
    for (const json& e : shot[list]) {
        if (matches(e)) {
            return Region{what, e};
        }
    }
    return std::nullopt;
}

bool nameHas(const json& e, const std::string& word) {
    std::string name = e["name"].get<std::string>() + " " + e["id"].get<std::string>();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return name.find(word) != std::string::npos;
}

// Where a region's colour is read: a mesh's "sample" pixel, which the trace puts well inside what
// shows of it; for the UI, left of the middle of its box, clear of a centred label.
glm::ivec2 samplePoint(const json& entry) {
    if (entry.contains("sample")) {
        return {entry["sample"][0].get<int>(), entry["sample"][1].get<int>()};
    }
    const json& box = entry["box"];
    return {static_cast<int>(box[0].get<float>() + box[2].get<float>() * 0.15f),
            static_cast<int>(box[1].get<float>() + box[3].get<float>() * 0.5f)};
}

// The colour at `p`, as 0..1.
glm::vec3 colourAt(const engine::RgbaImage& image, glm::ivec2 p) {
    const size_t i = (static_cast<size_t>(std::clamp(p.y, 0, image.height - 1)) * image.width +
                      static_cast<size_t>(std::clamp(p.x, 0, image.width - 1))) *
                     4;
    return glm::vec3(image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]) / 255.0f;
}

// Whether `seen` is `expected` lit more or less brightly (or, when `exact`, as it is): the same
// hue within `tolerance` once the brightness is matched.
bool looksLike(glm::vec3 seen, glm::vec3 expected, bool exact, float tolerance = 0.12f) {
    float k = 1.0f;
    if (!exact && glm::dot(expected, expected) > 0.0f) {
        k = std::clamp(glm::dot(seen, expected) / glm::dot(expected, expected), 0.25f, 1.5f);
    }
    return glm::length(seen - expected * k) <= tolerance;
}

void expectRegionColour(const engine::RgbaImage& image, const std::optional<Region>& region,
                        const char* what, bool exact) {
    ASSERT_TRUE(region) << "no " << what << " in the screenshot's trace line";
    const json& c = region->entry["colour"];
    const glm::vec3 expected(c[0].get<float>(), c[1].get<float>(), c[2].get<float>());
    const glm::ivec2 at = samplePoint(region->entry);
    const glm::vec3 seen = colourAt(image, at);
    EXPECT_TRUE(looksLike(seen, expected, exact))
        << what << " (" << region->entry["name"] << ") at " << at.x << "," << at.y << " in "
        << region->entry["box"] << ": seen " << seen.x << "," << seen.y << "," << seen.z
        << ", expected " << c;
}

// [SECTION] A window

class PlayWindow : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display; ./test starts Xvfb for these, or set DISPLAY";
        }
    }

    TempDir dir;

    Result play(const std::vector<std::string>& args) {
        std::vector<std::string> all{"play", "--windowed", "640x360", "--data-dir",
                                     (dir.path() / "data").string()};
        all.insert(all.end(), args.begin(), args.end());
        testing_support::DisplayLock turn;
        return runConvoy(dir.path(), all, {});
    }

    std::optional<json> screenshotLine(const fs::path& trace) {
        for (const json& line : readTrace(trace)) {
            if (line["kind"] == "screenshot") {
                return line;
            }
        }
        return std::nullopt;
    }

    // What a run with `--screenshot shot.png --trace trace.jsonl` left: the picture and its
    // trace line, or why the picture cannot be read.
    struct Shot {
        std::string error;
        std::optional<engine::RgbaImage> image;
        std::optional<json> line;
    };
    Shot readShot() {
        Shot s;
        s.image = engine::readPng(dir.path() / "shot.png", s.error);
        s.line = screenshotLine(dir.path() / "trace.jsonl");
        return s;
    }
};

// A straight road ahead of a fixed camera, a car beside it on each side (one lit, one flat), a
// health bar, and a fire button clicked by the input script.
void writeRoadScene(const TempDir& dir) {
    dir.write("assets/build.json", R"({ "scenes": ["Road"] })");
    dir.write("assets/materials/Asphalt.json",
              R"({ "colour": [0.3, 0.3, 0.32], "shader": "unlit" })");
    dir.write("assets/materials/Lead.json", R"({ "colour": [0.9, 0.1, 0.1], "shader": "unlit" })");
    dir.write("assets/materials/Vip.json", R"({ "colour": [0.1, 0.3, 0.9] })");
    dir.write("assets/scenes/Road.json", R"({ "objects": [
  { "id": "camera", "tag": "MainCamera", "transform": { "position": [0, 5, -10], "rotation": [15, 0, 0] },
    "components": [ { "kind": "Camera", "clearColour": [0.5, 0.7, 0.9] } ] },
  { "id": "sun", "transform": { "rotation": [60, 0, 0] }, "components": [ { "kind": "Light" } ] },
  { "id": "path", "components": [ { "kind": "PathContainer", "points": [[0, 0, 0], [0, 0, 60]] } ] },
  { "id": "road", "name": "Road", "components": [ { "kind": "MeshRenderer", "material": "@material/Asphalt" },
      { "kind": "RoadRibbon", "path": "#path:PathContainer", "width": 6 } ] },
  { "id": "lead", "name": "Lead car", "tag": "FirstCar", "transform": { "position": [-6, 1, 8], "scale": [2, 1.5, 3] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/box", "material": "@material/Lead" } ] },
  { "id": "vip", "name": "VIP car", "tag": "VIP", "transform": { "position": [6, 1, 8], "scale": [2, 1.5, 3] },
    "components": [ { "kind": "MeshRenderer", "mesh": "@mesh/box", "material": "@material/Vip" } ] },
  { "id": "vipBar", "transform": { "position": [6, 3.2, 8], "scale": [0.02, 0.02, 0.02] },
    "components": [ { "kind": "Canvas", "mode": "World" } ], "children": [
    { "id": "vipHealth", "name": "VIP health", "components": [ { "kind": "UiRect", "size": [200, 30] },
        { "kind": "UiImage", "colour": [1, 0.9, 0.1], "fillMethod": "Horizontal", "fillAmount": 0.5 } ] } ] },
  { "id": "hud", "components": [ { "kind": "Canvas" } ], "children": [
    { "id": "health", "name": "Health bar", "components": [
        { "kind": "UiRect", "minAnchor": [0, 1], "maxAnchor": [0, 1], "pivot": [0, 1], "position": [10, -10], "size": [200, 20] },
        { "kind": "UiImage", "colour": [0.1, 0.9, 0.2], "fillMethod": "Horizontal", "fillAmount": 1 } ] },
    { "id": "fireButton", "name": "Fire", "components": [
        { "kind": "UiRect", "minAnchor": [1, 0], "maxAnchor": [1, 0], "pivot": [1, 0], "position": [-20, 20], "size": [100, 100] },
        { "kind": "UiImage", "colour": [0.95, 0.5, 0.1] },
        { "kind": "Button", "onClick": [ { "target": "#health", "call": "setActive", "args": [true] } ] } ] }
  ] }
] })");
    dir.write("input.json", R"({ "actions": [ { "at": 0.5, "click": "#fireButton" } ] })");
}

TEST_F(PlayWindow, TheFrameShowsTheSceneAndAClickThroughSdlReachesTheButton) {
    writeRoadScene(dir);
    const Result r =
        play({"--assets", (dir.path() / "assets").string(), "--seconds", "1.5", "--screenshot",
              "shot.png", "--at", "1", "--trace", "trace.jsonl", "--input", "input.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Shot saved = readShot();
    const auto& image = saved.image;
    const auto& shot = saved.line;
    ASSERT_TRUE(image) << saved.error;
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 360);
    ASSERT_TRUE(shot) << "no screenshot line in the trace";

    const auto tagged = [](const char* tag) {
        return [tag](const json& e) { return e["tag"] == tag; };
    };
    expectRegionColour(
        *image,
        findRegion(
            *shot, "objects", [](const json& e) { return nameHas(e, "road"); }, "road"),
        "road", true);
    expectRegionColour(*image, findRegion(*shot, "objects", tagged("FirstCar"), "lead car"),
                       "lead car", true);
    expectRegionColour(*image, findRegion(*shot, "objects", tagged("VIP"), "VIP car"), "VIP car",
                       false);
    expectRegionColour(
        *image,
        findRegion(
            *shot, "ui", [](const json& e) { return nameHas(e, "health"); }, "health bar"),
        "health bar", true);
    // The VIP's bar stands in the world over its car, half full from the left.
    const auto vipBar = findRegion(
        *shot, "ui", [](const json& e) { return e["id"] == "vipHealth"; }, "VIP health bar");
    expectRegionColour(*image, vipBar, "VIP health bar", true);
    ASSERT_TRUE(vipBar);
    const json& bar = vipBar->entry["box"];
    const auto vipCar = findRegion(*shot, "objects", tagged("VIP"), "VIP car");
    ASSERT_TRUE(vipCar);
    const json& car = vipCar->entry["box"];
    EXPECT_LT(bar[1].get<float>() + bar[3].get<float>(), car[1].get<float>() + 1.0f)
        << "above the car";
    EXPECT_LT(bar[0].get<float>(), car[0].get<float>() + car[2].get<float>() * 0.5f)
        << "over the car, filled from the left";
    expectRegionColour(
        *image,
        findRegion(
            *shot, "ui", [](const json& e) { return nameHas(e, "fire"); }, "fire button"),
        "fire button", true);
    // The clear colour shows above the horizon.
    const size_t top = (20 * 640 + 320) * 4;
    EXPECT_TRUE(looksLike(
        glm::vec3(image->pixels[top], image->pixels[top + 1], image->pixels[top + 2]) / 255.0f,
        {0.5f, 0.7f, 0.9f}, true));

    std::vector<std::string> calls;
    for (const json& line : readTrace(dir.path() / "trace.jsonl")) {
        if (line["kind"] == "call") {
            calls.push_back(line["target"].get<std::string>() + " " +
                            line["operation"].get<std::string>());
        }
    }
    EXPECT_THAT(calls,
                testing::ElementsAre("#fireButton:Button press", "#fireButton:Button release",
                                     "#fireButton:Button click", "#health setActive"));
}

// A finger holds fire (the script's pointer 0, the mouse) while another taps thermal (pointer 1, a
// finger through SDL's touch events).
// The screenshot's line lists each label drawn with the box its lines take: a centred label
// inside its button, a top-left one at its rectangle's corner; hidden and empty ones are left out.
TEST_F(PlayWindow, TheScreenshotLineSaysWhatEachLabelReadsAndWhere) {
    dir.write("assets/build.json", R"({ "scenes": ["Labels"] })");
    dir.write("assets/scenes/Labels.json", R"({ "objects": [
  { "id": "camera", "tag": "MainCamera", "components": [ { "kind": "Camera", "clearColour": [0, 0, 0] } ] },
  { "id": "ui", "components": [ { "kind": "Canvas", "referenceSize": [640, 360] } ], "children": [
    { "id": "play", "name": "Play", "components": [
        { "kind": "UiRect", "size": [300, 100] }, { "kind": "UiImage", "colour": [0.1, 0.3, 0.1] },
        { "kind": "Button" } ], "children": [
      { "id": "playLabel", "components": [
          { "kind": "UiRect", "minAnchor": [0, 0], "maxAnchor": [1, 1], "size": [0, 0] },
          { "kind": "Text", "text": "Play", "fontSize": 40, "colour": [1, 1, 1], "alignment": "Centre" } ] } ] },
    { "id": "corner", "components": [
        { "kind": "UiRect", "minAnchor": [0, 1], "maxAnchor": [0, 1], "pivot": [0, 1], "position": [10, -10],
          "size": [400, 60] },
        { "kind": "Text", "text": "Coins 500", "fontSize": 24, "colour": [1, 0.8, 0.2] } ] },
    { "id": "hidden", "active": false, "components": [ { "kind": "UiRect" }, { "kind": "Text", "text": "Locked" } ] },
    { "id": "empty", "components": [ { "kind": "UiRect" }, { "kind": "Text", "text": "" } ] } ] }
] })");
    const Result r = play({"--assets", (dir.path() / "assets").string(), "--seconds", "0.5",
                           "--screenshot", "shot.png", "--at", "0.2", "--trace", "trace.jsonl"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Shot saved = readShot();
    ASSERT_TRUE(saved.image) << saved.error;
    ASSERT_TRUE(saved.line) << "no screenshot line in the trace";
    std::map<std::string, json> texts;
    for (const json& t : (*saved.line)["texts"]) {
        texts[t["text"].get<std::string>()] = t;
    }
    ASSERT_EQ(texts.size(), 2U) << (*saved.line)["texts"];
    ASSERT_TRUE(texts.count("Play") && texts.count("Coins 500")) << (*saved.line)["texts"];
    EXPECT_EQ(texts["Play"]["id"], "playLabel");

    // The button is 300 x 100 in the middle of the 640 x 360 image: the word sits inside it,
    // narrower than it, and centred.
    const json& play = texts["Play"]["box"];
    const float x = play[0], y = play[1], w = play[2], h = play[3];
    EXPECT_GT(x, 170.0f);
    EXPECT_LT(x + w, 470.0f);
    EXPECT_LT(w, 200.0f);
    EXPECT_NEAR(x + w * 0.5f, 320.0f, 2.0f);
    EXPECT_NEAR(y + h * 0.5f, 180.0f, 2.0f);
    // Some pixel of the box is the label's white, over the button's green.
    bool white = false;
    for (int py = static_cast<int>(y); py < static_cast<int>(y + h) && !white; ++py) {
        for (int px = static_cast<int>(x); px < static_cast<int>(x + w) && !white; ++px) {
            white = looksLike(colourAt(*saved.image, {px, py}), {1, 1, 1}, true, 0.1f);
        }
    }
    EXPECT_TRUE(white) << "no white pixel in " << play;

    const json& corner = texts["Coins 500"]["box"];
    EXPECT_NEAR(corner[0].get<float>(), 10.0f, 1.0f);
    EXPECT_NEAR(corner[1].get<float>(), 10.0f, 1.0f);
    EXPECT_LT(corner[2].get<float>(), 400.0f);
}

TEST_F(PlayWindow, AFingerTapsThermalWhileTheMouseHoldsFire) {
    dir.write("assets/build.json", R"({ "scenes": ["Hud"] })");
    dir.write("assets/scenes/Hud.json", R"({ "objects": [
  { "id": "camera", "components": [ { "kind": "Camera" } ] },
  { "id": "hud", "components": [ { "kind": "Canvas" } ], "children": [
    { "id": "fire", "components": [
        { "kind": "UiRect", "minAnchor": [0.8, 0.5], "maxAnchor": [0.8, 0.5], "size": [80, 80] },
        { "kind": "UiImage" }, { "kind": "Button" } ] },
    { "id": "thermal", "components": [
        { "kind": "UiRect", "minAnchor": [0.2, 0.5], "maxAnchor": [0.2, 0.5], "size": [80, 80] },
        { "kind": "UiImage" }, { "kind": "Button" } ] } ] }
] })");
    dir.write("input.json", R"({ "actions": [
  { "at": 0.2, "press": "#fire" },
  { "at": 0.4, "click": "#thermal", "pointer": 1 },
  { "at": 0.6, "release": "#fire" } ] })");
    const Result r = play({"--assets", (dir.path() / "assets").string(), "--seconds", "0.9",
                           "--trace", "trace.jsonl", "--input", "input.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> calls;
    for (const json& line : readTrace(dir.path() / "trace.jsonl")) {
        if (line["kind"] == "call") {
            calls.push_back(line["target"].get<std::string>() + " " +
                            line["operation"].get<std::string>());
        }
    }
    EXPECT_THAT(calls, testing::ElementsAre("#fire:Button press", "#thermal:Button press",
                                            "#thermal:Button release", "#thermal:Button click",
                                            "#fire:Button release", "#fire:Button click"));
}

TEST_F(PlayWindow, AThermalImageEffectRecoloursTheFrame) {
    writeRoadScene(dir);
    dir.write(
        "assets/materials/Thermal.json",
        R"({ "shader": "thermal", "passes": 2, "floats": { "_HotLight": 0.3, "_BlurAmount": 0 } })");
    std::string scene = readFile(dir.path() / "assets/scenes/Road.json");
    const std::string camera = R"({ "kind": "Camera", "clearColour": [0.5, 0.7, 0.9] })";
    scene.replace(scene.find(camera), camera.size(),
                  camera + R"(, { "kind": "ImageEffect", "material": "@material/Thermal" })");
    dir.write("assets/scenes/Road.json", scene);
    const Result r = play({"--assets", (dir.path() / "assets").string(), "--seconds", "0.5",
                           "--screenshot", "shot.png", "--at", "0.2"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string error;
    const auto image = engine::readPng(dir.path() / "shot.png", error);
    ASSERT_TRUE(image) << error;
    // The pale blue sky is hot in the palette: red well above blue.
    const size_t top = (20 * 640 + 320) * 4;
    EXPECT_GT(image->pixels[top], image->pixels[top + 2] + 60);
}

TEST_F(PlayWindow, ASourcePlaysItsClipsSoundFileAtItsVolumeThroughTheSoundDevice) {
    dir.write("assets/build.json", R"({ "scenes": ["Bang"] })");
    dir.write("assets/clips.json",
              R"({ "clips": { "Explosion": { "file": "sounds/Explosion.ogg" } } })");
    fs::create_directories(dir.path() / "assets" / "sounds");
    fs::copy_file(fs::path(CONVOY_ASSETS) / "sounds" / "Explosion.ogg",
                  dir.path() / "assets" / "sounds" / "Explosion.ogg");
    dir.write("assets/scenes/Bang.json", R"({ "objects": [
  { "id": "camera", "components": [ { "kind": "Camera" } ] },
  { "id": "bomb", "components": [
      { "kind": "AudioSource", "clip": "@clip/Explosion", "volume": 0.5, "playOnCreate": true } ] }
] })");
    // SDL's "disk" driver writes what it would play to a file: 32-bit floats, mono.
    const fs::path raw = dir.path() / "audio.raw";
    std::vector<std::string> args{"play",
                                  "--windowed",
                                  "320x180",
                                  "--data-dir",
                                  (dir.path() / "data").string(),
                                  "--assets",
                                  (dir.path() / "assets").string(),
                                  "--seconds",
                                  "1"};
    testing_support::DisplayLock turn;
    const Result r =
        runConvoy(dir.path(), args, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string bytes = readFile(raw);
    ASSERT_GT(bytes.size(), 44100U) << "at least a quarter of a second of sound";
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    float peak = 0.0f;
    for (const float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    // The explosion's file peaks near 0.8 of full scale; the source plays it at half.
    EXPECT_NEAR(peak, 0.4f, 0.04f);
}

// The part of the object at `path` (or below it) that shows most, such as a car's body.
std::optional<Region> largestUnder(const json& shot, const std::string& path,
                                   const std::string& what) {
    std::optional<Region> best;
    for (const json& e : shot["objects"]) {
        const std::string p = e["path"];
        if ((p == path || p.starts_with(path + "/")) && e.contains("pixels") &&
            (!best || e["pixels"] > best->entry["pixels"])) {
            best = Region{what, e};
        }
    }
    return best;
}

// The game's own level 1, played by the autoplayer through its dialogs: the loading screen shows
// for 7 s and the objective's OK is pressed at once, so at 9 s the convoy is on the road with the
// gun camera behind it and the HUD up; then the fire button is clicked.
TEST_F(PlayWindow, TheGameplaySceneShowsItsConvoyAndHudAndTheFireButtonTakesAClick) {
    {
        engine::Log log;
        auto store = engine::SettingsStore::open(dir.path() / "data" / "settings.db", log);
        store->setInt("SelectedLevel", 1);
        store->checkpoint();
    }
    dir.write("input.json", R"({ "actions": [ { "afterScene": "1.Gameplay", "at": 9.3,
        "whenActive": "#fireButton", "click": "#fireButton" } ] })");
    const Result r =
        play({"--scene", "1.Gameplay", "--autoplay=dialogs", "--seconds", "9.6", "--screenshot",
              "shot.png", "--at", "9", "--trace", "trace.jsonl", "--input", "input.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Shot saved = readShot();
    const auto& image = saved.image;
    const auto& shot = saved.line;
    ASSERT_TRUE(image) << saved.error;
    ASSERT_TRUE(shot);
    const auto withId = [](const char* id) {
        return [id](const json& e) { return e["id"] == id; };
    };
    expectRegionColour(*image, findRegion(*shot, "objects", withId("level1Road"), "road"), "road",
                       false);
    expectRegionColour(*image, largestUnder(*shot, "Convoy/FirstCar", "lead car"), "lead car",
                       false);
    expectRegionColour(*image, largestUnder(*shot, "Convoy/VIP", "VIP car"), "VIP car", false);

    // The VIP's bar stands over its car, a few world units wide, not over the whole screen.
    const auto bar = findRegion(*shot, "ui", withId("vipHealthBar"), "VIP health bar");
    expectRegionColour(*image, bar, "VIP health bar", true);
    const auto vip = largestUnder(*shot, "Convoy/VIP", "VIP car");
    ASSERT_TRUE(bar && vip);
    const json& b = bar->entry["box"];
    const json& car = vip->entry["box"];
    EXPECT_LT(b[2].get<float>(), image->width * 0.5f) << b;
    EXPECT_GT(b[2].get<float>(), b[3].get<float>() * 4.0f) << "a bar: " << b;
    EXPECT_LT(b[1].get<float>() + b[3].get<float>(), car[1].get<float>()) << "above the car";

    const auto fire = findRegion(*shot, "ui", withId("fireButton"), "fire button");
    expectRegionColour(*image, fire, "fire button", true);
    // Its face shows its icon's picture (assets/sprites/IconFire.png): white in the middle, and
    // the red through the picture's clear part, left of the cartridge (a plain white square where
    // the picture was missing).
    ASSERT_TRUE(fire);
    const json& face = fire->entry["box"];
    const auto at = [&](float across) {
        return glm::ivec2(static_cast<int>(face[0].get<float>() + face[2].get<float>() * across),
                          static_cast<int>(face[1].get<float>() + face[3].get<float>() * 0.5f));
    };
    for (const auto& [across, expected] : {std::pair{0.5f, glm::vec3(1, 1, 1)},
                                           std::pair{0.28f, glm::vec3(0.816f, 0.188f, 0.125f)}}) {
        const glm::vec3 seen = colourAt(*image, at(across));
        EXPECT_TRUE(looksLike(seen, expected, true, 0.15f))
            << "the fire button's face at " << across << " of its width: seen " << seen.x << ","
            << seen.y << "," << seen.z;
    }

    std::vector<std::string> calls;
    for (const json& line : readTrace(dir.path() / "trace.jsonl")) {
        if (line["kind"] == "call" && line["t"].get<double>() > 9.0) {
            calls.push_back(line["target"].get<std::string>() + " " +
                            line["operation"].get<std::string>());
        }
    }
    EXPECT_THAT(calls,
                testing::IsSupersetOf({"#fireButton:Button press", "#camera/gun:Player FireDown",
                                       "#camera/gun:Player FireUp"}));
}

// A button styled with rounded corners and a frame, on a black screen: its corner shows the screen,
// its edge the frame's colour and its middle the face's; a bold title is wider than a plain one.
TEST_F(PlayWindow, AStyledButtonIsRoundedAndFramedAndABoldTextIsWider) {
    dir.write("assets/build.json", R"({ "scenes": ["Styles"] })");
    dir.write("assets/scenes/Styles.json", R"({ "objects": [
  { "id": "camera", "components": [ { "kind": "Camera", "clearColour": [0, 0, 0] } ] },
  { "id": "ui", "components": [ { "kind": "Canvas" } ], "children": [
    { "id": "button", "components": [ { "kind": "UiRect", "size": [300, 120] },
        { "kind": "UiImage", "colour": [0.9, 0.1, 0.1], "cornerRadius": 40, "border": 8,
          "borderColour": [0.1, 0.1, 0.9] },
        { "kind": "Button" } ] },
    { "id": "plain", "components": [
        { "kind": "UiRect", "minAnchor": [0, 1], "maxAnchor": [1, 1], "pivot": [0.5, 1], "size": [0, 60] },
        { "kind": "Text", "text": "CONVOY", "fontSize": 40, "colour": [1, 1, 1], "alignment": "Centre" } ] },
    { "id": "bold", "components": [
        { "kind": "UiRect", "minAnchor": [0, 0], "maxAnchor": [1, 0], "pivot": [0.5, 0], "size": [0, 60] },
        { "kind": "Text", "text": "CONVOY", "fontSize": 40, "bold": true, "colour": [1, 1, 1],
          "alignment": "Centre" } ] }
  ] }
] })");
    const Result r = play({"--assets", (dir.path() / "assets").string(), "--seconds", "1",
                           "--screenshot", "shot.png", "--at", "0.5", "--trace", "trace.jsonl"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Shot saved = readShot();
    ASSERT_TRUE(saved.image) << saved.error;
    ASSERT_TRUE(saved.line);
    const auto withId = [](const char* id) {
        return [id](const json& e) { return e["id"] == id; };
    };
    const auto button = findRegion(*saved.line, "ui", withId("button"), "button");
    ASSERT_TRUE(button);
    const json& box = button->entry["box"];
    const int x = static_cast<int>(box[0].get<float>());
    const int y = static_cast<int>(box[1].get<float>());
    const int height = static_cast<int>(box[3].get<float>());
    const std::pair<glm::ivec2, glm::vec3> points[] = {
        {{x + 3, y + 3}, {0, 0, 0}},                    // rounded away: the screen
        {{x + 3, y + height / 2}, {0.1f, 0.1f, 0.9f}},  // the frame
        {{x + 40, y + height / 2}, {0.9f, 0.1f, 0.1f}}, // the face
    };
    for (const auto& [at, expected] : points) {
        const glm::vec3 seen = colourAt(*saved.image, at);
        EXPECT_TRUE(looksLike(seen, expected, true))
            << at.x << "," << at.y << ": seen " << seen.x << "," << seen.y << "," << seen.z;
    }

    const auto plain = findRegion(*saved.line, "texts", withId("plain"), "plain text");
    const auto bold = findRegion(*saved.line, "texts", withId("bold"), "bold text");
    ASSERT_TRUE(plain && bold);
    EXPECT_GT(bold->entry["box"][2].get<float>(), plain->entry["box"][2].get<float>() * 1.05f);
}

// The game from its first scene in a fresh data directory: the consent is accepted, the splash's
// backdrop cars and road show in their materials' colours, and the main menu's buttons lead to a
// level.
TEST_F(PlayWindow, TheSplashShowsItsSceneInColourAndTheConsentAndMenuTakeClicks) {
    // Each click waits for its button's screen, so a slow frame rate (a software renderer on a
    // busy machine) delays the clicks rather than losing them; the lowest quality level (the
    // device's memory below 1500 MB: no shadows) keeps the 3D backdrop's frames cheap there.
    dir.write("input.json", R"({ "actions": [
        { "at": 0.5, "whenActive": "#accept", "click": "#accept" },
        { "afterScene": "MainMenu", "at": 0.2, "whenActive": "#play", "click": "#play" },
        { "at": 0.3, "whenActive": "#modeOption0", "click": "#modeOption0" },
        { "at": 0.4, "whenActive": "#dayNightOption0", "click": "#dayNightOption0" },
        { "at": 0.5, "whenActive": "#weatherOption0", "click": "#weatherOption0" },
        { "at": 0.6, "whenActive": "#difficultyOption0", "click": "#difficultyOption0" },
        { "at": 0.7, "whenActive": "#mapOption0", "click": "#mapOption0" },
        { "at": 0.8, "whenActive": "#level0Button", "click": "#level0Button" } ] })");
    const Result r = play({"--seconds", "9", "--memory-mb", "1000", "--screenshot", "shot.png",
                           "--at", "4", "--trace", "trace.jsonl", "--input", "input.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Shot saved = readShot();
    const auto& image = saved.image;
    const auto& shot = saved.line;
    ASSERT_TRUE(image) << saved.error;
    ASSERT_TRUE(shot);
    for (const char* id : {"backdrop/leadCarBody", "backdrop/vipCarBody", "backdrop/road"}) {
        const auto region = findRegion(
            *shot, "objects", [id](const json& e) { return e["id"] == id; }, id);
        ASSERT_TRUE(region) << id;
        const json& c = region->entry["colour"];
        EXPECT_LT(c[0].get<float>() + c[1].get<float>() + c[2].get<float>(), 2.0f)
            << id << " has a material of its own, not plain white";
        expectRegionColour(*image, region, id, false);
    }
    bool played = false;
    for (const json& line : readTrace(dir.path() / "trace.jsonl")) {
        played = played ||
                 (line["kind"] == "call" && line["target"] == "#levelSelector:LevelSelection" &&
                  line["operation"] == "selectLevel");
    }
    EXPECT_TRUE(played) << "the menu's level 1 button was not clicked";
}

// [SECTION] No display

TEST(PlainConvoy, WithoutADisplayRunsTheHeadlessDemoAndSucceeds) {
    for (const bool gameplay : {true, false}) {
        SCOPED_TRACE(gameplay ? "the shipped game" : "a build without the gameplay scene");
        TempDir dir;
        fs::path assets = CONVOY_ASSETS;
        if (!gameplay) {
            dir.write("assets/build.json", R"({ "scenes": ["Splash"] })");
            dir.write("assets/scenes/Splash.json", R"({ "objects": [ { "id": "logo" } ] })");
            assets = dir.path() / "assets";
        }
        const Result r = runConvoy(dir.path(), {},
                                   {"DISPLAY", "WAYLAND_DISPLAY",
                                    "XDG_DATA_HOME=" + (dir.path() / "xdg").string(),
                                    "CONVOY_ASSETS=" + assets.string()});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_THAT(r.out, HasSubstr("no display; running the headless demo"));
        EXPECT_EQ(r.out.find("the demo runs its first scene") != std::string::npos, !gameplay);
        EXPECT_FALSE(fs::exists(dir.path() / "xdg" / "convoy" / "settings.db"))
            << "the player's own settings are not touched";
    }
}

} // namespace
