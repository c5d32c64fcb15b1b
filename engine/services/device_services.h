#pragma once
// Application and device services: quitting, opening a web address, the display settings (target
// frame rate, vertical sync, screen sleep timeout, graphics quality level), the device's memory
// size, network reachability, its unique identifier, and named resources. Settings out of range
// are refused with one log line and leave the current value; the backend hears of every change.
//
// Graphics quality levels are indexes into four presets, 0 the lowest: 0 Low, 1 Medium, 2 High
// (the starting level), 3 Ultra.

#include "engine/scene/field_types.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class ObjectTemplate;
class Runtime;

enum class Reachability { None, Carrier, LocalNetwork };

struct QualityPreset {
    const char* name;
    // Share of the screen's resolution the world is drawn at.
    float renderScale;
    int msaaSamples;
    // World units; 0: no shadows.
    float shadowDistance;
    // Texels a side of the sun's shadow map; 0: no shadows.
    int shadowResolution;
};

struct DisplaySettings {
    // Frames per second; kPlatformFrameRate lets the platform choose.
    int targetFrameRate = -1;
    // 0: off; n: wait for every n-th refresh.
    int vSyncCount = 1;
    // Seconds without input before the screen sleeps, or kNeverSleep, or kSystemSleep.
    int sleepTimeout = -2;
    int qualityLevel = 2;
};

// What a platform provides for the services.
class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    // An address already found to be http or https.
    virtual void openAddress(const std::string& address) = 0;
    // Megabytes (MiB) of memory the system has.
    virtual int systemMemoryMb() = 0;
    virtual Reachability reachability() = 0;
    virtual void displaySettingsChanged(const DisplaySettings& /*settings*/,
                                        bool /*applyExpensiveChanges*/) {}
};

struct ServicesOptions {
    // Where the device's identifier is kept; empty: a new one each run, kept in memory.
    std::filesystem::path dataDir;
    // Reported instead of the system's memory size when above 0.
    int memoryMb = 0;
};

class DeviceServices {
public:
    static constexpr int kPlatformFrameRate = -1;
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;
    static constexpr int kQualityLevels = 4;
    static constexpr int kMaxVSyncCount = 4;

    DeviceServices(Runtime& runtime, std::unique_ptr<DeviceBackend> backend,
                   ServicesOptions options);
    ~DeviceServices();

    DeviceBackend& backend() { return *backend_; }

    void quit();
    // Opens an http or https address with the system's opener. An empty address does nothing;
    // any other is refused and logged. Returns whether it was opened.
    bool openAddress(std::string_view address);

    const DisplaySettings& display() const { return display_; }
    int targetFrameRate() const { return display_.targetFrameRate; }
    void setTargetFrameRate(int framesPerSecond);
    int vSyncCount() const { return display_.vSyncCount; }
    void setVSyncCount(int count);
    int sleepTimeout() const { return display_.sleepTimeout; }
    void setSleepTimeout(int seconds);
    int qualityLevel() const { return display_.qualityLevel; }
    // False (and logged) for a level outside 0..3.
    bool setQualityLevel(int level, bool applyExpensiveChanges = true);
    static const QualityPreset& qualityPreset(int level);

    int systemMemoryMb();
    Reachability reachability() { return backend_->reachability(); }
    bool networkReachable() { return reachability() != Reachability::None; }

    // Made once, kept in the data directory's "device-id" file, read from it afterwards.
    const std::string& deviceId();

    // The resource assets/named/NAME.json (an object template); null, and logged, when it is
    // missing or broken.
    const Asset* loadNamed(std::string_view name);
    template <class A> const A* loadNamed(std::string_view name) {
        return dynamic_cast<const A*>(loadNamed(name));
    }

private:
    void changed(bool applyExpensiveChanges);

    Runtime& runtime_;
    std::unique_ptr<DeviceBackend> backend_;
    ServicesOptions options_;
    DisplaySettings display_;
    std::string deviceId_;
    std::map<std::string, std::unique_ptr<ObjectTemplate>, std::less<>> named_;
};

} // namespace engine
