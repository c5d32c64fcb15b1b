#pragma once
// Window tests take turns on the display: without a window manager (Xvfb), a window that opens
// takes the focus from one already open, and a game without focus runs no frames. The lock is a
// file lock, so it holds across the test processes that ctest runs side by side.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support {

class DisplayLock {
public:
    DisplayLock()
        : fd_(open("/tmp/convoy-tests-display.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) {
            flock(fd_, LOCK_EX);
        }
    }
    ~DisplayLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int fd_;
};

} // namespace testing_support
