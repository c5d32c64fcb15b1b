// Rendering figures of the desktop backend on a display (Xvfb with Mesa's software renderer
// here): draw calls, triangles and CPU time of the render submission a frame, and frames a second,
// on a heavy level (200 enemy cars, 20 helicopters) and a typical one (20 and 20), both with the
// scenery of a level along their road (buildings, trees and rocks, fences and poles), each with the
// thermal effect off and on, at 1280x720 and a graphics quality level (Medium, 1, unless told:
// shadows on), and the heavy level again with every car burning (a particle system a car, about
// 30 particles each). Not a test: it prints one line a case.
//
//   DISPLAY=:1 build/default/bench/desktop_render_bench [frames [quality level 0..3]]

#include "engine/path/path_container.h"
#include "engine/platform/desktop/desktop_platform.h"
#include "engine/render/camera.h"
#include "engine/render/image_effect.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_model.h"
#include "engine/render/road_ribbon.h"
#include "engine/render/scenery_spread.h"
#include "engine/render/sky.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/services/device_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace engine;

// Every call adds another material, so measure calls this once per colour and hands the same
// reference to all the objects that wear it.
AssetRef<Material> material(Runtime& rt, const char* name, Colour c,
                            const char* shader = "standard") {
    Material m(name);
    m.setColour(c);
    m.setShader(shader);
    return rt.model<RenderModel>().addMaterial(m);
}

AssetRef<Mesh> mesh(Runtime& rt, const char* name) {
    return AssetRef<Mesh>(rt.assets().find<Mesh>(name));
}

