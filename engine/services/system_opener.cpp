/*
 * Starts a helper program for an address and returns without waiting for it. Each started process
 * id is kept in running_ until reap() finds that the process has ended; open() reaps first, so
 * finished children do not pile up between calls.
 */
#include "engine/services/system_opener.h"

#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {

std::optional<pid_t> spawnProgram(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "no program to start";
        return std::nullopt;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        // The pointers borrow from argv's strings, which outlive the spawn call; the cast only
        // satisfies the char* signature.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument array must end with a null pointer.
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns its error code, so strerror takes rc and not errno.
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return std::nullopt;
    }
    return pid;
}

bool SystemOpener::open(const std::string& address) {
    reap();
    std::string error;
    const auto pid = spawnProgram({program_, address}, error);
    if (!pid) {
        log_.warning("open address '" + address + "': " + error);
        return false;
    }
    running_.push_back(*pid);
    return true;
}

void SystemOpener::reap() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // WNOHANG makes waitpid return 0 for a child still running, which keeps its id. ECHILD
        // means there is no such child left to wait for, so the id is dropped too.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

} // namespace engine
