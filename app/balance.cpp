/*
 * Measures how hard a scene's levels are by playing them in child processes and summing up the
 * results. The scene file is read first for each level's facts, then a job is made for each
 * pairing of level, autoplay mode and seed. Runner keeps a limited number of children going and
 * turns each trace into a RunResult stored in its level's LevelRuns. Once the runs are over, those
 * results are reduced to rows, held against the expectations and printed as a table or JSON. Jobs,
 * results and report all share one vector of LevelRuns, which must be sized before the first child
 * starts.
 */
#include "app/balance.h"

#include "app/scratch_store.h"
#include "app/session.h"
#include "engine/data/scene_reader.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"
#include "game/kinds.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so that the children
// get this process's environment.
extern char** environ;

namespace app {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// From this level on, the presser alone must lose.
constexpr int kPresserLosesFrom = 5;
// The most the gunner's median VIP health may rise over the level before.
constexpr double kMostRise = 10.0;

// [SECTION] What the scene says

const engine::ComponentDesc* findComponent(const engine::ObjectDesc& object,
                                           std::string_view kind) {
    // An object's own components are tried before its children, depth first, so the match nearest
    // the top of a branch wins. The pointer returned points into the scene description and is good
    // only as long as that is.
    for (const engine::ComponentDesc& c : object.components) {
        if (c.kind != nullptr && std::string_view(c.kind->name) == kind) {
            return &c;
        }
    }
    for (const engine::ObjectDesc& child : object.children) {
        if (const auto* found = findComponent(child, kind)) {
            return found;
        }
    }
    return nullptr;
}

const engine::ComponentDesc* findComponent(const engine::SceneDesc& scene, std::string_view kind) {
    for (const engine::ObjectDesc& root : scene.roots) {
        if (const auto* found = findComponent(root, kind)) {
            return found;
        }
    }
    return nullptr;
}

// The same depth-first walk as findComponent, matching the object's id; with a repeated id the
// first in file order is found.
const engine::ObjectDesc* findObject(const engine::ObjectDesc& object, std::string_view id) {
    if (object.id == id) {
        return &object;
    }
    for (const engine::ObjectDesc& child : object.children) {
        if (const auto* found = findObject(child, id)) {
            return found;
        }
    }
    return nullptr;
}

const engine::ObjectDesc* findObject(const engine::SceneDesc& scene, std::string_view id) {
    for (const engine::ObjectDesc& root : scene.roots) {
        if (const auto* found = findObject(root, id)) {
            return found;
        }
    }
    return nullptr;
}

// The value a component's file gives `field`; null when the file leaves it out.
Json fieldOf(const engine::ComponentDesc& component, std::string_view field) {
    // The value is returned as a copy. A missing field becomes a JSON null, which fails the
    // callers' is_array tests, so they need no separate check for it.
    for (const engine::FieldValue& v : component.fields) {
        if (v.name == field) {
            return v.value;
        }
    }
    return nullptr;
}

// A level model that plays a script of its own: the demo waves or a walking level's tasks.
bool isScripted(const engine::SceneDesc& scene, const Json& ref) {
    // Only a string that starts with "#" refers to an object of this scene: "#12" looks up the id
    // "12". Any other value, null included, counts as not scripted.
    if (!ref.is_string() || !ref.get<std::string>().starts_with("#")) {
        return false;
    }
    const auto* model = findObject(scene, ref.get<std::string>().substr(1));
    if (model == nullptr) {
        return false;
    }
    return std::any_of(model->components.begin(), model->components.end(),
                       [](const engine::ComponentDesc& c) {
                           // A component may have no kind, so the pointer is tested before its
                           // name is read.
                           if (c.kind == nullptr) {
                               return false;
                           }
                           const std::string_view kind = c.kind->name;
                           return kind == "DemoLevel" || kind == "TaskHandeler";
                       });
}

struct SceneFacts {
    // Indexed by level number: entry i is built from element i of the controller's Levels.
    std::vector<LevelFacts> levels;
    // Kept apart from the levels, since the table can be shorter or longer than their list;
    // checkReward quotes it.
    size_t tableSize = 0;
};

// The scene's file: a name of the build's list, else a file. Empty when it is neither.
fs::path sceneFile(const std::string& scene, const fs::path& assetsDir) {
    // Reading the list may log, and this log does not echo. A name found in the list wins over a
    // file of the same name in the working directory.
    engine::Log quiet;
    quiet.setEcho(false);
    const auto names = engine::readBuildList(assetsDir, quiet);
    if (std::find(names.begin(), names.end(), scene) != names.end()) {
        return assetsDir / "scenes" / (scene + ".json");
    }
    std::error_code ec;
    return fs::is_regular_file(scene, ec) ? fs::path(scene) : fs::path();
}

// The levels of the scene's gameplay controller and the wallet's reward table, read from the
// file as `run` would load it. Null, with the exit code set and its lines printed, when the
// scene cannot be played.
std::optional<SceneFacts> readSceneFacts(const BalanceOptions& b, const fs::path& assetsDir,
                                         int& exitCode) {
    // Set up front so that the early returns for a missing scene or controller carry 2. Problems
    // inside the scene file change it to 1, and only the end of the function sets 0.
    exitCode = 2;
    const fs::path file = sceneFile(b.scene, assetsDir);
    if (file.empty()) {
        fail("--scene '" + echo(b.scene) + "' is neither a scene of the build's list nor a file");
        return std::nullopt;
    }
    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    // Nothing is played in this runtime; it is here because the scene reader needs its assets.
    engine::Runtime rt(kinds, {assetsDir});
    engine::installHeadlessModels(rt);
    rt.log().setEcho(false);
    std::vector<std::string> errors;
    const auto scene =
        engine::readSceneFile(file, file.stem().string(), kinds, rt.assets(), errors);
    // One reported error is enough to refuse the scene, even when the reader still returned a
    // description.
    if (!scene || !errors.empty()) {
        for (const std::string& e : errors) {
            std::fprintf(stderr, "%s\n", e.c_str());
        }
        exitCode = 1;
        return std::nullopt;
    }
    const auto* controller = findComponent(*scene, "GameplayScript_Handler");
    if (controller == nullptr) {
        fail("balance: the scene '" + echo(b.scene) + "' has no GameplayScript_Handler");
        return std::nullopt;
    }
    SceneFacts facts;
    std::vector<int> table;
    if (const auto* wallet = findComponent(*scene, "StoreScriptHandler")) {
        if (const Json rewards = fieldOf(*wallet, "rewardPerLevels"); rewards.is_array()) {
            table = rewards.get<std::vector<int>>();
        }
    }
    facts.tableSize = table.size();
    const Json levels = fieldOf(*controller, "Levels");
    // A missing or non-array Levels gives zero levels here, without a message; levelsToPlay then
    // reports that the scene has none.
    const size_t count = levels.is_array() ? levels.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        LevelFacts level;
        level.level = static_cast<int>(i);
        level.scripted = isScripted(*scene, levels[i]);
        // Levels past the end of the table keep an empty reward. With 10 levels and 8 entries,
        // levels 8 and 9 have none, and --check names them.
        if (i < table.size()) {
            level.reward = table[i];
        }
        facts.levels.push_back(level);
    }
    exitCode = 0;
    return facts;
}

