/*
 * Builds the ad network's settings from ads.json: it starts from the defaults in AdNetworkSettings
 * and overwrites just the keys the file holds. The small readers check a value's shape and range
 * and throw AssetFileError with the place of the fault; readAdSettings turns this into a line of
 * text, and loadAdSettings logs it and falls back to the defaults. A run's overrides are a
 * separate step on the finished settings: problem() has to come back empty before applyTo(), which
 * checks nothing itself.
 */
#include "engine/sdk/ad_settings.h"

#include "engine/core/log.h"
#include "engine/data/asset_file.h"

#include <sstream>

namespace engine {

namespace {

// In the order of AdFormat's numbers: readRevenue writes key i to slot i, and
// LocalAdNetwork::impression indexes the same array by format.
constexpr std::array<std::string_view, 5> kRevenueKeys = {"banner", "mrec", "interstitial",
                                                          "rewarded", "app_open"};

std::string formatNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A number of `at` in min..max, kept as a double (settings are rates and seconds, not floats).
double number(const AssetJson& v, const std::string& at, double min, double max) {
    // Has to come first: get<double> on a string or an object throws the JSON library's own
    // exception, which readAdSettings does not catch.
    assetNumber(v, at);
    const double n = v.get<double>();
    // Both ends are allowed: a fill rate of 0 or 1 passes, while 1.2 gives "expected a number from
    // 0 to 1, found 1.2".
    if (n < min || n > max) {
        throw AssetFileError(at, "expected a number from " + formatNumber(min) + " to " +
                                     formatNumber(max) + ", found " + formatNumber(n));
    }
    return n;
}

double seconds(const AssetJson& v, const std::string& at) {
    return number(v, at, 0.0, 3600.0);
}

// Sets `out` from `object[key]` when the key is there.
template <class Read>
void optional(const AssetJson& object, std::string_view key, const std::string& at, Read&& read) {
    // A missing key leaves the setting at its default, but a key set to null is found and goes to
    // its reader like another value.
    const auto it = object.find(key);
    if (it != object.end()) {
        read(*it, assetPointer(at, key));
    }
}

void readIds(const AssetJson& v, const std::string& at, AdNetworkSettings& s) {
    if (!v.is_object()) {
        throw AssetFileError(at, R"(expected {"NAME": "id", ...}, found )" + describeType(v));
    }
    for (const auto& [name, id] : v.items()) {
        s.ids[name] = assetString(id, assetPointer(at, name));
    }
}

void readRevenue(const AssetJson& v, const std::string& at, AdNetworkSettings& s) {
    // These names repeat kRevenueKeys, so a new format has to be added to both lists.
    assetObject(v, at, {"banner", "mrec", "interstitial", "rewarded", "app_open"});
    for (size_t i = 0; i < kRevenueKeys.size(); ++i) {
        optional(v, kRevenueKeys[i], at, [&](const AssetJson& n, const std::string& a) {
            s.revenue[i] = number(n, a, 0.0, 1000.0);
        });
    }
}

void readNetwork(const AssetJson& v, const std::string& at, AdNetworkSettings& s) {
    assetObject(v, at,
                {"init_s", "fill_rate", "load_latency_s", "display_failure_rate", "display_s",
                 "banner_refresh_s", "banner_retry_s", "networks", "country", "precision",
                 "revenue_usd", "reward"});
    using J = const AssetJson&;
    using A = const std::string&;
    optional(v, "init_s", at, [&](J n, A a) { s.initSeconds = seconds(n, a); });
    optional(v, "fill_rate", at, [&](J n, A a) { s.fillRate = number(n, a, 0.0, 1.0); });
    optional(v, "load_latency_s", at, [&](J n, A a) { s.loadLatency = seconds(n, a); });
    optional(v, "display_failure_rate", at,
             [&](J n, A a) { s.displayFailureRate = number(n, a, 0.0, 1.0); });
    optional(v, "display_s", at, [&](J n, A a) { s.displaySeconds = seconds(n, a); });
    optional(v, "banner_refresh_s", at, [&](J n, A a) { s.bannerRefreshSeconds = seconds(n, a); });
    optional(v, "banner_retry_s", at, [&](J n, A a) { s.bannerRetrySeconds = seconds(n, a); });
    optional(v, "networks", at, [&](J n, A a) {
        assetArray(n, a);
        // drawLoad picks an index from 0 to size() - 1, which would wrap to a huge number for an
        // empty list.
        if (n.empty()) {
            throw AssetFileError(a, "name at least one network");
        }
        // Drops the default "AppLovin", which would otherwise stay in front of the file's names.
        s.networks.clear();
        for (size_t i = 0; i < n.size(); ++i) {
            s.networks.push_back(assetString(n[i], assetPointer(a, i)));
        }
    });
    optional(v, "country", at, [&](J n, A a) { s.countryCode = assetString(n, a); });
    optional(v, "precision", at, [&](J n, A a) { s.revenuePrecision = assetString(n, a); });
    optional(v, "revenue_usd", at, [&](J n, A a) { readRevenue(n, a, s); });
    optional(v, "reward", at, [&](J n, A a) {
        assetObject(n, a, {"label", "amount"});
        optional(n, "label", a, [&](J l, A la) { s.rewardLabel = assetString(l, la); });
        // The range is checked before the cast, so the amount fits an int; a fraction is cut off,
        // 2.7 becoming 2.
        optional(n, "amount", a,
                 [&](J m, A ma) { s.rewardAmount = static_cast<int>(number(m, ma, 0.0, 1e6)); });
    });
}

} // namespace

std::string AdNetworkOverrides::problem() const {
    // An unset value passes both tests, and a NaN fails both because its comparisons are false.
    // Unlike seconds(), time sets no upper limit.
    const auto rate = [](const std::optional<double>& v) { return !v || (*v >= 0.0 && *v <= 1.0); };
    const auto time = [](const std::optional<double>& v) { return !v || *v >= 0.0; };
    if (!rate(fillRate)) {
        return "the ads' fill rate is a number from 0 to 1, not " + formatNumber(*fillRate);
    }
    if (!rate(displayFailureRate)) {
        return "the ads' display-failure rate is a number from 0 to 1, not " +
               formatNumber(*displayFailureRate);
    }
    if (!time(loadLatency)) {
        return "the ads' load latency is a number of seconds from 0, not " +
               formatNumber(*loadLatency);
    }
    if (!time(displaySeconds)) {
        return "the ads' display time is a number of seconds from 0, not " +
               formatNumber(*displaySeconds);
    }
    return {};
}

void AdNetworkOverrides::applyTo(AdNetworkSettings& settings) const {
    settings.fillRate = fillRate.value_or(settings.fillRate);
    settings.loadLatency = loadLatency.value_or(settings.loadLatency);
    settings.displayFailureRate = displayFailureRate.value_or(settings.displayFailureRate);
    settings.displaySeconds = displaySeconds.value_or(settings.displaySeconds);
}

std::optional<AdNetworkSettings> readAdSettings(const std::filesystem::path& file,
                                                std::string& error) {
    auto asset = AssetFile::read(file, error);
    if (!asset) {
        return std::nullopt;
    }
    AdNetworkSettings s;
    try {
        const AssetJson& root = assetObject(asset->root(), "", {"ids", "network"});
        optional(root, "ids", "",
                 [&](const AssetJson& v, const std::string& at) { readIds(v, at, s); });
        optional(root, "network", "",
                 [&](const AssetJson& v, const std::string& at) { readNetwork(v, at, s); });
    } catch (const AssetFileError& e) {
        // asset is declared outside the try block so that it is still there to describe the error;
        // the half-filled s is dropped.
        error = asset->describe(e);
        return std::nullopt;
    }
    return s;
}

AdNetworkSettings loadAdSettings(const std::filesystem::path& assetsDir, Log& log) {
    if (assetsDir.empty()) {
        return {};
    }
    const auto file = assetsDir / "ads.json";
    std::error_code ec;
    // With the error code, exists() returns false instead of throwing, so a path that cannot be
    // examined also gives the defaults, without a log line.
    if (!std::filesystem::exists(file, ec)) {
        return {};
    }
    std::string error;
    auto settings = readAdSettings(file, error);
    if (!settings) {
        log.error(error + "; the ad network runs with its default settings");
        return {};
    }
    return std::move(*settings);
}

} // namespace engine
