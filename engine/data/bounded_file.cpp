#include "engine/data/bounded_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {

constexpr size_t kMinChunk = 64 * 1024;

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a file";
}

std::string cannotRead(const std::string& name) {
    return name + ": cannot be read (" + std::error_code(errno, std::generic_category()).message() +
           ")";
}

std::string tooLarge(const std::string& name, std::uintmax_t limit) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    const std::string size = limit % kMiB == 0 ? std::to_string(limit / kMiB) + " MiB"
                                               : std::to_string(limit) + " bytes";
    return name + ": larger than the limit of " + size + " for this kind of file";
}

// Checks the type of what `st` describes; false, with `error` set, when it is no regular file.
bool isBoundedRegularFile(const std::string& name, const struct stat& st, std::uintmax_t limit,
                          std::string& error) {
    if (!S_ISREG(st.st_mode)) {
        error = name + ": not a regular file (it is " + kindOf(st.st_mode) + ")";
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        error = tooLarge(name, limit);
        return false;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads to the end, which may come later than the size said (a file still being written, or one
// of /proc that gives its size as 0), never past `limit`.
std::optional<std::string> readAll(const std::string& name, int fd, size_t expected,
                                   std::uintmax_t limit, std::string& error) {
    const size_t cap = static_cast<size_t>(limit) + 1;
    // One byte more than expected, so the read that finds the end is the one after the data.
    std::string text(std::min(cap, expected + 1), '\0');
    size_t used = 0;
    for (;;) {
        if (used == text.size()) {
            if (text.size() >= cap) {
                error = tooLarge(name, limit);
                return std::nullopt;
            }
            text.resize(std::min(cap, std::max(text.size() * 2, kMinChunk)));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = cannotRead(name);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        used += static_cast<size_t>(n);
    }
    // The loop refuses a buffer filled to `cap`, so what was read is within the limit.
    text.resize(used);
    return text;
}

} // namespace

std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::uintmax_t limit,
                                           std::string& error) {
    const std::string name = file.string();
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        error = errno == ENOENT || errno == ENOTDIR ? name + ": no such file" : cannotRead(name);
        return std::nullopt;
    }
    if (!isBoundedRegularFile(name, st, limit, error)) {
        return std::nullopt;
    }
    // Without blocking, and looked at again once open, in case a pipe took the file's place
    // since the look above.
    const FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        error = cannotRead(name);
        return std::nullopt;
    }
    if (::fstat(fd.get(), &st) != 0) {
        error = cannotRead(name);
        return std::nullopt;
    }
    if (!isBoundedRegularFile(name, st, limit, error)) {
        return std::nullopt;
    }
    return readAll(name, fd.get(), static_cast<size_t>(st.st_size), limit, error);
}

} // namespace engine