// [SECTION] The runs

struct Job {
    // An index into the vector of levels being played, not the level's number: when levels 3 to 5
    // are asked for, level 3 has index 0.
    size_t level = 0;
    bool presser = false;
    // Seeds count from 1, and store subtracts 1 to find the result's slot.
    int seed = 1;
    fs::path trace;
    fs::path errors;
};

// Fixed notation keeps an exponent out of the argument, and without a precision to_chars writes
// the shortest digits that read back as the same double: 120.0 becomes "120".
std::string fixedNumber(double value) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, r.ptr);
}

// The child `convoy run` of one job: the level tried in its scratch store, copied from
// `playerDir` (empty, so no player's progress or coins enter the figures).
std::vector<std::string> runArguments(const Job& job, const BalanceOptions& b, int level,
                                      const fs::path& assetsDir, const fs::path& playerDir) {
    // The first entry is argv[0], the program's name, not an argument. The run ends at the level's
    // outcome or after the limit, whichever comes first. Only the autoplay argument differs
    // between the two modes, so their results can be compared seed by seed.
    return {"convoy",
            "run",
            "--headless",
            "--scene",
            b.scene,
            "--assets",
            assetsDir.string(),
            "--data-dir",
            playerDir.string(),
            "--level",
            std::to_string(level),
            job.presser ? "--autoplay=dialogs" : "--autoplay",
            "--until",
            "outcome",
            "--seconds",
            fixedNumber(b.limit),
            "--seed",
            std::to_string(job.seed),
            "--trace",
            job.trace.string()};
}

