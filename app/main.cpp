/*
 * Picks the command to run from the arguments and returns that command's result as the exit
 * status. No arguments at all, or a leading "play", are handed on before parseOptions sees them;
 * the rest is parsed into Options and dispatched by a switch.
 */
#include "app/balance.h"
#include "app/commands.h"
#include "app/options.h"
#include "app/play.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Taken before anything else, so the time spent on parsing counts for the commands that
    // receive it.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return app::defaultCommand(start);
    }
    if (args[0] == "play") {
        return app::playMain({args.begin() + 1, args.end()}, start);
    }
    std::string error;
    const auto options = app::parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "convoy: %s\n%s", error.c_str(), app::usage());
        // Bad usage exits with 2.
        return 2;
    }
    switch (options->command) {
    case app::Options::Command::Run:
        return app::runCommand(*options, start);
    case app::Options::Command::Check:
        return app::checkCommand(*options);
    case app::Options::Command::Settings:
        return app::settingsCommand(*options);
    case app::Options::Command::Analytics:
        return app::analyticsCommand(*options);
    case app::Options::Command::Kinds:
        return app::kindsCommand(*options);
    case app::Options::Command::Balance:
        return app::balanceCommand(*options);
    case app::Options::Command::Help:
        std::fputs(app::usage(), stdout);
        return 0;
    }
    return 0;
}
