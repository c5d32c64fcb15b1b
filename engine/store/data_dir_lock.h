#pragma once
// Keeps a data directory to one game process at a time, so that two runs never both add their
// coins to what they read at start and the last to quit overwrites the other. The lock is an
// flock on DIR/lock, which the system drops when the process ends, however it ends: a lock left
// by a killed run never refuses the next one. A game run holds it exclusively for its whole life
// and writes its process id into the file, so a refused process can name it; a `settings set`
// shares it for the moment of its write, so settings commands queue on each other's SQLite
// transactions instead of refusing each other. Reading the store takes no lock.

#include <filesystem>
#include <string>

namespace engine {

class DataDirLock {
public:
    enum class Mode { Exclusive, Shared };
    enum class State { Held, InUse, Unavailable };

    // The file in the data directory that carries the lock.
    static constexpr const char* kFileName = "lock";

    // Takes the lock on `dir` without waiting, making the directory when it is missing.
    static DataDirLock take(const std::filesystem::path& dir, Mode mode);

    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&&) = delete;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state() const { return state_; }
    // One line. InUse: the directory and its holder ("... is in use by convoy process 1234; ...").
    // Unavailable: why no lock could be taken. Empty while held.
    const std::string& problem() const { return problem_; }

private:
    DataDirLock(int fd, State state, std::string problem);

    int fd_ = -1;
    State state_;
    std::string problem_;
};

} // namespace engine
