/*
 * Records a run as a text file with one JSON object a line, and plays such a file back to see
 * whether the game reaches the same state. While recording, a wrapped input backend collects
 * events and a frame observer writes them out with digests of the game's state. For playback,
 * readReplay sorts the lines into maps keyed by frame number, ReplayBackend feeds the events back
 * in, and an observer compares each recorded digest with a new one from digestOf. Both directions
 * rely on the runtime clock's frame count, on the same event names and on the same digest fields,
 * so a change to one side has to be matched on the other. The header has to be the first line,
 * before any frame is recorded.
 */
#include "app/replay.h"

#include "app/scratch_store.h"
#include "app/session.h"
#include "engine/input/input_model.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/scene/kinds.h"
#include "engine/scene/runtime.h"
#include "engine/setup.h"
#include "game/combat/Convey.h"
#include "game/combat/Enemy.h"
#include "game/combat/VIP.h"
#include "game/common/StoredKeys.h"
#include "game/kinds.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace app {

namespace {

using Json = nlohmann::ordered_json;
using Event = engine::InputEvent;

// The event types by the names the file gives them.
constexpr std::pair<Event::Type, const char*> kEventNames[] = {
    {Event::Type::KeyDown, "key_down"},
    {Event::Type::KeyUp, "key_up"},
    {Event::Type::MouseDown, "mouse_down"},
    {Event::Type::MouseUp, "mouse_up"},
    {Event::Type::PointerDown, "pointer_down"},
    {Event::Type::PointerUp, "pointer_up"},
    {Event::Type::PointerMove, "pointer_move"},
    {Event::Type::MouseMotion, "mouse_motion"},
    {Event::Type::SetAxis, "set_axis"},
    {Event::Type::VirtualButtonDown, "virtual_button_down"},
    {Event::Type::VirtualButtonUp, "virtual_button_up"},
};

// Writes just the fields the event's type uses. eventOf goes by which fields are present, so the
// names here and there have to agree.
Json eventJson(const Event& e) {
    Json j;
    // A type missing from kEventNames would be written without "type", and eventOf would then
    // reject the line.
    for (const auto& [type, name] : kEventNames) {
        if (type == e.type) {
            j["type"] = name;
        }
    }
    switch (e.type) {
    case Event::Type::KeyDown:
    case Event::Type::KeyUp:
        j["key"] = engine::keyName(e.key);
        break;
    case Event::Type::MouseDown:
    case Event::Type::MouseUp:
        j["button"] = engine::mouseButtonName(e.button);
        break;
    case Event::Type::PointerDown:
    case Event::Type::PointerUp:
    case Event::Type::PointerMove:
    case Event::Type::MouseMotion:
        j["point"] = {e.point.x, e.point.y};
        j["pointer"] = e.pointer;
        break;
    case Event::Type::SetAxis:
        // An axis and a virtual button both keep their name in e.name; the separate JSON fields
        // tell eventOf whether a value has to follow.
        j["axis"] = e.name;
        j["value"] = e.value;
        break;
    case Event::Type::VirtualButtonDown:
    case Event::Type::VirtualButtonUp:
        j["name"] = e.name;
        break;
    }
    return j;
}

// Throws (a JSON error) on a malformed event.
Event eventOf(const Json& j) {
    // Fields that the line doesn't have keep the defaults of Event.
    Event e;
    const std::string type = j.at("type").get<std::string>();
    bool known = false;
    for (const auto& [t, name] : kEventNames) {
        if (type == name) {
            e.type = t;
            known = true;
        }
    }
    if (!known) {
        throw std::runtime_error("unknown input type '" + echo(type) + "'");
    }
    if (j.contains("key")) {
        const auto key = engine::keyFromName(j["key"].get<std::string>());
        if (!key) {
            throw std::runtime_error("unknown key");
        }
        e.key = *key;
    }
    if (j.contains("button")) {
        const auto button = engine::mouseButtonFromName(j["button"].get<std::string>());
        if (!button) {
            throw std::runtime_error("unknown mouse button");
        }
        e.button = *button;
    }
    if (j.contains("point")) {
        e.point = {j["point"].at(0).get<float>(), j["point"].at(1).get<float>()};
        // The pointer number may be left out and is then 0, while "point" needs both coordinates.
        e.pointer = j.value("pointer", 0);
    }
    if (j.contains("axis")) {
        e.name = j["axis"].get<std::string>();
        e.value = j.at("value").get<float>();
    }
    if (j.contains("name")) {
        e.name = j["name"].get<std::string>();
    }
    return e;
}

// The state a replay must reach at the end of a frame: where the convoy's VIP car is, its health,
// the enemies alive, the stored balance, the draws made and where the pointer is.
Json digestOf(engine::Runtime& rt) {
    // Recording and playback both call this, and the values are compared exactly. That works
    // because the JSON library writes floating-point numbers with enough digits to read back the
    // same value.
    Json d;
    d["kind"] = "digest";
    d["frame"] = rt.clock().frameCount();
    const auto* vip = rt.findFirst<game::VIP>();
    if (vip != nullptr) {
        const glm::vec3 p = vip->transform().position();
        d["convoy"] = {p.x, p.y, p.z};
        d["vip_health"] = vip->health;
    } else {
        // Written as null rather than left out, so that a car present in one run and absent in the
        // other shows up as a difference.
        d["convoy"] = nullptr;
        d["vip_health"] = nullptr;
    }
    int alive = 0;
    for (const game::Enemy* e : rt.findAll<game::Enemy>()) {
        // An enemy marked alive on an inactive object, or under an inactive parent, is not
        // counted.
        alive += e->isAlive && e->object().activeInHierarchy() ? 1 : 0;
    }
    d["enemies_alive"] = alive;
    d["balance"] = game::keys::TotalCoinsEarned.read(rt.store());
    // The number of random draws reveals a run that has drifted even when nothing in the other
    // fields has changed yet.
    d["draws"] = rt.random().draws();
    const glm::vec2 pointer = rt.model<engine::InputModel>().pointerPosition();
    d["pointer"] = {pointer.x, pointer.y};
    return d;
}

// The type is stored beside the value so that keysOf can restore the same alternative, an int32_t
// or a float, to the store.
Json keysJson(const std::vector<engine::SettingsEntry>& entries) {
    Json keys = Json::array();
    for (const engine::SettingsEntry& e : entries) {
        if (const auto* i = std::get_if<int32_t>(&e.value)) {
            keys.push_back({{"key", e.key}, {"type", "integer"}, {"value", *i}});
        } else {
            keys.push_back(
                {{"key", e.key}, {"type", "float"}, {"value", std::get<float>(e.value)}});
        }
    }
    return keys;
}

// Throws on a missing field or an unknown type; readReplay turns that into an error for the header
// line.
std::vector<engine::SettingsEntry> keysOf(const Json& keys) {
    std::vector<engine::SettingsEntry> entries;
    for (const Json& k : keys) {
        const std::string type = k.at("type").get<std::string>();
        if (type == "integer") {
            entries.push_back({k.at("key").get<std::string>(), k.at("value").get<int32_t>()});
        } else if (type == "float") {
            entries.push_back({k.at("key").get<std::string>(), k.at("value").get<float>()});
        } else {
            throw std::runtime_error("key type '" + echo(type) + "' is neither integer nor float");
        }
    }
    return entries;
}

// Hands the model its backend's events and keeps a copy for the file.
class RecordingBackend : public engine::InputBackend {
public:
    // Owns the wrapped backend but only refers to the recorder's event list, so the recorder has
    // to be alive whenever the model polls.
    RecordingBackend(std::unique_ptr<engine::InputBackend> inner, std::vector<Event>& polled)
        : inner_(std::move(inner)), polled_(polled) {}
    void poll(std::vector<Event>& out) override {
        // `out` may already hold events, and only the new ones are to be copied. With 2 there and
        // 3 added by the inner backend, `from` is 2 and the last 3 are kept.
        const size_t from = out.size();
        inner_->poll(out);
        polled_.insert(polled_.end(), out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
    }
    // The remaining calls go straight through, so the wrapped backend is told the same things as
    // without a recording.
    void cursorLockChanged(bool locked) override { inner_->cursorLockChanged(locked); }
    void sceneSwapped() override { inner_->sceneSwapped(); }
    const std::string& scriptWaitExpired() const override { return inner_->scriptWaitExpired(); }

private:
    std::unique_ptr<engine::InputBackend> inner_;
    std::vector<Event>& polled_;
};

// Hands the model the file's events for each frame; the platform's are dropped.
class ReplayBackend : public engine::InputBackend {
public:
    // Keeps references to the runtime and to the map of events; both have to outlive the polling.
    ReplayBackend(engine::Runtime& rt, const std::map<uint64_t, std::vector<Event>>& frames)
        : rt_(rt), frames_(frames) {}
    void poll(std::vector<Event>& out) override {
        // Relies on the clock giving the same number during the poll as at the end of that frame,
        // where Recorder::afterFrame wrote it. A frame without an entry gets no input.
        const auto it = frames_.find(rt_.clock().frameCount());
        if (it != frames_.end()) {
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }

private:
    engine::Runtime& rt_;
    const std::map<uint64_t, std::vector<Event>>& frames_;
};

// Whether a digest is due at the end of this frame: one each second of real time.
bool secondPassed(const engine::Runtime& rt) {
    // Compares the whole seconds before and after the frame: a step of 0.02 ending at 3.0 goes
    // from 2 to 3, so a digest is due. The added 1e-9 makes up for rounding in the summed time, so
    // that 2.9999999999 already counts as 3.
    const double now = rt.clock().realTime();
    const double before = now - rt.clock().unscaledDeltaTime();
    return static_cast<int64_t>(now + 1e-9) != static_cast<int64_t>(before + 1e-9);
}

} // namespace

// Holds the output file and the events waiting to be written. The backend and the observer set up
// by startRecording refer to this object, so it lives on the heap and stays at one address.
class Recorder {
public:
    Recorder(engine::Runtime& rt, const std::filesystem::path& file, bool everyStep)
        : rt_(rt), out_(file), everyStep_(everyStep) {}

