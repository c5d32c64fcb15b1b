/*
 * Holds the part of the ad SDK that does not depend on an implementation: the words for its enums,
 * the listener registry and the trace lines. An implementation calls the notify methods, which
 * write to the trace first and then call the listeners registered for that format and event.
 * Initialisation has a listener list of its own, but both lists draw their tokens from one
 * counter.
 */
#include "engine/sdk/ad_network.h"

#include <array>
#include <string>

namespace engine {

namespace {

// This table and the three below are indexed by enumerator value, so their order must follow the
// enums: AdEvent::Clicked is 4 and picks "clicked". An enumerator added without its word would get
// an empty string or make at() throw std::out_of_range.
constexpr std::array<std::string_view, kAdFormats> kFormatNames = {"banner", "mrec", "interstitial",
                                                                   "rewarded", "app_open"};
constexpr std::array<std::string_view, kAdFormats> kFormatLabels = {"BANNER", "MREC", "INTER",
                                                                    "REWARDED", "APP_OPEN"};
constexpr std::array<std::string_view, 10> kEventNames = {
    "loaded", "load_failed",  "displayed",       "display_failed", "clicked",
    "hidden", "revenue_paid", "reward_received", "expanded",       "collapsed"};
constexpr std::array<std::string_view, 9> kPositionNames = {
    "top_left",     "top_center",  "top_right",     "centered",    "center_left",
    "center_right", "bottom_left", "bottom_center", "bottom_right"};

nlohmann::ordered_json noticeFields(const AdNotice& n) {
    nlohmann::ordered_json f = {{"event", adEventName(n.event)},
                                {"format", adFormatName(n.format)},
                                {"ad_unit", n.adUnitId}};
    switch (n.event) {
    case AdEvent::LoadFailed:
    case AdEvent::DisplayFailed:
        f["error_code"] = n.error.code;
        f["error"] = n.error.message;
        break;
    case AdEvent::RevenuePaid:
        f["network"] = n.info.networkName;
        f["placement"] = n.info.placement;
        f["ad_format"] = n.info.format;
        f["revenue"] = n.info.revenue;
        f["precision"] = n.info.revenuePrecision;
        f["country"] = n.info.countryCode;
        break;
    case AdEvent::RewardReceived:
        f["reward_label"] = n.reward.label;
        f["reward_amount"] = n.reward.amount;
        break;
    // Loaded, Displayed, Clicked, Hidden, Expanded and Collapsed carry only the network.
    default:
        f["network"] = n.info.networkName;
        break;
    }
    return f;
}

} // namespace

std::string_view adFormatName(AdFormat format) {
    return kFormatNames.at(static_cast<size_t>(format));
}

std::string_view adFormatLabel(AdFormat format) {
    return kFormatLabels.at(static_cast<size_t>(format));
}

std::string_view adEventName(AdEvent event) {
    return kEventNames.at(static_cast<size_t>(event));
}

std::string_view adPositionName(AdPosition position) {
    return kPositionNames.at(static_cast<size_t>(position));
}

bool isFullScreen(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
           format == AdFormat::AppOpen;
}

std::string AdNetwork::defaultId(std::string_view name) const {
    const auto& ids = defaultIds();
    // The map's transparent comparator lets a string_view be looked up without building a string.
    const auto it = ids.find(name);
    return it != ids.end() ? it->second : std::string();
}

ListenerToken AdNetwork::onInitialised(Callback<> listener) {
    // The key true is a fixed one that notifyInitialised must pass as well.
    return initialisedListeners_.add(nextToken_++, true, std::move(listener));
}

ListenerToken AdNetwork::on(AdFormat format, AdEvent event, Listener listener) {
    return listeners_.add(nextToken_++, {format, event}, std::move(listener));
}

void AdNetwork::off(ListenerToken token) {
    // A token is handed out once across both lists, so trying one and then the other cannot remove
    // somebody else's listener.
    if (!listeners_.remove(token)) {
        initialisedListeners_.remove(token);
    }
}

void AdNetwork::notify(const AdNotice& notice) {
    // Traced ahead of the listeners, so the notice's line comes before any that they write.
    if (runtime_.trace().enabled()) {
        runtime_.trace().write("ad", noticeFields(notice));
    }
    const std::string what = "ad network: " + std::string(adFormatName(notice.format)) + " '" +
                             notice.adUnitId + "' " + std::string(adEventName(notice.event)) +
                             " listener";
    listeners_.notify(runtime_, {notice.format, notice.event}, what, notice);
}

void AdNetwork::notifyInitialised() {
    if (runtime_.trace().enabled()) {
        runtime_.trace().write("ad", {{"event", "initialised"}});
    }
    initialisedListeners_.notify(runtime_, true, "ad network: initialised listener");
}

void AdNetwork::traceCall(std::string_view call, const nlohmann::ordered_json& fields) {
    if (!runtime_.trace().enabled()) {
        return;
    }
    // The call goes in first to lead the line; update() would overwrite it if the fields had a
    // "call" key too.
    nlohmann::ordered_json line = {{"call", call}};
    line.update(fields);
    runtime_.trace().write("ad", line);
}

} // namespace engine
