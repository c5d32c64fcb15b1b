#pragma once
// A headless runtime with the render model, and helpers to put cameras and renderers in it.

#include "engine/render/camera.h"
#include "engine/render/headless_render.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_model.h"
#include "tests/support/runtime_fixture.h"

#include <string>

namespace render_test {

class RenderFixture {
public:
    explicit RenderFixture(std::filesystem::path assetsDir = {},
                           engine::HeadlessOptions options = {})
        : f(std::move(assetsDir), options) {}

    testing_support::RuntimeFixture f;

    engine::Runtime& rt() { return f.rt(); }
    engine::RenderModel& render() { return rt().model<engine::RenderModel>(); }
    engine::HeadlessRender& headless() {
        return dynamic_cast<engine::HeadlessRender&>(render().backend());
    }

    // A camera at the origin looking along +Z.
    engine::Camera& camera(const std::string& name = "Camera") {
        return rt().createObject(name).add<engine::Camera>();
    }
    // A unit box `distance` in front of the origin, on the first camera's axis.
    engine::MeshRenderer& box(const std::string& name, float distance = 10.0f) {
        engine::SceneObject& o = rt().createObject(name);
        o.transform().setPosition({0.0f, 0.0f, distance});
        auto& r = o.add<engine::MeshRenderer>();
        r.setMesh(engine::AssetRef<engine::Mesh>(rt().assets().find<engine::Mesh>("box")));
        return r;
    }
    // The names of the renderers the frame's draw `index` drew, in order.
    std::vector<std::string> drawn(size_t index = 0) {
        std::vector<std::string> names;
        for (const auto& r : headless().draws()[index].renderers) {
            names.push_back(r->object().name());
        }
        return names;
    }
};

} // namespace render_test
