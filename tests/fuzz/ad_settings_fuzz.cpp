// The ads settings file (assets/ads.json).
#include "engine/sdk/ad_settings.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>

// Any bytes may be refused, but a refusal must say why: no settings together with an empty error
// aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = fuzzing::scratchFile("ads.json", data, size);
    std::string error;
    const auto settings = engine::readAdSettings(file, error);
    if (!settings && error.empty()) {
        std::abort();
    }
    return 0;
}
