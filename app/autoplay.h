#pragma once
// Automatic players for headless runs (`convoy run --autoplay[=NAME,...]`). Each looks at the game
// at the end of every frame and acts only through the input a player has, so a run with them
// plays the game as it ships. New autoplayers are added to the table in autoplay.cpp.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Runtime;
}

namespace app {

class Autoplayer {
public:
    virtual ~Autoplayer() = default;
    virtual void afterFrame(engine::Runtime& runtime) = 0;
};

// Every autoplayer's name, in the order plain `--autoplay` brings them in.
std::vector<std::string_view> autoplayerNames();
bool isAutoplayer(std::string_view name);
// The autoplayers named, in that order; names that are not autoplayers are passed over.
std::vector<std::unique_ptr<Autoplayer>> makeAutoplayers(std::span<const std::string> names);

} // namespace app