// Starts `args` on this binary, its output to nowhere and its errors to `errors`; -1 when it
// cannot start.
pid_t spawn(const fs::path& exe, const std::vector<std::string>& args, const fs::path& errors) {
    // The actions are carried out in the child before the program starts. Input from /dev/null
    // means a child cannot wait on the terminal, and each child has its own error file, so
    // messages of parallel runs do not mix.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers borrow the strings in `args`, which outlive the call. posix_spawn takes
    // non-const pointers but does not write through them, hence the cast.
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument list has to end in a null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno, and leaves `pid` unspecified
    // on failure, so -1 is returned explicitly.
    const int started = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Blank lines are passed over, so a trailing one does not hide the message. A file that cannot be
// opened gives an empty string.
std::string lastLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

// The first "outcome" line of a trace; null when there is none.
Json firstOutcome(const fs::path& trace) {
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // The cheap text search spares parsing every line of a long trace. It relies on the trace
        // being written without a space after the colon.
        if (line.find("\"kind\":\"outcome\"") != std::string::npos) {
            // With exceptions off, a malformed line gives a discarded value instead of a throw.
            // That is not an object, so resultOf handles it like a missing outcome.
            return Json::parse(line, nullptr, false);
        }
    }
    return nullptr;
}

double numberOr0(const Json& outcome, const char* key) {
    // Indexing a const object by an absent key is undefined, so contains comes first. The
    // conditional yields a temporary, which the reference keeps alive to the end of the function.
    const Json& v = outcome.contains(key) ? outcome[key] : Json();
    return v.is_number() ? v.get<double>() : 0.0;
}

RunResult resultOf(const Json& outcome, double limit) {
    RunResult r;
    // No outcome means the limit was reached, so the run enters the time median at the full limit:
    // with a limit of 120, as 120 s.
    if (!outcome.is_object()) {
        r.timedOut = true;
        r.time = limit;
        return r;
    }
    r.won = outcome.value("result", "") == "complete";
    r.time = numberOr0(outcome, "t");
    // A win with health below zero counts as 0, and so does a loss whatever health it reports.
    // Coins, shots and kills are kept for lost runs too.
    r.vipHealth = r.won ? std::max(0.0, numberOr0(outcome, "vipHealth")) : 0.0;
    r.paid = numberOr0(outcome, "paid");
    r.shots = numberOr0(outcome, "shots");
    r.kills = numberOr0(outcome, "kills");
    if (outcome.contains("unlocked") && outcome["unlocked"].is_number_integer()) {
        r.unlocked = outcome["unlocked"].get<int>();
    }
    return r;
}

std::string describeJob(const Job& job, int level) {
    return "level " + std::to_string(level) + ", seed " + std::to_string(job.seed) + ", " +
           (job.presser ? "--autoplay=dialogs" : "--autoplay");
}

// Why a child's run says nothing of its level (it crashed, or refused to start); empty when it
// ended at an outcome (exit 0) or at its limit (exit 3).
std::string runProblem(int status, const Job& job, int level) {
    // `status` is waitpid's packed value, so the exit code must be taken out with the macros, and
    // only after WIFEXITED holds. Code 3 is no problem here: its trace has no outcome, and
    // resultOf makes it a timeout.
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)) {
        return {};
    }
    const std::string how = WIFSIGNALED(status)
                                ? "was ended by signal " + std::to_string(WTERMSIG(status))
                                : "exited with code " + std::to_string(WEXITSTATUS(status));
    const std::string said = lastLine(job.errors);
    return "balance: the run of " + describeJob(job, level) + " " + how +
           (said.empty() ? "" : ": " + said);
}

