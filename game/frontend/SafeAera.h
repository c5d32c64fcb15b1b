#pragma once
// Keeps its object's UI rectangle on the screen's safe area (clear of notches and cut-outs): every
// frame it anchors the rectangle's corners to the safe area's, as fractions of the screen, so a
// turned screen or a changed safe area takes effect on the next frame. It fits too when it is
// enabled, so a panel shown in the middle of a frame is drawn on the safe area in that frame. A
// screen of no size (a minimised window) leaves the last fit in place.

#include "engine/scene/component.h"
#include "engine/scene/field_types.h"
#include "engine/scene/handle.h"
#include "engine/ui/screen_rect.h"

#include <glm/glm.hpp>

namespace engine {
class UiRect;

// A rectangle in a scene file: [x, y, width, height].
template <> struct FieldTraits<ScreenRect> {
    static TypeDesc type() {
        TypeDesc list{ValueKind::List};
        list.element = std::make_shared<TypeDesc>(ValueKind::Number);
        return list;
    }
    static void read(ScreenRect& v, const Json& j, BindContext&) {
        v = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(),
             j.at(3).get<float>()};
    }
    static Json write(const ScreenRect& v) { return Json::array({v.x, v.y, v.width, v.height}); }
    static void remap(ScreenRect&, const RemapContext&) {}
};
} // namespace engine

namespace game {

class SafeAera : public engine::Component {
public:
    // The object's own rectangle, looked up again at every fit.
    engine::Ref<engine::UiRect> rectTransform;
    // In pixels from the screen's lower-left corner, as read at the last fit.
    engine::ScreenRect safeArea;
    // Fractions of the screen, as worked out at the last fit.
    glm::vec2 minAnchor{0.0f, 0.0f};
    glm::vec2 maxAnchor{0.0f, 0.0f};

    void onEnable() override;
    void onUpdate() override;

    void _SafeAera();

    static void describe(engine::KindRegistry& registry);

private:
    bool reportedNoRect_ = false;
};

} // namespace game