    // Flushed line by line, so that a run that ends abruptly still leaves the lines written so
    // far.
    void write(const Json& line) { out_ << line.dump() << '\n' << std::flush; }

    // At the end of each frame: its input (and, when steps vary, its step), then a digest when
    // it had input or a second passed.
    void afterFrame() {
        // Remembered before the list is cleared, as the digest below depends on it too.
        const bool hadInput = !polled_.empty();
        if (hadInput || everyStep_) {
            Json input = Json::array();
            for (const Event& e : polled_) {
                input.push_back(eventJson(e));
            }
            polled_.clear();
            Json line = {{"kind", "frame"}, {"frame", rt_.clock().frameCount()}, {"input", input}};
            if (everyStep_) {
                // playFrames looks this step up by frame number. With a fixed step the header
                // holds it once, and a frame without input needs no line.
                line["step"] = rt_.clock().realStep();
            }
            write(line);
        }
        if (hadInput || secondPassed(rt_)) {
            // Taken at the end of the frame, after its input has had its effect; the observer in
            // replayCommand compares at the same point.
            write(digestOf(rt_));
        }
    }

    engine::Runtime& rt_;
    std::ofstream out_;
    // Events polled since the last frame ended: RecordingBackend appends to it and afterFrame
    // empties it.
    std::vector<Event> polled_;
    bool everyStep_;
};

// Recorder is defined only in this source file, so the delete has to be here, where the type is
// complete.
void RecorderDeleter::operator()(Recorder* recorder) const {
    delete recorder;
}

// Opens the file, writes the header and only then hooks into input and frames, so no frame line
// can come before the header. A frameStep of 0 or less means that the steps vary.
RecorderPtr startRecording(engine::Runtime& rt, const RunOptions& r,
                           const std::filesystem::path& dataDir,
                           const std::vector<engine::SettingsEntry>& keys, double frameStep,
                           std::string& error) {
    RecorderPtr recorder(new Recorder(rt, r.record, frameStep <= 0.0));
    if (!recorder->out_) {
        error = "cannot write the replay file '" + echo(r.record.string()) + "'";
        return nullptr;
    }
    // Stays empty when there is no such file, and replayCommand then sets no device id.
    std::string deviceId;
    std::ifstream(dataDir / "device-id") >> deviceId;
    recorder->write({{"kind", "replay"},
                     {"version", kReplayVersion},
                     {"seed", r.seed},
                     {"scene", r.scene},
                     {"level", r.level},
                     {"frame_step", frameStep > 0.0 ? Json(frameStep) : Json(nullptr)},
                     {"autoplay", r.autoplay},
                     {"until", r.until == RunOptions::Until::Outcome ? "outcome" : "limits"},
                     {"device_id", deviceId},
                     {"keys", keysJson(keys)}});
    // Refers to the object and not to the local pointer, so the lambdas stay valid once the
    // pointer has been returned.
    Recorder& self = *recorder;
    rt.model<engine::InputModel>().wrapBackend([&self](std::unique_ptr<engine::InputBackend> b) {
        return std::make_unique<RecordingBackend>(std::move(b), self.polled_);
    });
    rt.addFrameObserver([&self] { self.afterFrame(); });
    return recorder;
}

// A stream that has failed stays failed, so this one check also covers the lines written earlier
// in the run.
bool finishRecording(Recorder& recorder, int64_t frames) {
    recorder.write({{"kind", "end"}, {"frames", frames}});
    return static_cast<bool>(recorder.out_);
}

// [SECTION] Playing a replay

struct ReplayFile {
    ReplayHeader header;
    // Only frames that were written have entries here, so lookups have to allow for a missing
    // frame.
    std::map<uint64_t, std::vector<Event>> input;
    std::map<uint64_t, Json> digests;
    // Each frame's step, for a recording whose steps vary (made in the window).
    std::map<uint64_t, double> steps;
    int64_t frames = 0;
};

namespace {

// Null, with `error` naming the file and its line, for a file that is not a replay of this
// version.
std::unique_ptr<ReplayFile> readReplay(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the replay file '" + echo(file.string()) + "'";
        return nullptr;
    }
    auto replay = std::make_unique<ReplayFile>();
    // Counted from 1 and raised before parsing, so that an error names the line that caused it. It
    // also marks the header and, at 0, an empty file.
    int lineNo = 0;
    try {
        for (std::string text; std::getline(in, text);) {
            ++lineNo;
            // A blank line fails to parse too, and ends the reading with an error.
            const Json j = Json::parse(text);
            const std::string kind = j.at("kind").get<std::string>();
            if (lineNo == 1) {
                if (kind != "replay") {
                    throw std::runtime_error("the first line is not a replay header");
                }
                // Checked before the other header fields, so that a file of another version is
                // reported as such and not as one with a missing field.
                const int version = j.at("version").get<int>();
                if (version != kReplayVersion) {
                    error = file.string() + ": a replay of format version " +
                            std::to_string(version) + "; this build plays version " +
                            std::to_string(kReplayVersion);
                    return nullptr;
                }
                ReplayHeader& h = replay->header;
                h.seed = j.at("seed").get<uint64_t>();
                h.scene = j.at("scene").get<std::string>();
                h.level = j.at("level").get<int>();
                // Null marks a recording with varying steps and becomes 0.0, which playFrames
                // takes as no fixed step.
                h.frameStep = j.at("frame_step").is_null() ? 0.0 : j["frame_step"].get<double>();
                h.autoplay = j.at("autoplay").get<std::vector<std::string>>();
                h.untilOutcome = j.at("until").get<std::string>() == "outcome";
                h.deviceId = j.at("device_id").get<std::string>();
                h.keys = keysOf(j.at("keys"));
            } else if (kind == "frame") {
                const uint64_t frame = j.at("frame").get<uint64_t>();
                if (j.contains("step")) {
                    replay->steps[frame] = j["step"].get<double>();
                }
                auto& events = replay->input[frame];
                for (const Json& e : j.at("input")) {
                    events.push_back(eventOf(e));
                }
            } else if (kind == "digest") {
                const uint64_t frame = j.at("frame").get<uint64_t>();
                replay->digests[frame] = j;
                // Lets a recording without an end line play as far as its last digest: with
                // digests at 60 and 120 and input at 130, it runs 120 frames. An end line sets the
                // count itself.
                replay->frames = std::max(replay->frames, static_cast<int64_t>(frame));
            } else if (kind == "end") {
                replay->frames = j.at("frames").get<int64_t>();
            } else {
                // A second header ends up here as well, since "replay" is accepted on the first
                // line alone.
                throw std::runtime_error("unknown line kind '" + echo(kind) + "'");
            }
        }
    } catch (const std::exception& e) {
        error = file.string() + ":" + std::to_string(lineNo) + ": " + e.what();
        return nullptr;
    }
    if (lineNo == 0) {
        error = file.string() + ": empty; a replay starts with its header line";
        return nullptr;
    }
    return replay;
}

// "vip_health: recorded 80, replayed 75; draws: recorded 12, replayed 13", or empty when equal.
std::string differences(const Json& recorded, const Json& replayed) {
    std::string text;
    // Goes through the recorded fields, so one that only the new digest has is not reported.
    for (const auto& [field, value] : recorded.items()) {
        // A field missing from the new digest compares as null. The library compares numbers by
        // value, so an unsigned integer from the file can equal a signed one from the game.
        const Json& other = replayed.contains(field) ? replayed[field] : Json();
        if (other != value) {
            text += (text.empty() ? "" : "; ") + field + ": recorded " + value.dump() +
                    ", replayed " + other.dump();
        }
    }
    return text;
}

} // namespace

namespace {

// The file's frames, each with its recorded step, or the file's one step; ends early when the game
// quits. The frames run.
int64_t playFrames(engine::Runtime& rt, const ReplayFile& replay, Session& session) {
    // The default step serves frames that have no step of their own in a file that gives no fixed
    // one.
    const double fixed = replay.header.frameStep > 0.0
                             ? replay.header.frameStep
                             : engine::HeadlessPlatform::kDefaultFrameStep;
    int64_t frames = 0;
    while (frames < replay.frames && !rt.quitRequested()) {
        // `frames` counts the frames already run, while the file numbers them from 1, so the first
        // pass looks up frame 1.
        const auto it = replay.steps.find(static_cast<uint64_t>(frames + 1));
        rt.runFrame(it != replay.steps.end() ? it->second : fixed);
        ++frames;
        session.afterFrame(frames);
    }
    return frames;
}

} // namespace

// Returns 0 when the run matches, 1 when it differs and 2 when the file or the scratch store can't
// be used; a session that won't open gives its own code.
int replayCommand(const Options& options) {
    std::string error;
    const auto replay = readReplay(options.run.replay, error);
    if (!replay) {
        fail(error);
        return 2;
    }
    const ReplayHeader& h = replay->header;
    auto scratch = ScratchDataDir::make(error);
    engine::Log log;
    // Filled before the session opens, so that the game starts from the recorded keys and the
    // user's own data stays out of it.
    if (!scratch || !scratch->fill(h.keys, log)) {
        fail(scratch ? "cannot write the scratch store" : error);
        return 2;
    }
    if (!h.deviceId.empty()) {
        scratch->setDeviceId(h.deviceId);
    }
    // Level and until keep their defaults: the recorded keys already come from the level's scratch
    // store, and the recorded frame count ends the run.
    RunOptions r;
    r.headless = true;
    r.scene = h.scene;
    r.seed = h.seed;
    r.frames = replay->frames;
    r.autoplay = h.autoplay;
    r.trace = options.run.trace;

    engine::KindRegistry kinds;
    engine::registerEngineKinds(kinds);
    game::registerGameKinds(kinds);
    engine::HeadlessOptions headless;
    headless.dataDir = scratch->path();
    engine::Runtime rt(kinds, {resolveAssetsDir(options.assetsDir), r.seed});
    engine::installHeadlessModels(rt, headless);
    int exitCode = 0;
    auto session = Session::open(rt, r, scratch->path(), exitCode);
    if (!session) {
        return exitCode;
    }
    // The headless backend passed in is dropped, leaving the file as the source of the backend's
    // events.
    rt.model<engine::InputModel>().wrapBackend([&](std::unique_ptr<engine::InputBackend>) {
        return std::make_unique<ReplayBackend>(rt, replay->input);
    });
    std::string differs;
    rt.addFrameObserver([&] {
        const auto it = replay->digests.find(rt.clock().frameCount());
        // Only the first difference is kept, because later ones may merely follow from it.
        if (it == replay->digests.end() || !differs.empty()) {
            return;
        }
        const std::string what = differences(it->second, digestOf(rt));
        if (!what.empty()) {
            differs = "replay differs at frame " + std::to_string(it->first) + ": " + what;
            // playFrames checks for this before its next frame, so playback stops at the frame
            // that differs.
            rt.requestQuit();
        }
    });
    const int64_t frames = playFrames(rt, *replay, *session);
    // Its exit code is not used; the comparison below decides the result.
    session->finish(frames, Clock::now());
    // Has to come before the frame count check, since the quit requested by the observer also cuts
    // the run short.
    if (!differs.empty()) {
        std::printf("%s\n", differs.c_str());
        return 1;
    }
    // Catches a game that quit by itself too early: 450 frames run out of 600 recorded is a
    // difference at frame 450. A quit on the last recorded frame still matches.
    if (frames < replay->frames) {
        std::printf(
            "replay differs at frame %lld: the game quit; the recording ran to frame %lld\n",
            static_cast<long long>(frames), static_cast<long long>(replay->frames));
        return 1;
    }
    std::printf("replay matches\n");
    return 0;
}

} // namespace app
