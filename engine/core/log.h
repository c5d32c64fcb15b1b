#pragma once
// The runtime's log: plain text lines to standard error (errors and warnings marked), and to any
// listeners (the trace, tests). One instance per runtime; components reach it through theirs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view logLevelName(LogLevel level);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Whether lines also go to standard error (on by default; tests may turn it off).
    void setEcho(bool echo) { echo_ = echo; }
    // Returns an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    struct Entry {
        int id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    bool echo_ = true;
};

// Keeps every line written while it lives; for tests and tools.
class LogCapture {
public:
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view fragment) const;
    int count(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    Log& log_;
    int id_;
    std::vector<Line> lines_;
};

} // namespace engine
