#pragma once
// A headless runtime for tests: a kinds registry the test fills, fixed 1/60 s frames, the log
// captured and kept off standard error.

#include "engine/core/log.h"
#include "engine/data/scene_file_loader.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

class RuntimeFixture {
public:
    explicit RuntimeFixture(std::filesystem::path assetsDir = {},
                            engine::HeadlessOptions options = {})
        : assetsDir_(std::move(assetsDir)), options_(options) {
        engine::registerEngineKinds(kinds);
    }

    engine::KindRegistry kinds;

    // Made on first use, so a test describes its kinds first.
    engine::Runtime& rt() {
        if (!runtime_) {
            runtime_ = std::make_unique<engine::Runtime>(kinds, engine::RuntimeConfig{assetsDir_});
            runtime_->log().setEcho(false);
            capture_ = std::make_unique<engine::LogCapture>(runtime_->log());
            engine::installHeadlessModels(*runtime_, options_);
            platform_ = std::make_unique<engine::HeadlessPlatform>(*runtime_);
        }
        return *runtime_;
    }
    engine::LogCapture& logs() {
        rt();
        return *capture_;
    }
    void frame() {
        rt();
        platform_->runFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
        }
    }
    // Runs whole frames covering `seconds` of unscaled time.
    void advance(double seconds) {
        rt();
        platform_->advance(seconds);
    }
    void reset() {
        capture_.reset();
        platform_.reset();
        runtime_.reset();
    }

private:
    std::filesystem::path assetsDir_;
    engine::HeadlessOptions options_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::LogCapture> capture_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
};

// A fresh directory under the system's temp folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes `text` to a file below the directory, making folders as needed.
    std::filesystem::path write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

} // namespace testing_support
