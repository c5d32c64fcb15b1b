#pragma once
// The built `convoy` binary run as a separate process, the way a player, a designer or a script
// runs it: standard input empty, standard output and error kept, the exit code as a shell gives it.

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ConvoyResult {
    // The exit status, or 128 plus the signal that ended the process.
    int code = -1;
    std::string out;
    std::string err;
};

// Runs `convoy` with `args` in `dir` and waits for it to end. `env` changes the environment the
// test runs in: "NAME=VALUE" sets a variable, "NAME" alone removes it. The output is kept in
// ".stdout" and ".stderr" of `dir` while the process runs.
ConvoyResult runConvoy(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

} // namespace testing_support
