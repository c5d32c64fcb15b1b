#pragma once
// The run's trace: one JSON object a line, {"t": game time, "frame": n, "kind": ..., ...}, for
// tests and tools. See docs/trace.md for the kinds.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class Trace {
public:
    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();

    // Returns false (and stays off) when the file cannot be written.
    bool open(const std::filesystem::path& file);
    // Sends lines to a function instead of a file (for tests).
    void openSink(std::function<void(const std::string&)> sink);
    void close();
    bool enabled() const { return file_ != nullptr || sink_ != nullptr; }

    // Where "t" and "frame" come from.
    void setClock(std::function<double()> time, std::function<uint64_t()> frame) {
        time_ = std::move(time);
        frame_ = std::move(frame);
    }

    // Writes one line; `fields` must be an object and is merged after t, frame and kind.
    void write(std::string_view kind, const nlohmann::ordered_json& fields);
    // Why a line could not be written to the file (the device is full, ...), or empty. After the
    // first failure the trace writes no more, since the lines after a gap would mislead.
    const std::string& writeError() const { return writeError_; }

private:
    std::FILE* file_ = nullptr;
    std::string writeError_;
    std::function<void(const std::string&)> sink_;
    std::function<double()> time_;
    std::function<uint64_t()> frame_;
};

} // namespace engine
