/*
 * Runs the game on a data directory the caller picks, then reads back what it wrote. A trace goes
 * from readFile through traceLines, one JSON value per line, to firstLine, which searches the
 * values in file order. A trace that cannot be opened reads as empty text, so it gives no lines
 * and then null.
 */
#include "tests/support/game_runs.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {

using json = nlohmann::json;

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ConvoyResult runConvoyOn(const std::filesystem::path& dir, std::vector<std::string> args,
                         const std::filesystem::path& data, const std::vector<std::string>& env) {
    // `args` is a copy, so the caller's list stays as it was and can serve several runs.
    args.insert(args.end(), {"--data-dir", data.string()});
    return runConvoy(dir, args, env);
}

std::vector<json> traceLines(const std::filesystem::path& trace) {
    std::vector<json> lines;
    std::istringstream text(readFile(trace));
    for (std::string line; std::getline(text, line);) {
        // A line that is not valid JSON, even a blank one, throws here and ends the read.
        lines.push_back(json::parse(line));
    }
    return lines;
}

json firstLine(const std::vector<json>& lines, std::string_view kind) {
    for (const json& line : lines) {
        if (line["kind"] == kind) {
            return line;
        }
    }
    // Becomes a JSON null, so callers can tell "no such line" with is_null().
    return nullptr;
}

std::size_t shippedLevels() {
    const json scene =
        json::parse(readFile(std::filesystem::path(CONVOY_ASSETS) / "scenes/1.Gameplay.json"));
    // Objects without "components" count as having none. The first matching component decides the
    // number; a scene without one gives 0.
    for (const json& object : scene["objects"]) {
        for (const json& component : object.value("components", json::array())) {
            if (component["kind"] == "GameplayScript_Handler") {
                return component["Levels"].size();
            }
        }
    }
    return 0;
}

} // namespace testing_support
