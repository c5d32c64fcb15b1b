#pragma once
// The ad-mediation SDK as the game sees it. Every placement is named by its ad-unit id. Banners
// and the medium rectangle are views: created once at a screen position, hidden until shown, and
// filled by the SDK on its own (it loads them, refreshes them and retries after a failure).
// Interstitial, rewarded and app-open ads are full-screen: the game asks for a load, asks whether
// one is ready, and shows it; while one is up it takes the pointer (fullScreenAdShowing), and the
// game's frames go on underneath.
//
// Notifications reach listeners on the main thread, registered per format and notification: one
// channel serves every ad unit of a format (both banners share the banner channel), and each
// notice names its ad unit. Every notification is written to the trace as
// {"kind":"ad","event":...}; every call, by the implementation, as {"kind":"ad","call":...}.
// Components reach the SDK with runtime().model<AdNetwork>().

#include "engine/core/types.h"
#include "engine/scene/runtime_internal.h"
#include "engine/sdk/sdk_callbacks.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

enum class AdFormat { Banner, MediumRectangle, Interstitial, Rewarded, AppOpen };
inline constexpr int kAdFormats = 5;

enum class AdEvent {
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Hidden,
    RevenuePaid,
    // Rewarded ads: the reward was earned; always reported before the ad's Hidden.
    RewardReceived,
    // Banners and the medium rectangle: a click opened the ad, and the player came back.
    Expanded,
    Collapsed,
};

// The nine screen positions of banners and the medium rectangle, numbered as the game's anchors.
enum class AdPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

// "banner", "mrec", "interstitial", "rewarded", "app_open": the trace's words.
std::string_view adFormatName(AdFormat format);
// "BANNER", "MREC", "INTER", "REWARDED", "APP_OPEN": the format as AdInfo reports it.
std::string_view adFormatLabel(AdFormat format);
// "loaded", "load_failed", "displayed", ...: the trace's words.
std::string_view adEventName(AdEvent event);
std::string_view adPositionName(AdPosition position);
bool isFullScreen(AdFormat format);

// What the SDK reports about the ad behind a notification.
struct AdInfo {
    std::string adUnitId;
    std::string format;
    // The network that served the ad.
    std::string networkName;
    // The placement name given to show(); empty for views.
    std::string placement;
    // US dollars, for RevenuePaid; 0 otherwise.
    double revenue = 0.0;
    // "exact", "estimated", "publisher_defined" or "undefined".
    std::string revenuePrecision;
    // ISO 3166 alpha-2, of the player's country.
    std::string countryCode;
};

struct AdError {
    int code = 0;
    std::string message;
};

// Error codes of LoadFailed and DisplayFailed.
namespace ad_error {
inline constexpr int kNoFill = 204;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kNotInitialised = -5601;
inline constexpr int kNotReady = -24;
inline constexpr int kAnotherAdShowing = -23;
inline constexpr int kDisplayFailed = -4205;
} // namespace ad_error

struct AdReward {
    std::string label;
    int amount = 0;
};

struct AdNotice {
    AdEvent event = AdEvent::Loaded;
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    AdInfo info;
    // LoadFailed, DisplayFailed.
    AdError error;
    // RewardReceived.
    AdReward reward;
};

using AdIdTable = std::map<std::string, std::string, std::less<>>;

class AdNetwork : public RuntimeSystem {
public:
    using Listener = Callback<const AdNotice&>;

    explicit AdNetwork(Runtime& runtime) : runtime_(runtime) {}
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // [SECTION] Set-up: key and user id first, then initialise; initialisation completes later,
    // reported to the onInitialised listeners once per request (requests made while one is under
    // way share its report).
    virtual void setSdkKey(std::string_view key) = 0;
    virtual void setUserId(std::string_view userId) = 0;
    virtual void initialise() = 0;
    virtual bool initialised() const = 0;

    // [SECTION] Banners and the medium rectangle. Showing a shown view or hiding a hidden one is
    // harmless; so is creating one twice (it moves to the new position).
    virtual void createBanner(std::string_view adUnitId, AdPosition position) = 0;
    virtual void setBannerBackgroundColor(std::string_view adUnitId, Colour color) = 0;
    virtual void showBanner(std::string_view adUnitId) = 0;
    virtual void hideBanner(std::string_view adUnitId) = 0;
    virtual void createMediumRectangle(std::string_view adUnitId, AdPosition position) = 0;
    virtual void showMediumRectangle(std::string_view adUnitId) = 0;
    virtual void hideMediumRectangle(std::string_view adUnitId) = 0;

    // [SECTION] Full-screen ads (interstitial, rewarded, app-open; any other format is a
    // programming error and throws std::invalid_argument). Load reports Loaded or LoadFailed;
    // show reports Displayed, RevenuePaid, (rewarded) RewardReceived and Hidden, or DisplayFailed.
    virtual void load(AdFormat format, std::string_view adUnitId) = 0;
    virtual bool isReady(AdFormat format, std::string_view adUnitId) = 0;
    virtual void show(AdFormat format, std::string_view adUnitId, std::string_view placement,
                      std::string_view customData) = 0;
    void show(AdFormat format, std::string_view adUnitId) { show(format, adUnitId, {}, {}); }
    // From a successful show until its Hidden is delivered; the UI takes no presses meanwhile.
    virtual bool fullScreenAdShowing() const = 0;

    // The SDK key, user id and ad-unit ids a build ships with (assets/ads.json), by name; the
    // game's id holder falls back to them.
    virtual const AdIdTable& defaultIds() const = 0;
    // The default id named `name`; empty when there is none.
    std::string defaultId(std::string_view name) const;

    // [SECTION] Notifications
    ListenerToken onInitialised(Callback<> listener);
    ListenerToken on(AdFormat format, AdEvent event, Listener listener);
    // Harmless for a token already removed.
    void off(ListenerToken token);
    size_t listenerCount(AdFormat format, AdEvent event) const {
        return listeners_.count({format, event});
    }

protected:
    // Writes the notice to the trace and calls its listeners, now.
    void notify(const AdNotice& notice);
    void notifyInitialised();
    // {"kind":"ad","call":call, ...fields}.
    void traceCall(std::string_view call,
                   const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    Runtime& runtime() const { return runtime_; }

private:
    struct Channel {
        AdFormat format;
        AdEvent event;
        bool operator==(const Channel&) const = default;
    };
    Runtime& runtime_;
    ListenerList<Channel, const AdNotice&> listeners_;
    // Keyed by nothing: one channel.
    ListenerList<bool> initialisedListeners_;
    uint64_t nextToken_ = 1;
};

} // namespace engine
