// A settings store file of any bytes, opened as the game opens it: a store that opens reads, takes
// a write and opens again with the write kept, whatever the file held before.
#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto folder = fuzzing::scratchDir() / "store";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const auto file = folder / "settings.db";
    std::filesystem::rename(fuzzing::scratchFile("settings.db", data, size), file);
    engine::Log log;
    log.setEcho(false);
    {
        auto store = engine::SettingsStore::open(file, log);
        (void)store->list();
        (void)store->getInt("Coins");
        (void)store->getFloat("Volume");
        if (!store->setInt("Coins", 7)) {
            std::abort();
        }
    }
    const auto again = engine::SettingsStore::open(file, log);
    if (again->getInt("Coins") != 7) {
        std::abort();
    }
    return 0;
}
