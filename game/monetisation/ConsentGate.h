#pragma once
// What keeps requests to the ad network, analytics and the push service inside the game until
// the player has given privacy consent (and, for the ad wrapper, until its set-up has started).
// Each component that talks to those services holds one. A request it refuses is dropped and
// logged once per kind of request, so a screen that asks again and again leaves one line.
//
//   if (!gate_.admits(runtime(), log(), "Analytics", "Subscribe")) {
//       return;
//   }

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Log;
class Runtime;
} // namespace engine

namespace game {

class ConsentGate {
public:
    // True when the player's consent is stored; otherwise logs the drop of `request` (the first
    // time for that request) and returns false.
    bool admits(engine::Runtime& runtime, engine::Log& log, std::string_view owner,
                std::string_view request);
    // Logs that `request` was dropped and why, once per request.
    void drop(engine::Log& log, std::string_view owner, std::string_view request,
              std::string_view reason);

private:
    std::vector<std::string> dropped_;
};

} // namespace game
