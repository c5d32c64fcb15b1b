/*
 * Makes a uniquely named directory for a test, fills it and removes it.
 */
#include "tests/support/runtime_fixture.h"

#include <fstream>
#include <random>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("convoy-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // False means the directory already existed, so the loop draws another random number.
        if (std::filesystem::create_directories(path_)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    // With `ec`, a failed removal is not thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& text) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes with this statement, before the path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

} // namespace testing_support
