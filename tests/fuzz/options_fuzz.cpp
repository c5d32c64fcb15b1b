// The command line: the input is split at NUL bytes into arguments, so that the numbers of
// --seconds, --frames, --seed, --screen, --safe-area, --memory-mb and the ad rates meet any text.
#include "app/options.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    std::string error;
    const auto options = app::parseOptions(args, error);
    if (!options && error.empty()) {
        std::abort();
    }
    return 0;
}
