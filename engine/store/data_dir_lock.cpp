#include "engine/store/data_dir_lock.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Opens for writing when allowed; a lock file that is only readable still carries the lock.
int openLockFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0 || (errno != EACCES && errno != EROFS)) {
        return fd;
    }
    return ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
}

// Overwritten in place, so a reader sees the old number or the new one, never an empty file.
void writeOwnPid(int fd) {
    const std::string text = std::to_string(getpid()) + "\n";
    if (pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
        [[maybe_unused]] const int ignored = ftruncate(fd, static_cast<off_t>(text.size()));
    }
}

// 0 when the file holds no process id.
long readPid(int fd) {
    std::array<char, 32> text{};
    const ssize_t size = pread(fd, text.data(), text.size(), 0);
    long pid = 0;
    if (size > 0) {
        std::from_chars(text.data(), text.data() + size, pid);
    }
    return pid > 0 ? pid : 0;
}

// Called with the lock refused to `fd`. Only a game run holds it exclusively, and only that run
// writes the file; when a shared lock is still granted, the holders are settings commands.
std::string describeHolder(int fd, DataDirLock::Mode mode) {
    if (mode == DataDirLock::Mode::Exclusive && flock(fd, LOCK_SH | LOCK_NB) == 0) {
        return "a convoy settings command";
    }
    const long pid = readPid(fd);
    return pid > 0 ? "convoy process " + std::to_string(pid) : "another convoy process";
}

} // namespace

DataDirLock::DataDirLock(int fd, State state, std::string problem)
    : fd_(fd), state_(state), problem_(std::move(problem)) {}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(other.fd_), state_(other.state_), problem_(std::move(other.problem_)) {
    other.fd_ = -1;
}

DataDirLock::~DataDirLock() {
    // Closing the last descriptor of the file releases the lock.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

DataDirLock DataDirLock::take(const fs::path& dir, Mode mode) {
    const auto unavailable = [&](const std::string& reason) {
        return DataDirLock(-1, State::Unavailable,
                           "cannot lock the data directory " + quoted(dir) + " (" + reason + ")");
    };
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        return unavailable(error.message());
    }
    const fs::path file = dir / kFileName;
    const int fd = openLockFile(file);
    if (fd < 0) {
        return unavailable(quoted(file) + ": " + std::strerror(errno));
    }
    if (flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
        if (mode == Mode::Exclusive) {
            writeOwnPid(fd);
        }
        return DataDirLock(fd, State::Held, {});
    }
    if (errno != EWOULDBLOCK) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return unavailable(quoted(file) + ": " + reason);
    }
    const std::string holder = describeHolder(fd, mode);
    ::close(fd);
    return DataDirLock(-1, State::InUse,
                       "the data directory " + quoted(dir) + " is in use by " + holder +
                           "; one game process uses a data directory at a time");
}

} // namespace engine
