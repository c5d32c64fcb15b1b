#pragma once
// What the fuzz targets share: a scratch folder for the bytes a reader opens as a file, and one
// headless game runtime (the engine's and the game's kinds, the shipped assets, a store in
// memory) that scene and template inputs are built and run in.
#include "engine/core/log.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/store/settings_store.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace fuzzing {

// Writes `size` bytes to `name` in this process's scratch folder and returns its path.
std::filesystem::path scratchFile(std::string_view name, const uint8_t* data, size_t size);
// This process's scratch folder, made on first use and removed at exit.
const std::filesystem::path& scratchDir();

class GameRuntime {
public:
    // Made on first use, kept for the process: setting it up costs far more than one input.
    static GameRuntime& get();
    engine::Runtime& rt() { return *runtime_; }
    void frames(int n);

private:
    GameRuntime();
    engine::KindRegistry kinds_;
    engine::Log storeLog_;
    std::unique_ptr<engine::SettingsStore> store_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
};

} // namespace fuzzing
