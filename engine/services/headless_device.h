#pragma once
// The headless device: it launches nothing. An opened address is kept and written to the trace
// ("open_url"); the network is a switch (on unless the run is --offline) that tests and input
// scripts flip; the memory size is the machine's; display settings are kept as the last given.

#include "engine/services/device_services.h"

#include <string>
#include <vector>

namespace engine {

class HeadlessDevice : public DeviceBackend {
public:
    HeadlessDevice(Runtime& runtime, bool online) : runtime_(runtime), online_(online) {}

    void openAddress(const std::string& address) override;
    int systemMemoryMb() override;
    Reachability reachability() override {
        return online_ ? Reachability::LocalNetwork : Reachability::None;
    }
    void displaySettingsChanged(const DisplaySettings& settings,
                                bool applyExpensiveChanges) override {
        applied_ = settings;
        expensiveApplied_ = applyExpensiveChanges;
    }

    void setOnline(bool online) { online_ = online; }
    bool online() const { return online_; }
    const std::vector<std::string>& openedAddresses() const { return opened_; }
    const DisplaySettings& appliedSettings() const { return applied_; }
    bool expensiveChangesApplied() const { return expensiveApplied_; }

private:
    Runtime& runtime_;
    bool online_;
    std::vector<std::string> opened_;
    DisplaySettings applied_;
    bool expensiveApplied_ = false;
};

} // namespace engine
