#pragma once
// Opens web addresses with the desktop's opener (xdg-open), started with an argument vector by
// posix_spawnp, never through a shell, so no character of an address is ever interpreted. The
// opener's processes are collected as they end.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

class Log;

// Starts `argv[0]`, found on the PATH, with `argv`; its id, or nothing with `error` set.
std::optional<pid_t> spawnProgram(const std::vector<std::string>& argv, std::string& error);

class SystemOpener {
public:
    explicit SystemOpener(Log& log, std::string program = "xdg-open")
        : log_(log), program_(std::move(program)) {}
    SystemOpener(const SystemOpener&) = delete;
    SystemOpener& operator=(const SystemOpener&) = delete;
    ~SystemOpener() { reap(); }

    // `address` must already be checked (webAddressProblem).
    bool open(const std::string& address);
    // Collects the openers that have ended.
    void reap();

private:
    Log& log_;
    std::string program_;
    std::vector<pid_t> running_;
};

} // namespace engine
