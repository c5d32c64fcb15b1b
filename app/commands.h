#pragma once
// The commands of `convoy`; each returns the process's exit code.

#include "app/options.h"

#include <chrono>

namespace app {

int runCommand(const Options& options, std::chrono::steady_clock::time_point processStart);
int checkCommand(const Options& options);
int settingsCommand(const Options& options);
int analyticsCommand(const Options& options);
// In app/kinds_command.cpp.
int kindsCommand(const Options& options);

} // namespace app
