#pragma once
// The desktop device: web addresses open in the system's browser (xdg-open), the memory size is
// the machine's, and the network is a switch (on unless the run is --offline), as headless.

#include "engine/services/device_services.h"
#include "engine/services/system_opener.h"

#include <string>

namespace engine {

class Runtime;

class DesktopDevice final : public DeviceBackend {
public:
    DesktopDevice(Log& log, bool online) : opener_(log), online_(online) {}

    void openAddress(const std::string& address) override { opener_.open(address); }
    int systemMemoryMb() override;
    Reachability reachability() override {
        return online_ ? Reachability::LocalNetwork : Reachability::None;
    }

private:
    SystemOpener opener_;
    bool online_;
};

} // namespace engine