// Works on one thread; the parallelism is all in the child processes, so the results need no lock.
// It keeps references to the options and the scratch directory, and both must outlive it.
class Runner {
public:
    Runner(const BalanceOptions& b, fs::path assetsDir, const ScratchDataDir& scratch)
        : options_(b), assetsDir_(std::move(assetsDir)), scratch_(scratch),
          exe_(fs::read_symlink("/proc/self/exe")) {}

    // Plays every job, `atOnce` at a time; the results land in `levels`. False when a run could
    // not be played (each said in one line); its result counts as lost.
    bool play(const std::vector<Job>& jobs, std::vector<LevelRuns>& levels, size_t atOnce) {
        // Maps each live child to its job. The pointers go into `jobs`, which is not changed while
        // playing, so they stay valid.
        std::map<pid_t, const Job*> running;
        size_t next = 0;
        bool allPlayed = true;
        while (next < jobs.size() || !running.empty()) {
            // Fills the free slots. With 10 jobs, 4 at a time, four start at once and then one
            // more for each child that ends.
            while (next < jobs.size() && running.size() < atOnce) {
                const Job& job = jobs[next++];
                const pid_t pid = start(job, levels[job.level].facts.level);
                if (pid < 0) {
                    fail("balance: cannot start the run of " +
                         describeJob(job, levels[job.level].facts.level));
                    allPlayed = false;
                    // A default result is a lost one. The job takes no slot, so the loop goes
                    // straight on to the next.
                    store(job, RunResult{}, levels);
                    continue;
                }
                running[pid] = &job;
            }
            // Reached when the last jobs could not start and no child is left. Waiting would only
            // fail, so control goes back to the outer test, which ends the loop.
            if (running.empty()) {
                continue;
            }
            int status = 0;
            // Waits for whichever child ends first, so results come in out of job order; the map
            // tells which job it was.
            const pid_t done = waitpid(-1, &status, 0);
            if (done < 0) {
                // A signal interrupted the wait and no child was collected, so it is tried again.
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            const auto it = running.find(done);
            if (it == running.end()) {
                continue;
            }
            const Job& job = *it->second;
            running.erase(it);
            // finish stands on the left so that it runs for every child. The other way round, one
            // earlier failure would short-circuit it and later results would not be stored.
            allPlayed = finish(job, status, levels) && allPlayed;
        }
        return allPlayed;
    }

private:
    pid_t start(const Job& job, int level) const {
        return spawn(exe_, runArguments(job, options_, level, assetsDir_, scratch_.path()),
                     job.errors);
    }

    // The order matters: the error file and the trace must both be read before they are removed.
    // Removing them after each run keeps the scratch directory from filling up, and the error_code
    // overload means a failed removal does not throw.
    bool finish(const Job& job, int status, std::vector<LevelRuns>& levels) const {
        const std::string problem = runProblem(status, job, levels[job.level].facts.level);
        RunResult result;
        if (problem.empty()) {
            result = resultOf(firstOutcome(job.trace), options_.limit);
        } else {
            fail(problem);
        }
        std::error_code ec;
        fs::remove(job.trace, ec);
        fs::remove(job.errors, ec);
        store(job, result, levels);
        return problem.empty();
    }

    // Each job has a slot of its own, so the order in which children end does not matter.
    // levelsToPlay must have sized both vectors to the number of seeds.
    static void store(const Job& job, const RunResult& result, std::vector<LevelRuns>& levels) {
        LevelRuns& runs = levels[job.level];
        (job.presser ? runs.presser : runs.gunner)[static_cast<size_t>(job.seed - 1)] = result;
    }

    const BalanceOptions& options_;
    fs::path assetsDir_;
    const ScratchDataDir& scratch_;
    fs::path exe_;
};

// Every level, mode and seed. The presser's runs go first: they are the ones that most often play
// on to the limit, so starting them early keeps the last runs from waiting on a long one.
std::vector<Job> jobsFor(const std::vector<LevelRuns>& levels, int seeds, const fs::path& dir) {
    std::vector<Job> jobs;
    for (const bool presser : {true, false}) {
        for (size_t i = 0; i < levels.size(); ++i) {
            for (int seed = 1; seed <= seeds; ++seed) {
                // Level, mode and seed make the name unique, as in "3-presser-2.jsonl", so
                // children running side by side do not write to the same file.
                const std::string name = std::to_string(levels[i].facts.level) +
                                         (presser ? "-presser-" : "-gunner-") +
                                         std::to_string(seed);
                jobs.push_back({i, presser, seed, dir / (name + ".jsonl"), dir / (name + ".err")});
            }
        }
    }
    return jobs;
}

// [SECTION] The report

double median(std::vector<double> values) {
    // The vector is taken by value, so sorting leaves the caller's order alone. An even count
    // averages the middle two: 10, 40, 20, 30 gives (20 + 30) / 2 = 25.
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

template <class F> std::vector<double> each(const std::vector<RunResult>& runs, F figure) {
    std::vector<double> values;
    for (const RunResult& r : runs) {
        values.push_back(figure(r));
    }
    return values;
}

int winsOf(const std::vector<RunResult>& runs) {
    return static_cast<int>(
        std::count_if(runs.begin(), runs.end(), [](const RunResult& r) { return r.won; }));
}

// 12 for a whole number, else one decimal: the figures are coins, counts and medians of them.
std::string figure(double value) {
    char text[32];
    // A value that survives the trip through an integer is whole, so 12.0 prints as "12" and 12.5
    // as "12.5".
    if (value == static_cast<double>(static_cast<long long>(value))) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.1f", value);
    }
    return text;
}

std::string oneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

void printTable(const std::vector<LevelRow>& rows) {
    // The header's column widths match those of the row format below; change them together.
    std::printf("%5s %7s %8s %8s %7s %6s %6s %8s %7s %6s\n", "level", "gunner", "vip_low",
                "vip_med", "time_s", "coins", "opens", "presser", "shots", "kills");
    for (const LevelRow& r : rows) {
        const std::string gunner = std::to_string(r.gunnerWins) + "/" + std::to_string(r.runs);
        const std::string presser = std::to_string(r.presserWins) + "/" + std::to_string(r.runs);
        const std::string opens = r.opens ? std::to_string(*r.opens) : "-";
        std::printf("%5d %7s %8s %8s %7s %6s %6s %8s %7s %6s\n", r.level, gunner.c_str(),
                    oneDecimal(r.vipLowest).c_str(), oneDecimal(r.vipMedian).c_str(),
                    oneDecimal(r.timeMedian).c_str(), figure(r.paidMedian).c_str(), opens.c_str(),
                    presser.c_str(), figure(r.shotsMedian).c_str(), figure(r.killsMedian).c_str());
    }
}

// The numbers go out unrounded, unlike the table's. The ordered JSON type keeps the keys in the
// order written here.
Json jsonOf(const LevelRow& r) {
    return {{"level", r.level},
            {"runs", r.runs},
            {"gunnerWins", r.gunnerWins},
            {"vipHealthLowest", r.vipLowest},
            {"vipHealthMedian", r.vipMedian},
            {"timeMedian", r.timeMedian},
            {"coinsPaid", r.paidMedian},
            {"opens", r.opens ? Json(*r.opens) : Json(nullptr)},
            {"presserWins", r.presserWins},
            {"shotsMedian", r.shotsMedian},
            {"killsMedian", r.killsMedian}};
}

void printJson(const BalanceOptions& b, const std::vector<LevelRow>& rows,
               const std::vector<std::string>* problems) {
    Json report = {{"scene", b.scene}, {"seeds", b.seeds}, {"limit", b.limit}};
    Json list = Json::array();
    for (const LevelRow& r : rows) {
        list.push_back(jsonOf(r));
    }
    report["levels"] = std::move(list);
    // Without --check the pointer is null and the key is left out. With it, an empty list says the
    // check ran and found nothing.
    if (problems != nullptr) {
        report["problems"] = *problems;
    }
    std::printf("%s\n", report.dump(2).c_str());
}

// "seed 2 failed at 48.2 s, seed 3 reached the limit"
std::string lostSeeds(const std::vector<RunResult>& runs) {
    std::string text;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].won) {
            continue;
        }
        // Results are stored by seed, so index 0 is seed 1.
        text += (text.empty() ? "" : ", ") + std::string("seed ") + std::to_string(i + 1) +
                (runs[i].timedOut ? " reached the limit"
                                  : " failed at " + oneDecimal(runs[i].time) + " s");
    }
    return text;
}

