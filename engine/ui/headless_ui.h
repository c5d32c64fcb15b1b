#pragma once
// The headless UI backend: a screen of a set size and safe area (1280 x 720 and the whole screen
// unless told otherwise), which tests may change between frames (a turned phone), and no drawing.

#include "engine/ui/ui_model.h"

namespace engine {

class HeadlessUi : public UiBackend {
public:
    HeadlessUi(glm::ivec2 size, ScreenRect safeArea) : size_(size), safeArea_(safeArea) {}

    glm::ivec2 screenSize() const override { return size_; }
    ScreenRect safeArea() const override { return safeArea_; }

    void setScreenSize(glm::ivec2 size) { size_ = size; }
    void setSafeArea(ScreenRect area) { safeArea_ = area; }

private:
    glm::ivec2 size_;
    ScreenRect safeArea_;
};

} // namespace engine