// Position and scale are local to the parent, so placing a car or helicopter once carries its
// parts along. The renderer is returned for callers that want to adjust it further.
MeshRenderer& part(Runtime& rt, SceneObject& parent, const char* meshName, AssetRef<Material> m,
                   glm::vec3 position, glm::vec3 scale) {
    SceneObject& o = rt.createObject("part", &parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(scale);
    auto& r = o.add<MeshRenderer>();
    r.setMesh(mesh(rt, meshName));
    r.setSharedMaterial(m);
    return r;
}

// A car: body, cabin, four wheels and a gunman, as the level's enemy cars are built.
SceneObject& car(Runtime& rt, glm::vec3 at, AssetRef<Material> paint, AssetRef<Material> dark) {
    SceneObject& c = rt.createObject("car");
    c.transform().setPosition(at);
    part(rt, c, "box", paint, {0, 0.6f, 0}, {2, 1, 4});
    part(rt, c, "box", dark, {0, 1.4f, -0.3f}, {1.8f, 0.7f, 2});
    // Pairing both x values with both z values gives four wheels. With body, cabin and gunman a
    // car has seven renderers, so 200 cars add 1400 to the scene.
    for (const float x : {-1.0f, 1.0f}) {
        for (const float z : {-1.3f, 1.3f}) {
            part(rt, c, "cylinder", dark, {x, 0.35f, z}, {0.3f, 0.7f, 0.7f});
        }
    }
    part(rt, c, "sphere", paint, {0, 2.1f, -0.3f}, {0.5f, 0.5f, 0.5f});
    return c;
}

// A burning wreck's flames: 20 a second, each living 1.5 s.
void flames(Runtime& rt, SceneObject& car) {
    SceneObject& o = rt.createObject("flames", &car);
    o.transform().setLocalPosition({0, 1.5f, 0});
    o.transform().setLocalEulerAngles({-90, 0, 0});
    auto& p = o.add<ParticleSystem>();
    // Rate times lifetime sets the steady load: 20 × 1.5 = 30 live particles a car, or 6000 for
    // 200 burning cars. The count climbs to that over the first 1.5 s of the system's time.
    p.emissionRate = 20.0f;
    p.startLifetime = 1.5f;
    p.startSpeed = 2.0f;
    p.startColour = {1.0f, 0.45f, 0.1f, 1.0f};
}

void helicopter(Runtime& rt, glm::vec3 at, AssetRef<Material> body, AssetRef<Material> dark) {
    SceneObject& h = rt.createObject("helicopter");
    h.transform().setPosition(at);
    // Three renderers a helicopter, so the 20 in each case add 60, few beside the 1400 of the
    // heavy level's cars.
    part(rt, h, "sphere", body, {0, 0, 0}, {2.5f, 2, 4});
    part(rt, h, "box", dark, {0, 0.3f, -4}, {0.5f, 0.5f, 4});
    part(rt, h, "box", dark, {0, 1.3f, 0}, {9, 0.1f, 0.4f});
}

// The shipped levels' scenery, as densely as they place it, along the bench's road.
void scenery(Runtime& rt, PathContainer& road) {
    const auto model = [&rt](const char* name) {
        return AssetRef<Model>(rt.assets().find<Model>(name));
    };
    // Puts each spread on an object of its own, tied to the bench's road, and returns the
    // component by reference so that the caller can fill in the fields that differ by mode.
    const auto spread = [&rt, &road](SceneryMode mode) -> ScenerySpread& {
        ScenerySpread& s = rt.createObject("scenery").add<ScenerySpread>();
        s.mode = mode;
        s.paths = {refTo(road)};
        return s;
    };
    ScenerySpread& scatter = spread(SceneryMode::Scatter);
    scatter.models = {{model("House"), 3},
                      {model("Shop"), 2},
                      {model("Flats"), 1},
                      {model("Barn"), 1},
                      {model("WaterTower"), 1},
                      {model("Silo"), 1},
                      {model("TreeBroadleaf"), 6, false},
                      {model("TreePine"), 5, false},
                      {model("RockRound"), 1.5f, false},
                      {model("RockFlat"), 1.5f, false}};
    scatter.count = 360;
    scatter.clearance = 12;
    scatter.near = 15;
    scatter.far = 60;
    scatter.scaleJitter = 0.2f;
    scatter.yawJitter = 10;
    // The two rows take opposite sides of the road, fences left and poles right, so they do not
    // run into each other.
    ScenerySpread& fences = spread(SceneryMode::Row);
    fences.models = {{model("Fence"), 1}};
    fences.sides = ScenerySides::Left;
    fences.offset = 9.5f;
    ScenerySpread& poles = spread(SceneryMode::Row);
    poles.models = {{model("Pole"), 1}};
    poles.sides = ScenerySides::Right;
    poles.spacing = 32;
}

// Results of one case. All but fps are averages per frame; fps comes from wall time over the whole
// measured run. The zeros remain when a case could not be started.
struct Figures {
    double fps = 0.0;
    double drawCalls = 0.0;
    double triangles = 0.0;
    double submitMs = 0.0;
    double driverMs = 0.0;
};

// Runs one case from nothing: opens a platform, builds the scene in a new runtime, warms up, then
// averages the per-frame figures. Nothing built for one case carries over to the next. When the
// platform cannot be opened or installed it returns zeroed figures, and main looks at `error` to
// tell that from a result.
Figures measure(int cars, int helicopters, bool thermal, bool burning, int frames, int quality,
                std::string& error) {
    DesktopOptions options;
    options.shaderDir = std::filesystem::path(CONVOY_SOURCE_DIR) / "assets" / "shaders";
    auto platform = DesktopPlatform::open(options, error);
    if (!platform) {
        return {};
    }
    KindRegistry kinds;
    registerEngineKinds(kinds);
    Figures f;
    {
        // The runtime lives in an inner block, so it is destroyed while the platform it was
        // installed with and the kinds it was built from still exist. The figures are declared
        // outside the block to outlast it.
        Runtime rt(kinds, {std::filesystem::path(CONVOY_SOURCE_DIR) / "assets"});
        rt.log().setEcho(false);
        if (!platform->install(rt, error)) {
            return {};
        }
        rt.model<DeviceServices>().setQualityLevel(quality);
        rt.createObject("sky").add<Sky>();
        SceneObject& sun = rt.createObject("sun");
        sun.transform().setEulerAngles({50, 30, 0});
        sun.add<Light>();
        SceneObject& camera = rt.createObject("camera");
        camera.setTag("MainCamera");
        camera.transform().setPosition({0, 12, -25});
        camera.transform().setEulerAngles({15, 0, 0});
        camera.add<Camera>();
        // The effect component is added only in the thermal cases. The others have none on the
        // camera at all, rather than one switched off, so the gap between the two is the effect's
        // whole cost.
        if (thermal) {
            Material m("Thermal");
            m.setShader("thermal");
            m.setPasses(2);
            m.setFloat("_HotLight", 0.3f);
            m.setFloat("_BlurAmount", 0.5f);
            m.setVector("_Dimensions", {0.5f, 0.5f, 0, 0});
            camera.add<ImageEffect>().material = rt.model<RenderModel>().addMaterial(m);
        }
        SceneObject& ground = rt.createObject("ground");
        ground.transform().setLocalScale({3000, 1, 3000});
        auto& g = ground.add<MeshRenderer>();
        g.setMesh(mesh(rt, "plane"));
        g.castShadows = false;
        g.setSharedMaterial(material(rt, "Grass", {0.3f, 0.55f, 0.25f, 1}));
        SceneObject& path = rt.createObject("path");
        auto& container = path.add<PathContainer>();
        // Fifty points 44 apart run from z = 0 to 49 × 44 = 2156, while x swings up to 20 to
        // either side. The sine repeats about every 16 points, so the road bends several times
        // along its length.
        for (int i = 0; i < 50; ++i) {
            container.points.push_back({20.0f * std::sin(i * 0.4f), 0, i * 44.0f});
        }
        // Comes after the last point is added and before the cars below ask the container for its
        // spline.
        container.rebuild();
        SceneObject& road = rt.createObject("road");
        road.add<MeshRenderer>().setSharedMaterial(material(rt, "Road", {0.2f, 0.2f, 0.22f, 1}));
        road.add<RoadRibbon>().path = refTo(container);
        scenery(rt, container);
        const AssetRef<Material> paints[] = {material(rt, "Red", {0.8f, 0.1f, 0.1f, 1}),
                                             material(rt, "Grey", {0.5f, 0.5f, 0.5f, 1}),
                                             material(rt, "White", {0.9f, 0.9f, 0.9f, 1})};
        const AssetRef<Material> dark = material(rt, "Dark", {0.1f, 0.1f, 0.1f, 1});
        for (int i = 0; i < cars; ++i) {
            // Spreads any number of cars over the same 2200 units. With 200 cars the step is 11,
            // from 10 to 2199; with 20 it is 110, from 10 to 2100. So the typical level is
            // sparser, not shorter.
            const float z = 10.0f + static_cast<float>(i) * 2200.0f / static_cast<float>(cars);
            // Even cars sit 3 units to one side and odd ones 3 to the other, measured along world
            // x rather than across the road's direction. Paint goes round red, grey and white.
            SceneObject& c =
                car(rt, container.spline().pointAt(z) + glm::vec3(i % 2 == 0 ? -3.0f : 3.0f, 0, 0),
                    paints[i % 3], dark);
            if (burning) {
                flames(rt, c);
            }
        }
        for (int i = 0; i < helicopters; ++i) {
            // Columns repeat every five helicopters at x = -24, -12, 0, 12 and 24, while z grows
            // by 30 each time, so the twentieth hovers at z = 610.
            helicopter(rt, {static_cast<float>(i % 5) * 12.0f - 24.0f, 25, 40.0f + i * 30.0f},
                       paints[1], dark);
        }
        SceneObject& hud = rt.createObject("hud");
        hud.add<Canvas>();
        for (int i = 0; i < 6; ++i) {
            SceneObject& e = rt.createObject("element", &hud);
            auto& r = e.add<UiRect>();
            // Anchor and pivot are both the top left corner, so positions count from there and a
            // negative y goes down. Elements are 140 wide and start 150 apart, which leaves gaps
            // of 10.
            r.setAnchors({0, 1}, {0, 1});
            r.pivot = {0, 1};
            r.position = {20.0f + i * 150.0f, -20};
            r.size = {140, 30};
            e.add<UiImage>().colour = {0.1f, 0.1f, 0.1f, 0.6f};
            auto& t = e.add<Text>();
            t.text = "Score 1234";
            t.fontSize = 18;
        }
        // Warm up (shaders, meshes, glyphs), then measure.
        platform->run({-1.0, 30});
        double draws = 0.0;
        double triangles = 0.0;
        double submit = 0.0;
        double driver = 0.0;
        // Read only once the warm-up run has returned, so first-use costs stay out of the wall
        // time.
        const auto start = std::chrono::steady_clock::now();
        // The callback adds up the platform's figures for each frame as it ends, since they are
        // read afresh every time.
        platform->run({-1.0, frames}, [&](int64_t) {
            draws += platform->frameTimes().drawCalls;
            triangles += static_cast<double>(platform->frameTimes().triangles);
            submit += platform->frameTimes().submitMs;
            driver += platform->frameTimes().driverMs;
        });
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Sums become averages here. For example, 300 frames in 5 s give 60 fps, and 600 ms of
        // submission over them gives 2 ms a frame.
        f = {frames / wall, draws / frames, triangles / frames, submit / frames, driver / frames};
    }
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    // Medium by default: shadows, no multisampling, the full resolution.
    const int quality = argc > 2 ? std::atoi(argv[2]) : 1;
    // Cases are laid out to be compared: each thermal pair differs in that flag alone, and the
    // last differs from the first only in burning, so subtracting two lines gives the cost of one
    // feature.
    struct Case {
        const char* name;
        int cars;
        int helicopters;
        bool thermal;
        bool burning;
    } cases[] = {{"heavy, thermal off", 200, 20, false, false},
                 {"heavy, thermal on", 200, 20, true, false},
                 {"typical, thermal off", 20, 20, false, false},
                 {"typical, thermal on", 20, 20, true, false},
                 {"heavy, all burning", 200, 20, false, true}};
    for (const Case& c : cases) {
        std::string error;
        const Figures f =
            measure(c.cars, c.helicopters, c.thermal, c.burning, frames, quality, error);
        // The first case that fails ends the bench, leaving the remaining ones unrun. The exit
        // status is still 0, so only the printed message tells a caller that figures are absent.
        if (!error.empty()) {
            std::printf("desktop_render_bench: %s\n", error.c_str());
            return 0;
        }
        std::printf("%-22s fps=%.1f draw_calls=%.1f triangles=%.0f submit_ms=%.3f driver_ms=%.3f\n",
                    c.name, f.fps, f.drawCalls, f.triangles, f.submitMs, f.driverMs);
    }
    return 0;
}
