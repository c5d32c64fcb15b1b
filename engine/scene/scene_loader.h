#pragma once
// What the runtime and game code know of loading scenes: a request by name or build position,
// and, for a background load, its progress. The scene loader that reads the build's scene list
// and the scene files (engine/data) implements it and is installed with the other models; the
// runtime itself reads no files, and without a loader a request logs one line and keeps the
// current scene.

#include "engine/time/routine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LoadMode {
    // Read and built at once at the end of the frame, replacing the active scene there.
    EndOfFrame,
    // Built in slices over several frames; the active scene is replaced once the last is built.
    Background,
};

// A scene load: progress is the share of the scene built, monotonic, below 1 until the last
// slice; done once the scene has replaced the active one.
class SceneLoad : public WaitCondition {
public:
    explicit SceneLoad(std::string name) : name_(std::move(name)) {}

    float progress() const { return progress_; }
    bool done() const { return done_; }
    // A load replaced by a later request, or refused, never completes; routines waiting on it go
    // on.
    bool cancelled() const { return cancelled_; }
    bool ready() const override { return done_ || cancelled_; }
    const std::string& sceneName() const { return name_; }

    // Called by the scene loader.
    void setProgress(float progress) { progress_ = progress; }
    void finish() {
        progress_ = 1.0f;
        done_ = true;
    }
    void cancel() { cancelled_ = true; }

private:
    std::string name_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool cancelled_ = false;
};

class SceneLoader {
public:
    virtual ~SceneLoader() = default;

    // The build's scene list; a scene's position in it is its build position.
    virtual const std::vector<std::string>& buildScenes() const = 0;
    // A request replaces a pending one; a name or position not in the build's list logs one line
    // and keeps the current scene (the load returned is then cancelled).
    virtual std::shared_ptr<SceneLoad> load(std::string_view name, LoadMode mode) = 0;
    virtual std::shared_ptr<SceneLoad> load(int buildIndex, LoadMode mode) = 0;
    // At the end of each frame: reads, builds and swaps in the pending load as far as the frame
    // allows.
    virtual void endOfFrame() = 0;
};

} // namespace engine