// Adds at most one line, for the first case that applies. The last case looks at won gunner runs
// only, so a lost run that paid nothing is no complaint.
void checkReward(const LevelRuns& runs, size_t tableSize, std::vector<std::string>& out) {
    const std::string level = "level " + std::to_string(runs.facts.level);
    if (!runs.facts.reward) {
        out.push_back(level + ": no reward: the wallet's rewardPerLevels has " +
                      std::to_string(tableSize) + " entries");
    } else if (*runs.facts.reward <= 0) {
        out.push_back(level + ": the wallet's rewardPerLevels pays " +
                      std::to_string(*runs.facts.reward));
    } else if (std::any_of(runs.gunner.begin(), runs.gunner.end(),
                           [](const RunResult& r) { return r.won && r.paid <= 0.0; })) {
        out.push_back(level + ": a won run paid no coins, though rewardPerLevels pays " +
                      std::to_string(*runs.facts.reward));
    }
}

} // namespace

LevelRow rowOf(const LevelRuns& runs) {
    LevelRow row;
    row.level = runs.facts.level;
    row.runs = static_cast<int>(runs.gunner.size());
    row.gunnerWins = winsOf(runs.gunner);
    // Lost runs take part with health 0. Healths of 60, 0 and 80 give a lowest of 0 and a median
    // of 60, so a single loss shows in the lowest but may not move the median.
    const auto health = each(runs.gunner, [](const RunResult& r) { return r.vipHealth; });
    row.vipLowest = health.empty() ? 0.0 : *std::min_element(health.begin(), health.end());
    row.vipMedian = median(health);
    row.timeMedian = median(each(runs.gunner, [](const RunResult& r) { return r.time; }));
    row.paidMedian = median(each(runs.gunner, [](const RunResult& r) { return r.paid; }));
    // Counts only a win that unlocked beyond its own level: on level 3 a stored 4 gives 4, while a
    // stored 3 gives nothing. If seeds differ, the last one in order is kept.
    for (const RunResult& r : runs.gunner) {
        if (r.won && r.unlocked && *r.unlocked > runs.facts.level) {
            row.opens = *r.unlocked;
        }
    }
    row.presserWins = winsOf(runs.presser);
    row.shotsMedian = median(each(runs.gunner, [](const RunResult& r) { return r.shots; }));
    row.killsMedian = median(each(runs.gunner, [](const RunResult& r) { return r.kills; }));
    return row;
}

