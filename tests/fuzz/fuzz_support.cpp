/*
 * Hands the fuzz targets their input as a file on disk and a game to play it in. The scratch
 * folder and the runtime are function-local statics, built by the first call and shared by later
 * inputs in the process, so what one input leaves behind the next one meets. A folder or file that
 * cannot be made aborts the process.
 */
#include "tests/fuzz/fuzz_support.h"

#include "engine/setup.h"
#include "game/kinds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzing {

namespace {

struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "convoy-fuzz-XXXXXX").string();
        // mkdtemp swaps the X's for a unique suffix in place, so afterwards the pattern itself
        // holds the real path.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("convoy fuzz: cannot make a scratch folder");
            std::abort();
        }
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::filesystem::path& scratchDir() {
    static const ScratchDir dir;
    return dir.path;
}

std::filesystem::path scratchFile(std::string_view name, const uint8_t* data, size_t size) {
    const auto file = scratchDir() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also catches a write that fails late.
    out.close();
    if (!out) {
        std::fprintf(stderr, "convoy fuzz: cannot write %s\n", file.string().c_str());
        std::abort();
    }
    return file;
}

GameRuntime& GameRuntime::get() {
    static GameRuntime runtime;
    return runtime;
}

GameRuntime::GameRuntime() {
    engine::registerEngineKinds(kinds_);
    storeLog_.setEcho(false);
    store_ = engine::SettingsStore::inMemory(storeLog_);
    game::registerGameKinds(kinds_);
    runtime_ = std::make_unique<engine::Runtime>(
        kinds_, engine::RuntimeConfig{std::filesystem::path(CONVOY_SOURCE_DIR) / "assets"});
    runtime_->log().setEcho(false);
    engine::installHeadlessModels(*runtime_);
    platform_ = std::make_unique<engine::HeadlessPlatform>(*runtime_);
    runtime_->setStore(store_.get());
}

void GameRuntime::frames(int n) {
    for (int i = 0; i < n; ++i) {
        platform_->runFrame();
    }
}

} // namespace fuzzing
