/*
 * Turns the command line into an Options value, or into an error text and no value. parseOptions
 * picks a parser by the first argument, and that parser draws the remaining arguments from one
 * shared Args cursor, so an option's value is consumed together with its name. Numbers go through
 * parseNumberIn, which checks syntax and range and writes its result only on success. A parser
 * that returns false has set the error, which main prints above the usage text. The end of the
 * file finds the data and assets directories.
 */
#include "app/options.h"

#include "app/autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace app {

namespace {

// Long enough for a path or a number anyone types; a pasted page is cut.
constexpr size_t kEchoLimit = 80;

// A range's bound as docs/cli.md writes it: 1000000, not 1e+06.
template <class T> std::string boundText(T value) {
    // The characters written end at r.ptr; to_chars adds no terminator, so the string is built
    // from that pointer.
    char text[64];
    std::to_chars_result r{};
    if constexpr (std::is_floating_point_v<T>) {
        r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    } else {
        r = std::to_chars(text, text + sizeof text, value);
    }
    return std::string(text, r.ptr);
}

// Walks the arguments, handing out values of options that take one.
class Args {
public:
    // Keeps a reference, not a copy, so the vector must outlive this object. parseOptions holds
    // both as locals, the vector declared first.
    explicit Args(const std::vector<std::string>& args) : args_(args) {}
    bool done() const { return i_ >= args_.size(); }
    // Has no check of its own: call it only while done() is false. The reference returned points
    // into the vector.
    const std::string& next() { return args_[i_++]; }
    // An empty value is refused rather than read as the option not given.
    bool value(const std::string& option, std::string& out, std::string& error) {
        if (done()) {
            error = option + " needs a value";
            return false;
        }
        // The next argument is taken as it stands, even when it begins with dashes, and the cursor
        // has moved past it before it is checked for being empty.
        out = next();
        if (out.empty()) {
            error = option + " needs a value, got ''";
            return false;
        }
        return true;
    }

private:
    const std::vector<std::string>& args_;
    size_t i_ = 0;
};

// "X,Y,W,H", whole numbers: a corner at or above 0 and a size above 0.
bool parseSafeArea(std::string_view text, engine::HeadlessOptions& h) {
    // Listed in the order of the text, so the loop can fill the numbers by index. A failure at a
    // later number leaves the earlier ones written; the caller then gives up the whole parse.
    int* parts[] = {&h.safeX, &h.safeY, &h.safeWidth, &h.safeHeight};
    size_t start = 0;
    for (size_t i = 0; i < 4; ++i) {
        // The first three parts end at a comma and the last runs to the end of the text.
        // "0,80,1080,2160" is cut at positions 1, 4 and 9, and the last part starts at 10. With a
        // fifth number the last part would hold a comma, which parseNumberIn refuses.
        const size_t comma = i < 3 ? text.find(',', start) : text.size();
        // The corner may be 0, but a width or height must be at least 1. That keeps a width of 0
        // free to mean that no area was given, as checkSafeArea reads it.
        const int min = i < 2 ? 0 : 1;
        if (comma == std::string_view::npos ||
            !parseNumberIn(text.substr(start, comma - start), min, kMaxScreenSide, *parts[i])) {
            return false;
        }
        start = comma + 1;
    }
    return true;
}

// The safe area must lie on the screen, whichever of the two options came first.
bool checkSafeArea(const engine::HeadlessOptions& h, std::string& error) {
    // Added as long long, so the sum of two ints cannot overflow. The area 0,80,1080,2160 has its
    // top at 2240, which fits a screen 2340 high but not one of 720.
    const auto right = static_cast<long long>(h.safeX) + h.safeWidth;
    const auto top = static_cast<long long>(h.safeY) + h.safeHeight;
    if (h.safeWidth == 0 || (right <= h.screenWidth && top <= h.screenHeight)) {
        return true;
    }
    error = "--safe-area " + std::to_string(h.safeX) + "," + std::to_string(h.safeY) + "," +
            std::to_string(h.safeWidth) + "," + std::to_string(h.safeHeight) +
            " reaches past the " + std::to_string(h.screenWidth) + "x" +
            std::to_string(h.screenHeight) + " screen";
    return false;
}

// Takes `arg` when it is an option of the input, the screen or the device (`known` says so);
// false, with `error` set, on a bad value.
bool parseDeviceOption(Args& a, const std::string& arg, RunOptions& r, bool& known,
                       std::string& error) {
    engine::HeadlessOptions& h = r.headlessOptions;
    // Set at once, so that the failing returns further down also count the option as recognised;
    // only the test for foreign options takes it back.
    known = true;
    std::string v;
    if (arg == "--offline") {
        h.offline = true;
        return true;
    }
    if (arg != "--input" && arg != "--screen" && arg != "--safe-area" && arg != "--memory-mb") {
        // Returns before a value is drawn, so the cursor has not moved and parseRun can test the
        // same argument against its own options.
        known = false;
        return true;
    }
    if (!a.value(arg, v, error)) {
        return false;
    }
    if (arg == "--input") {
        r.input = v;
    } else if (arg == "--screen" && !parseScreenSize(v, h.screenWidth, h.screenHeight)) {
        error = "--screen expects WIDTHxHEIGHT in pixels, both from 1 to " +
                std::to_string(kMaxScreenSide) + " (1080x2340), got '" + echo(v) + "'";
        return false;
    } else if (arg == "--safe-area" && !parseSafeArea(v, h)) {
        error = "--safe-area expects X,Y,WIDTH,HEIGHT in pixels from the lower-left corner "
                "(0,80,1080,2160), got '" +
                echo(v) + "'";
        return false;
    } else if (arg == "--memory-mb") {
        // The range check sets its own error, so its result is passed straight on.
        return parseNumberOption(arg, v, kMemoryRange, h.memoryMb, error);
    }
    return true;
}

// Takes `arg` when it is one of the local ad network's settings (`known` says so); false, with
// `error` set, on a bad value.
bool parseAdOption(Args& a, const std::string& arg, RunOptions& r, bool& known,
                   std::string& error) {
    engine::AdNetworkOverrides& ads = r.headlessOptions.ads;
    // Points at the setting to fill, with null for an argument that is not an ad option. The
    // settings are optionals, so a rate given as 0 stays distinct from one not given.
    std::optional<double>* target = arg == "--ads-fill"           ? &ads.fillRate
                                    : arg == "--ads-latency"      ? &ads.loadLatency
                                    : arg == "--ads-display-fail" ? &ads.displayFailureRate
                                                                  : nullptr;
    known = target != nullptr;
    if (!known) {
        return true;
    }
    std::string v;
    if (!a.value(arg, v, error)) {
        return false;
    }
    // Latency has a range of its own; the fill and display-failure rates share the other.
    const NumberRange<double>& range = arg == "--ads-latency" ? kLatencyRange : kRateRange;
    // Parsed into a local first, so a refused number leaves the optional as it was.
    double value = 0.0;
    if (!parseNumberOption(arg, v, range, value, error)) {
        return false;
    }
    *target = value;
    return true;
}

void addAutoplayer(RunOptions& r, std::string_view name) {
    // Keeps the names unique and in the order first given: "dialogs,gunner,dialogs" yields
    // dialogs, then gunner. This also holds across repeated options.
    if (std::find(r.autoplay.begin(), r.autoplay.end(), name) == r.autoplay.end()) {
        r.autoplay.emplace_back(name);
    }
}

// "--autoplay" brings in every autoplayer; "--autoplay=NAME,..." the ones named.
bool parseAutoplay(const std::string& arg, RunOptions& r, std::string& error) {
    const std::string_view option = "--autoplay";
    if (arg == option) {
        for (std::string_view name : autoplayerNames()) {
            addAutoplayer(r, name);
        }
        return true;
    }
    // Skips the ten characters of the option and the equals sign. The list is a view into arg, so
    // arg must live until the loop ends.
    std::string_view list = std::string_view(arg).substr(option.size() + 1);
    while (true) {
        const size_t comma = list.find(',');
        // Without a comma the count is npos, which takes all that is left. For "dialogs,gunner"
        // the first round takes "dialogs" and leaves "gunner"; the second finds no comma and
        // returns after adding it.
        const std::string_view name = list.substr(0, comma);
        if (!isAutoplayer(name)) {
            // The message lists the names that exist, gathered only when one is wrong. Names
            // before the wrong one are already added, but the parse as a whole fails.
            std::string known;
            for (std::string_view n : autoplayerNames()) {
                known += (known.empty() ? "" : ", ") + std::string(n);
            }
            error = "--autoplay: unknown autoplayer '" + echo(name) + "' (" + known + ")";
            return false;
        }
        addAutoplayer(r, name);
        if (comma == std::string_view::npos) {
            return true;
        }
        list = list.substr(comma + 1);
    }
}

// Offers each argument to the ad options, then to the device options, and last to the chain below.
// A helper answers twice: its result says whether parsing may go on, its flag whether the argument
// was its own. The result must be tested first, since a bad value comes with the flag set.
bool parseRun(Args& a, Options& o, std::string& error) {
    RunOptions& r = o.run;
    while (!a.done()) {
        const std::string arg = a.next();
        std::string v;
        bool deviceOption = false;
        bool adOption = false;
        if (!parseAdOption(a, arg, r, adOption, error)) {
            return false;
        }
        if (adOption) {
            continue;
        }
        if (!parseDeviceOption(a, arg, r, deviceOption, error)) {
            return false;
        }
        if (deviceOption) {
            continue;
        }
        if (arg == "--headless") {
            r.headless = true;
        } else if (arg == "--stats") {
            r.stats = true;
        } else if (arg == "--scene") {
            if (!a.value(arg, r.scene, error)) {
                return false;
            }
        } else if (arg == "--seconds") {
            if (!a.value(arg, v, error) ||
                !parseNumberOption(arg, v, kSecondsRange, r.seconds, error)) {
                return false;
            }
        } else if (arg == "--frames") {
            if (!a.value(arg, v, error) ||
                !parseNumberOption(arg, v, kFramesRange, r.frames, error)) {
                return false;
            }
        } else if (arg == "--seed") {
            if (!a.value(arg, v, error) || !parseNumberOption(arg, v, kSeedRange, r.seed, error)) {
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!a.value(arg, v, error)) {
                return false;
            }
            r.dataDir = v;
        } else if (arg == "--trace") {
            if (!a.value(arg, v, error)) {
                return false;
            }
            r.trace = v;
        } else if (arg == "--watch") {
            if (!a.value(arg, v, error)) {
                return false;
            }
            // Each watch is added to the list, whereas a repeated option with a single value keeps
            // the last one.
            r.watches.push_back(v);
        } else if (arg == "--assets") {
            if (!a.value(arg, v, error)) {
                return false;
            }
            o.assetsDir = v;
        } else if (arg == "--autoplay" || arg.starts_with("--autoplay=")) {
            // Names are accepted only after an equals sign. In "--autoplay gunner" the second word
            // is read as an argument of its own and refused as unknown.
            if (!parseAutoplay(arg, r, error)) {
                return false;
            }
        } else if (arg == "--level") {
            if (!a.value(arg, v, error) ||
                !parseNumberOption(arg, v, kLevelRange, r.level, error)) {
                return false;
            }
        } else if (arg == "--record" || arg == "--replay") {
            // Both take a file name and differ only in the field that receives it.
            if (!a.value(arg, v, error)) {
                return false;
            }
            (arg == "--record" ? r.record : r.replay) = v;
        } else if (arg == "--until") {
            if (!a.value(arg, v, error)) {
                return false;
            }
            if (v != "outcome") {
                error = "--until expects outcome, got '" + echo(v) + "'";
                return false;
            }
            r.until = RunOptions::Until::Outcome;
        } else {
            error = "unknown option for run: '" + echo(arg) + "'";
            return false;
        }
    }
    // Done after the loop, so the order of --level and --scene does not matter. A scene that was
    // named is kept; the gameplay scene fills in only when there is none.
    if (r.level >= 0 && r.scene.empty()) {
        r.scene = kGameplayScene;
    }
    // Also left to the end, because --screen may follow --safe-area and change what fits.
    return checkSafeArea(r.headlessOptions, error);
}

bool parseCheck(Args& a, Options& o, std::string& error) {
    while (!a.done()) {
        const std::string arg = a.next();
        if (arg == "--assets") {
            std::string v;
            if (!a.value(arg, v, error)) {
                return false;
            }
            o.assetsDir = v;
        } else if (arg.starts_with("--")) {
            error = "unknown option for check: '" + echo(arg) + "'";
            return false;
        } else {
            // What does not begin with two dashes is a path, kept in the order given. With none
            // the list stays empty.
            o.check.paths.emplace_back(arg);
        }
    }
    return true;
}

bool parseSettings(Args& a, Options& o, std::string& error) {
    SettingsOptions& s = o.settings;
    // Action, key and value are gathered first and sorted out after the loop, so options may stand
    // before, between or after them.
    std::vector<std::string> positional;
    while (!a.done()) {
        const std::string arg = a.next();
        if (arg == "--int" || arg == "--float") {
            const auto type =
                arg == "--int" ? SettingsOptions::Type::Int : SettingsOptions::Type::Float;
            // Repeating the same option is accepted; only asking for the other type after the
            // first is refused.
            if (s.type != SettingsOptions::Type::Auto && s.type != type) {
                error = "--int and --float ask for two types; give one of them";
                return false;
            }
            s.type = type;
        } else if (arg == "--data-dir") {
            std::string v;
            if (!a.value(arg, v, error)) {
                return false;
            }
            // The directory is drawn through Args, so it does not end up among the positional
            // arguments.
            s.dataDir = v;
        } else if (arg.starts_with("--")) {
            error = "unknown option for settings: '" + echo(arg) + "'";
            return false;
        } else {
            // A single dash is not taken for an option, so a negative number such as -5 can be
            // given as the value to set.
            positional.push_back(arg);
        }
    }
    if (positional.empty()) {
        error = "settings needs an action: list, get KEY or set KEY VALUE";
        return false;
    }
    s.action = positional[0];
    // Counts the action word itself, so list wants 1, get 2 and set 3, while 0 marks an unknown
    // action.
    const size_t wanted = s.action == "list"  ? 1
                          : s.action == "get" ? 2
                          : s.action == "set" ? 3
                                              : 0;
    if (wanted == 0) {
        error = "unknown settings action '" + echo(s.action) + "' (list, get, set)";
        return false;
    }
    if (positional.size() != wanted) {
        // Reports the count without the action word: "get" takes 1 argument, "set" takes 2 and
        // "list" takes 0. Only a wanted count of 2 gives the singular.
        error = "settings " + s.action + " takes " + std::to_string(wanted - 1) + " argument" +
                (wanted == 2 ? "" : "s");
        return false;
    }
    // The counts were checked above, so these positions exist. Positional arguments do not pass
    // through Args::value, so an empty value can be stored.
    if (wanted >= 2) {
        s.key = positional[1];
    }
    if (wanted == 3) {
        s.value = positional[2];
    }
    return true;
}

bool parseAnalytics(Args& a, Options& o, std::string& error) {
    while (!a.done()) {
        const std::string arg = a.next();
        std::string v;
        // The data directory is the one thing accepted here; a positional argument is refused like
        // an unknown option.
        if (arg != "--data-dir") {
            error = "unknown argument for analytics: '" + echo(arg) + "'";
            return false;
        }
        if (!a.value(arg, v, error)) {
            return false;
        }
        o.analytics.dataDir = v;
    }
    return true;
}

bool parseKinds(Args& a, Options& o, std::string& error) {
    while (!a.done()) {
        const std::string arg = a.next();
        if (arg == "--json") {
            o.kinds.json = true;
        } else if (arg.starts_with("--")) {
            error = "unknown option for kinds: '" + arg + "'";
            return false;
        } else if (!o.kinds.kind.empty()) {
            error = "kinds takes one kind at most, not '" + o.kinds.kind + "' and '" + arg + "'";
            return false;
        } else {
            // Left empty when no kind is named, which kindsCommand takes as a request for all of
            // them.
            o.kinds.kind = arg;
        }
    }
    return true;
}

// "A-B" (A at most B) or "A": level numbers in kLevelRange.
bool parseLevelRange(std::string_view text, int& first, int& last) {
    // "4-9" splits into 4 and 9, and "4" alone serves as both ends. A dash at the start or the end
    // leaves one side empty, which is refused as not a number, so "-4" and "4-" fail. "9-4" parses
    // but fails the order test, after both outputs have been written.
    const size_t dash = text.find('-');
    const std::string_view a = text.substr(0, dash);
    const std::string_view b = dash == std::string_view::npos ? a : text.substr(dash + 1);
    return parseNumberIn(a, kLevelRange.min, kLevelRange.max, first) &&
           parseNumberIn(b, kLevelRange.min, kLevelRange.max, last) && first <= last;
}

bool parseBalance(Args& a, Options& o, std::string& error) {
    BalanceOptions& b = o.balance;
    while (!a.done()) {
        const std::string arg = a.next();
        std::string v;
        if (arg == "--json" || arg == "--check") {
            (arg == "--json" ? b.json : b.check) = true;
            // The two flags take no value, so they are dealt with before one is drawn.
            continue;
        }
        // Refuses a foreign option before drawing a value, so the error names the option rather
        // than a missing value.
        if (arg != "--levels" && arg != "--seeds" && arg != "--limit" && arg != "--jobs" &&
            arg != "--scene" && arg != "--assets") {
            error = "unknown option for balance: '" + echo(arg) + "'";
            return false;
        }
        if (!a.value(arg, v, error)) {
            return false;
        }
        if (arg == "--levels" && !parseLevelRange(v, b.firstLevel, b.lastLevel)) {
            error = "--levels expects A-B or A, level numbers from 0 to 1000000 with A at most B "
                    "(4-9), got '" +
                    echo(v) + "'";
            return false;
        }
        // Each clause applies to its own option only, and is true only when that number was
        // refused; the number is stored on the way. The error is already set by then.
        if ((arg == "--seeds" && !parseNumberOption(arg, v, kSeedsRange, b.seeds, error)) ||
            (arg == "--limit" && !parseNumberOption(arg, v, kSecondsRange, b.limit, error)) ||
            (arg == "--jobs" && !parseNumberOption(arg, v, kJobsRange, b.jobs, error))) {
            return false;
        }
        if (arg == "--scene") {
            b.scene = v;
        } else if (arg == "--assets") {
            o.assetsDir = v;
        }
    }
    return true;
}

} // namespace

