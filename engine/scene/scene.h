#pragma once
// A scene: the objects loaded from one scene file (or made at run time in it). The runtime keeps
// the active scene, the scene of objects that survive loads, and a scene being built in the
// background.

#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Position in the build's scene list; -1 for a scene run from a file outside it.
    int buildIndex() const { return buildIndex_; }
    // Objects of a scene that is not loaded are never active.
    bool loaded() const { return loaded_; }
    // The objects without a parent, in the order they became roots.
    std::span<SceneObject* const> roots() const {
        return {roots_.data() + firstRoot_, roots_.size() - firstRoot_};
    }
    SceneObject* findById(std::string_view id) const;

private:
    friend class Runtime;
    void addRoot(SceneObject& object) { roots_.push_back(&object); }
    // Closing a scene takes its roots from the front, one by one, while callbacks may still look
    // at the rest: the front is skipped, not erased, so that closing stays linear.
    void removeRoot(SceneObject& object);

    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    // roots_[firstRoot_...] are the roots; the entries before were roots taken from the front.
    std::vector<SceneObject*> roots_;
    size_t firstRoot_ = 0;
    std::unordered_map<std::string, SceneObject*> ids_;
};

} // namespace engine
