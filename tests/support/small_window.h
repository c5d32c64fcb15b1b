#pragma once
// A small window for the tests that draw a scene of their own through the desktop backend.

#include "engine/platform/desktop/desktop_platform.h"
#include "tests/support/runtime_fixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

// SDL and the GL driver keep some memory until the process ends; see window_focus_test.cpp.
struct KeptUntilExit {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler disabler;
#endif
};

// A 320 x 180 window with the shipped shaders and its store under `dir`; a window that does not
// open fails the test and is null.
inline std::unique_ptr<engine::DesktopPlatform> openSmallWindow(const TempDir& dir) {
    engine::DesktopOptions options;
    options.width = 320;
    options.height = 180;
    options.shaderDir = std::filesystem::path(CONVOY_ASSETS) / "shaders";
    options.device.dataDir = dir.path() / "data";
    options.unattended = "a test";
    std::string error;
    auto platform = engine::DesktopPlatform::open(options, error);
    EXPECT_TRUE(platform) << error;
    return platform;
}

} // namespace testing_support
