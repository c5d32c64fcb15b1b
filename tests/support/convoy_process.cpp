/*
 * Starts the binary with fork and execve, waits for it to end, and hands back its exit code and
 * output. The parent builds the argument and environment arrays first; the child then points its
 * standard streams at files and replaces itself with the binary. The parent reads those files only
 * after waitpid returns, so it finds what the process wrote.
 */
#include "tests/support/convoy_process.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The check for '=' makes the whole name match: a change to "PATH" leaves "PATHS=x" alone. For a
// bare "NAME", find gives npos and substr keeps the entire string.
bool changedBy(std::string_view entry, const std::vector<std::string>& env) {
    for (const std::string& change : env) {
        const std::string_view name = std::string_view(change).substr(0, change.find('='));
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
            return true;
        }
    }
    return false;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!changedBy(*e, env)) {
            entries.emplace_back(*e);
        }
    }
    // Inherited entries for these names were dropped above, so a new value does not sit beside the
    // old one, and a bare name just stays out.
    for (const std::string& change : env) {
        if (change.find('=') != std::string::npos) {
            entries.push_back(change);
        }
    }
    return entries;
}

// The null-terminated array execve takes, pointing into `strings`.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ConvoyResult runConvoy(const std::filesystem::path& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
    std::vector<std::string> argStore{CONVOY_BINARY};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore = environmentWith(env);
    // Everything the child needs is made before fork, so the child only calls what is safe there.
    const std::vector<char*> argv = pointersTo(argStore);
    const std::vector<char*> envp = pointersTo(envStore);
    const std::string outFile = (dir / ".stdout").string();
    const std::string errFile = (dir / ".stderr").string();
    const std::string cwd = dir.string();

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        // Opened before chdir, so a relative `dir` still resolves against the test's own working
        // directory.
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0 || dup2(in, 0) < 0 ||
            dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            // _exit skips the exit handlers and stream buffers copied from the test process, which
            // exit would run and flush a second time.
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ConvoyResult r;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "cannot run " << CONVOY_BINARY;
        return r;
    }
    // A process ended by signal 9 gives 137.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

} // namespace testing_support