std::vector<std::string> brokenExpectations(const std::vector<LevelRuns>& levels,
                                            size_t tableSize) {
    std::vector<std::string> out;
    // The last level that passed the difficulty filter, not simply the one before. If level 4 is
    // scripted, level 5 is compared with level 3, so the levels must come in ascending order.
    const LevelRuns* measuredBefore = nullptr;
    for (const LevelRuns& runs : levels) {
        const LevelRow row = rowOf(runs);
        const std::string level = "level " + std::to_string(row.level);
        if (row.gunnerWins < row.runs) {
            out.push_back(level + ": the gunner wins " + std::to_string(row.gunnerWins) + " of " +
                          std::to_string(row.runs) + " seeds (" + lostSeeds(runs.gunner) + ")");
        }
        if (row.level >= kPresserLosesFrom && row.presserWins > 0) {
            out.push_back(level + ": the presser alone wins " + std::to_string(row.presserWins) +
                          " of " + std::to_string(row.runs) + " seeds; from level " +
                          std::to_string(kPresserLosesFrom) + " on it must lose");
        }
        checkReward(runs, tableSize, out);
        // Difficulty is measured on levels 1 up where the VIP takes fire.
        if (row.level < 1 || runs.facts.scripted) {
            continue;
        }
        if (measuredBefore != nullptr) {
            const LevelRow before = rowOf(*measuredBefore);
            // Only a rise is limited; a fall of whatever size passes. After a median of 40.0, 50.0
            // is still accepted and 50.1 is reported.
            if (row.vipMedian > before.vipMedian + kMostRise) {
                out.push_back(level + ": the gunner's median VIP health left, " +
                              oneDecimal(row.vipMedian) + ", rises " +
                              oneDecimal(row.vipMedian - before.vipMedian) + " over level " +
                              std::to_string(before.level) + "'s " + oneDecimal(before.vipMedian) +
                              " (at most " + oneDecimal(kMostRise) + ")");
            }
        }
        // Moves on even when this level broke the rule, so each level is held against its nearest
        // measured predecessor and one jump is reported once.
        measuredBefore = &runs;
    }
    return out;
}

