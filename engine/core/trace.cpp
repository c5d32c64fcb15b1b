/*
 * Turns each event into one JSON line and hands it to either a file or a sink function. Opening
 * either target closes the other first, so at most one is set. The first failure to write is kept
 * in writeError_ and silences write until open clears it.
 */
#include "engine/core/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace engine {

Trace::~Trace() {
    close();
}

bool Trace::open(const std::filesystem::path& file) {
    close();
    writeError_.clear();
    file_ = std::fopen(file.c_str(), "w");
    return file_ != nullptr;
}

void Trace::openSink(std::function<void(const std::string&)> sink) {
    close();
    sink_ = std::move(sink);
}

void Trace::close() {
    if (file_ != nullptr && std::fclose(file_) != 0 && writeError_.empty()) {
        writeError_ = std::strerror(errno);
    }
    file_ = nullptr;
    sink_ = nullptr;
}

void Trace::write(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!enabled() || !writeError_.empty()) {
        return;
    }
    nlohmann::ordered_json line;
    // Game time to the microsecond keeps lines short and comparable between runs.
    const double t = time_ ? time_() : 0.0;
    line["t"] = std::round(t * 1e6) / 1e6;
    line["frame"] = frame_ ? frame_() : 0;
    line["kind"] = kind;
    for (const auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    // Bytes that are not valid UTF-8 are replaced, where dump's default would throw.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (file_ != nullptr) {
        // Flushing each line makes a full device show up here, at the line it cuts short.
        if (std::fputs(text.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF ||
            std::fflush(file_) != 0) {
            writeError_ = std::strerror(errno);
        }
    } else {
        sink_(text);
    }
}

} // namespace engine