std::string echo(std::string_view input) {
    if (input.size() <= kEchoLimit) {
        return std::string(input);
    }
    // The text is longer than the limit here, so reading the byte at the cut stays inside it.
    size_t cut = kEchoLimit;
    // Back to the first byte of a UTF-8 character, so the line stays valid text.
    while (cut > 0 && (static_cast<unsigned char>(input[cut]) & 0xC0U) == 0x80U) {
        // A byte of the form 10xxxxxx continues a character. If a three-byte character fills bytes
        // 79 to 81, the byte at 80 is such a one, so the cut moves to 79 and the whole character
        // is dropped.
        --cut;
    }
    return std::string(input.substr(0, cut)) + "...";
}

template <class T> bool parseNumberIn(std::string_view text, T min, T max, T& out) {
    // Parsed into a local, so out keeps its old value on every failure and a caller's default
    // survives.
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x" stops short of the end, and an empty text, a
    // leading space or a plus sign is an error. Digits too large for the type fail here too,
    // before the range is looked at.
    if (ec != std::errc() || ptr != end) {
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars accepts "inf" and "nan". A nan is neither below min nor above max, so without
        // this test it would pass the range check.
        if (!std::isfinite(value)) {
            return false;
        }
    }
    if (value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

template <class T>
bool parseNumberOption(std::string_view option, std::string_view text, const NumberRange<T>& range,
                       T& out, std::string& error) {
    // The value is stored on success and the error is left alone; the message is put together only
    // for a refused value, with the input shortened by echo.
    if (parseNumberIn(text, range.min, range.max, out)) {
        return true;
    }
    error = std::string(option) + " expects " + range.what + " from " + boundText(range.min) +
            " to " + boundText(range.max) + ", got '" + echo(text) + "'";
    return false;
}

// The template bodies stand in this file, so other files link against the types instantiated here.
// Using either function elsewhere with a further type needs a line for it.
template bool parseNumberIn(std::string_view, int, int, int&);
template bool parseNumberOption(std::string_view, std::string_view, const NumberRange<int>&, int&,
                                std::string&);
template bool parseNumberOption(std::string_view, std::string_view, const NumberRange<int64_t>&,
                                int64_t&, std::string&);
template bool parseNumberOption(std::string_view, std::string_view, const NumberRange<uint64_t>&,
                                uint64_t&, std::string&);
template bool parseNumberOption(std::string_view, std::string_view, const NumberRange<double>&,
                                double&, std::string&);

bool parseScreenSize(std::string_view text, int& width, int& height) {
    // Splits at the first x of either case: "1080x2340" gives 1080 and 2340. A second x stays in
    // the height part and makes it fail, as does a missing side. The width may already be written
    // when the height is refused.
    const size_t x = text.find_first_of("xX");
    return x != std::string_view::npos &&
           parseNumberIn(text.substr(0, x), 1, kMaxScreenSide, width) &&
           parseNumberIn(text.substr(x + 1), 1, kMaxScreenSide, height);
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Help is recognised as the first argument only, and whatever follows it is ignored.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        o.command = Options::Command::Help;
        return o;
    }
    // The arguments without the command word. Args refers to this vector, so it has to stay alive
    // while the parser runs.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    Args a(rest);
    const std::string& command = args[0];
    // Stays false for an unknown command, which thus leaves by the same way as a failed parser,
    // with the error set.
    bool ok = false;
    if (command == "run") {
        o.command = Options::Command::Run;
        ok = parseRun(a, o, error);
    } else if (command == "check") {
        o.command = Options::Command::Check;
        ok = parseCheck(a, o, error);
    } else if (command == "settings") {
        o.command = Options::Command::Settings;
        ok = parseSettings(a, o, error);
    } else if (command == "analytics") {
        o.command = Options::Command::Analytics;
        ok = parseAnalytics(a, o, error);
    } else if (command == "kinds") {
        o.command = Options::Command::Kinds;
        ok = parseKinds(a, o, error);
    } else if (command == "balance") {
        o.command = Options::Command::Balance;
        ok = parseBalance(a, o, error);
    } else {
        error = "unknown command '" + echo(command) + "'";
    }
    if (!ok) {
        // The partly filled options are dropped, so a caller never sees the values read before the
        // mistake.
        return std::nullopt;
    }
    return o;
}

// One literal for both uses: main prints it to stdout for help and to stderr after an error. It
// opens right after the parenthesis and ends with a newline, so callers add neither. Defaults and
// ranges are written out as plain text here, so a change to one of them has to be repeated in it.
const char* usage() {
    return R"(usage:
  convoy run [--headless] [--scene NAME|FILE] [--seconds S] [--frames N] [--seed N]
             [--data-dir DIR] [--trace FILE] [--watch EXPR]... [--stats] [--assets DIR]
             [--input FILE] [--screen WxH] [--safe-area X,Y,W,H] [--offline] [--memory-mb N]
             [--ads-fill RATE] [--ads-latency S] [--ads-display-fail RATE]
             [--autoplay[=NAME,...]] [--until outcome] [--level N] [--record FILE]
  convoy run --replay FILE [--trace FILE] [--assets DIR]
  convoy play [--windowed WxH] [--fullscreen] [--screenshot FILE [--at S]]
              [every option of run but --headless and --frames]
  convoy check [FILE|DIR ...] [--assets DIR]
  convoy settings list|get KEY|set KEY VALUE [--int|--float] [--data-dir DIR]
  convoy analytics [--data-dir DIR]
  convoy kinds [KIND] [--json]
  convoy balance [--levels A-B] [--seeds N] [--json] [--check] [--limit S] [--jobs N]
                 [--scene NAME|FILE] [--assets DIR]
  convoy --help

run       plays the game; headless (no window) on machines without a display. It ends at the
          first of --seconds (unscaled game time) and --frames, or when the game quits.
          --scene takes a name from the build's scene list or a scene file.
          --watch '#id:Kind.field', '#id.active' or 'timescale' reports each change of a value.
          --stats ends with: frames=N game_s=S wall_s=W fps=F launch_ms=L peak_mb=M
          --input plays an input script (docs/input-script.md); --screen (default 1280x720)
          and --safe-area (default the whole screen) set the screen in pixels; --offline
          starts without a network; --memory-mb reports that memory size to the game.
          --ads-fill, --ads-latency and --ads-display-fail override the local ad network's
          fill rate (0..1), load latency (seconds) and display-failure rate (0..1).
          --autoplay brings in automatic players (gunner: aims the gun at the nearest target
          in range and holds fire while it is in view; dialogs: presses the objective dialog's
          OK and the complete dialog's next); --until outcome ends the run at the first level
          outcome, and a run that reaches its limits first exits 3.
          --level N plays gameplay level N, selected and open, in a scratch copy of the store.
          --record FILE writes a replay of the run; --replay FILE plays one headless and says
          "replay matches" (exit 0) or the first frame that differs (exit 1).
play      plays the game in a window; --screenshot saves a PNG of the frame at --at seconds
          of unscaled time (default 0) and the run goes on; F3 shows the frame times.
          Plain `convoy` plays from the first scene when there is a display, else runs the
          headless demo.
check     validates the assets' files, each with the reader of its kind, known by its folder
          (scenes/, templates/, materials/, ...) or name (clips.json, ...); default: the whole
          assets folder. Exit 0 when all are valid, 1 with one line per problem otherwise.
settings  reads and writes the stored settings; without --int or --float an existing key keeps
          its type and a new one is an integer when the value reads as one.
analytics lists the analytics events queued in the data directory, oldest first, one JSON
          object a line.
kinds     describes every component kind, or KIND: its fields (type and default), the values
          it reports and its operations (argument types); --json as one JSON document.
balance   plays every level (--levels) headless with --autoplay and with --autoplay=dialogs for
          seeds 1 to N (default 3), runs spread over the cores, and prints one row a level;
          a run without an outcome after --limit seconds (default 900) counts as lost.
          --check exits 1 with one line per broken expectation of the levels.
The data directory defaults to $XDG_DATA_HOME/convoy (~/.local/share/convoy).
Numbers are finite and lie in the ranges of docs/cli.md (--seconds and --at: 0 to 1000000).
)";
}

// Only builds the path; nothing is created or looked up. A variable that is set but empty counts
// as unset, which avoids a path relative to the working directory by accident. With HOME as
// /home/u and no XDG_DATA_HOME the result is /home/u/.local/share/convoy; with neither it is a
// folder under the working directory.
std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "convoy";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "convoy";
    }
    return std::filesystem::current_path() / ".convoy-data";
}

// The directory given wins over the environment variable, and that wins over the source tree. The
// last is a macro, fixed when the program is compiled. The path is returned without a test that it
// exists.
std::filesystem::path resolveAssetsDir(const std::filesystem::path& given) {
    if (!given.empty()) {
        return given;
    }
    if (const char* env = std::getenv("CONVOY_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    return std::filesystem::path(CONVOY_SOURCE_DIR) / "assets";
}

} // namespace app
