/*
 * Supplies a 32-digit lowercase hex identifier that outlives a run when a data directory is given.
 * A kept file is read and checked first; failing that, a new identifier is drawn, written through
 * a temporary file and returned even if the write fails.
 */
#include "engine/services/device_id.h"

#include "engine/core/log.h"
#include "engine/data/bounded_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

namespace engine {

namespace {

constexpr size_t kDigits = 32;
constexpr const char* kFileName = "device-id";

// Four draws of eight digits fill the 32. The zero padding keeps each part at full width: a draw
// of 0x2a adds "0000002a".
std::string makeDeviceId() {
    std::random_device device;
    std::string id;
    id.reserve(kDigits);
    while (id.size() < kDigits) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    return id;
}

// Written beside its place and renamed over it, so a crash never leaves half an identifier.
bool keep(const std::filesystem::path& file, const std::string& id, std::string& why) {
    // This error is not tested: without the directory the stream below fails to open, and the
    // flush check reports it. The inner scope closes the stream before the rename.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << id << '\n';
        if (!out.flush()) {
            why = "cannot write " + temporary;
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        why = "cannot replace " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

// Uppercase digits fail, as makeDeviceId writes lowercase.
bool isDeviceId(const std::string& text) {
    return text.size() == kDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string loadOrMakeDeviceId(const std::filesystem::path& dataDir, Log& log) {
    if (dataDir.empty()) {
        return makeDeviceId();
    }
    const auto file = dataDir / kFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string error;
        // An unreadable file becomes empty text, so it takes the same warning and replacement as a
        // bad one. Trailing line ends go first because keep() writes one.
        std::string text = readBoundedFile(file, kDataFileLimit, error).value_or("");
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        if (isDeviceId(text)) {
            return text;
        }
        log.warning("device id: " + file.string() +
                    " does not hold a device identifier; a new one replaces it");
    }
    std::string id = makeDeviceId();
    if (std::string why; !keep(file, id, why)) {
        log.warning("device id: " + why + "; this run uses an identifier of its own");
    }
    return id;
}

} // namespace engine
