/*
 * Sends each line to standard error, if echo is on, and then to the listeners in the order they
 * were added. Listener ids count up and are not reused, so removing an old id cannot hit a newer
 * listener. LogCapture is such a listener from construction to destruction; its log must outlive
 * it, because the destructor calls back into it.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    if (echo_) {
        if (level == LogLevel::Info) {
            // A string_view need not end in a zero byte, so the length goes along, as the int that
            // the format takes.
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        } else {
            const auto name = logLevelName(level);
            std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                         static_cast<int>(text.size()), text.data());
        }
    }
    for (const auto& entry : listeners_) {
        entry.listener(level, text);
    }
}

int Log::addListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
}

void Log::removeListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

LogCapture::LogCapture(Log& log)
    : log_(log), id_(log.addListener([this](LogLevel level, std::string_view text) {
          lines_.push_back({level, std::string(text)});
      })) {}

LogCapture::~LogCapture() {
    log_.removeListener(id_);
}

bool LogCapture::contains(std::string_view fragment) const {
    return count(fragment) > 0;
}

int LogCapture::count(std::string_view fragment) const {
    // Counts lines, not occurrences: a line holding the fragment twice counts once, and an empty
    // fragment matches every line.
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.text.find(fragment) != std::string::npos;
    }));
}

} // namespace engine
