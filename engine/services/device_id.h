#pragma once
// The device's unique identifier: 32 hexadecimal digits drawn from the system's random device,
// made once and kept in the file "device-id" of the data directory, so every later run of the
// same installation reports the same one. It never comes from the run's seeded generator, which
// would give every installation the same identifier.

#include <filesystem>
#include <string>

namespace engine {

class Log;

// Reads the identifier kept in `dataDir`, or makes and keeps a new one; an unreadable or bad
// file, or one that cannot be written, is one logged line, and the run goes on with a new one.
// An empty `dataDir` keeps nothing.
std::string loadOrMakeDeviceId(const std::filesystem::path& dataDir, Log& log);
bool isDeviceId(const std::string& text);

} // namespace engine