namespace {

// The levels `b` asks for, each with room for its seeds' results; empty, with its line printed,
// when the scene does not have them.
std::vector<LevelRuns> levelsToPlay(const BalanceOptions& b, const SceneFacts& facts) {
    const int count = static_cast<int>(facts.levels.size());
    // A negative last level stands for the scene's last one: with 8 levels that is 7. Asking for 9
    // there is refused rather than cut down to 7.
    const int last = b.lastLevel < 0 ? count - 1 : b.lastLevel;
    if (count == 0 || last >= count) {
        fail("balance: --levels " + std::to_string(b.firstLevel) + "-" + std::to_string(last) +
             ": '" + echo(b.scene) + "' has " +
             (count == 0 ? "no levels" : "levels 0 to " + std::to_string(count - 1)));
        return {};
    }
    std::vector<LevelRuns> levels;
    const auto seeds = static_cast<size_t>(b.seeds);
    for (int level = b.firstLevel; level <= last; ++level) {
        // The result vectors get their full size here, since Runner::store writes by index and
        // does not grow them.
        levels.push_back({facts.levels[static_cast<size_t>(level)], std::vector<RunResult>(seeds),
                          std::vector<RunResult>(seeds)});
    }
    return levels;
}

// Prints the report, with --check its lines too; the broken expectations.
std::vector<std::string> printReport(const BalanceOptions& b, const std::vector<LevelRuns>& levels,
                                     size_t tableSize) {
    std::vector<LevelRow> rows;
    for (const LevelRuns& runs : levels) {
        rows.push_back(rowOf(runs));
    }
    // Worked out with or without --check; the flag decides whether the lines are shown and whether
    // they affect the exit code.
    const auto problems = brokenExpectations(levels, tableSize);
    // In JSON mode the problems go inside the document, so standard output stays one parseable
    // value.
    if (b.json) {
        printJson(b, rows, b.check ? &problems : nullptr);
        return problems;
    }
    printTable(rows);
    if (b.check) {
        for (const std::string& p : problems) {
            std::printf("%s\n", p.c_str());
        }
    }
    return problems;
}

} // namespace

int balanceCommand(const Options& options) {
    const BalanceOptions& b = options.balance;
    const fs::path assetsDir = fs::absolute(resolveAssetsDir(options.assetsDir));
    int exitCode = 0;
    const auto facts = readSceneFacts(b, assetsDir, exitCode);
    if (!facts) {
        return exitCode;
    }
    std::vector<LevelRuns> levels = levelsToPlay(b, *facts);
    if (levels.empty()) {
        return 2;
    }
    std::string error;
    // This one directory is both the player directory given to every child and the place of their
    // traces and error files, so it must stay alive until play returns.
    const auto scratch = ScratchDataDir::make(error);
    if (!scratch) {
        fail(error);
        return 2;
    }
    const std::vector<Job> jobs = jobsFor(levels, b.seeds, scratch->path());
    // hardware_concurrency may return 0 when the count is unknown, and play needs at least one
    // slot to make progress.
    const size_t cores = std::max(1U, std::thread::hardware_concurrency());
    // More slots than jobs would be of no use: 6 jobs on 16 cores run 6 at a time.
    const size_t atOnce = std::min(jobs.size(), b.jobs > 0 ? static_cast<size_t>(b.jobs) : cores);
    const auto start = std::chrono::steady_clock::now();
    const bool allPlayed = Runner(b, assetsDir, *scratch).play(jobs, levels, atOnce);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Goes to standard error so that standard output holds only the report.
    std::fprintf(stderr, "balance: %zu runs, %zu at a time, in %.1f s of wall time\n", jobs.size(),
                 atOnce, wall);
    const auto problems = printReport(b, levels, facts->tableSize);
    // A run that could not be played gives 1 even without --check, though the report is still
    // printed. Broken expectations count only with --check.
    return !allPlayed || (b.check && !problems.empty()) ? 1 : 0;
}

} // namespace app
