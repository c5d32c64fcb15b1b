#pragma once
// Collects the names of the scene references a component needs but was not given, so that it can
// say so in one line at start instead of failing in every frame that uses them.
//
//   RequiredFields missing;
//   missing.check(target.alive(), "target");
//   missing.checkEach(Tyres, "Tyres");
//   if (!missing.empty()) { log().error(describe + ": " + missing.names() + ": not set; ..."); }

#include <string>
#include <vector>

namespace game {

class RequiredFields {
public:
    void check(bool set, const char* field) {
        if (!set) {
            add(field);
        }
    }
    // Every handle of a list field; an empty one is named with its index ("Tyres[1]").
    template <class Handle> void checkEach(const std::vector<Handle>& list, const char* field) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) {
                add(std::string(field) + "[" + std::to_string(i) + "]");
            }
        }
    }
    bool empty() const { return names_.empty(); }
    // "target, Tyres[1]"
    const std::string& names() const { return names_; }

private:
    void add(const std::string& field) { names_ += names_.empty() ? field : ", " + field; }

    std::string names_;
};

} // namespace game
