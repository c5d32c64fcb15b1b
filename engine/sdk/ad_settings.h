#pragma once
// How the local ad network behaves, from assets/ads.json, with the run's overrides on top; and the
// ids the build ships with. The file's shape, each key optional (missing keys keep the defaults
// below):
//
//   { "ids": { "NAME": "id", ... },
//     "network": { "init_s": 1, "fill_rate": 0.9, "load_latency_s": 1, "display_failure_rate":
//     0.05,
//                  "display_s": 3, "banner_refresh_s": 30, "banner_retry_s": 10,
//                  "networks": ["Quillbrook Ads", ...], "country": "US", "precision": "estimated",
//                  "revenue_usd": { "banner": 0.0004, "mrec": 0.0012, "interstitial": 0.008,
//                                   "rewarded": 0.015, "app_open": 0.006 },
//                  "reward": { "label": "Reward", "amount": 1 } } }

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Log;

struct AdNetworkSettings {
    // Unscaled seconds from initialise to its completion.
    double initSeconds = 1.0;
    // Share of loads that bring an ad, 0..1.
    double fillRate = 0.9;
    // Unscaled seconds from a load request to its outcome.
    double loadLatency = 1.0;
    // Share of shows that fail to display, 0..1.
    double displayFailureRate = 0.05;
    // Unscaled seconds a full-screen ad stays up before it closes by itself.
    double displaySeconds = 3.0;
    // A shown banner loads a fresh ad this long after the last one loaded.
    double bannerRefreshSeconds = 30.0;
    // A banner whose load failed tries again this long after.
    double bannerRetrySeconds = 10.0;
    // The networks that fill ads, one picked per filled load.
    std::vector<std::string> networks = {"Quillbrook Ads"};
    std::string countryCode = "US";
    std::string revenuePrecision = "estimated";
    // Average revenue of an impression, in US dollars, by AdFormat; each impression pays between
    // half and one and a half times it.
    std::array<double, 5> revenue = {0.0004, 0.0012, 0.008, 0.015, 0.006};
    std::string rewardLabel = "Reward";
    int rewardAmount = 1;
    std::map<std::string, std::string, std::less<>> ids;
};

// What a run may change (--ads-fill, --ads-latency, --ads-display-fail); unset keeps the file's.
struct AdNetworkOverrides {
    std::optional<double> fillRate;
    std::optional<double> loadLatency;
    std::optional<double> displayFailureRate;
    std::optional<double> displaySeconds;

    // One line saying what is wrong (a rate outside 0..1, a negative time), or empty.
    std::string problem() const;
    void applyTo(AdNetworkSettings& settings) const;
};

// Null, with `error` set to one line naming FILE:LINE and the key, for a bad file.
std::optional<AdNetworkSettings> readAdSettings(const std::filesystem::path& file,
                                                std::string& error);
// assetsDir/ads.json, or the defaults when there is none (no assets folder, no file); a bad file
// is logged and the defaults are used.
AdNetworkSettings loadAdSettings(const std::filesystem::path& assetsDir, Log& log);

} // namespace engine
