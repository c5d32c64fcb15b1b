#pragma once
// Named assets by kind ("clip", "material", "sprite", "mesh", "template", "timeline",
// "controller"). A kind may have a provider that makes an asset on first use (object templates
// are read from assets/templates, clips open their sound files, ...).

#include "engine/scene/field_types.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetLibrary {
public:
    using Provider = std::function<std::unique_ptr<Asset>(std::string_view name)>;

    void addKind(std::string kind, Provider provider = nullptr);
    bool hasKind(std::string_view kind) const;
    // Replaces an asset of the same kind and name.
    const Asset& add(std::string_view kind, std::unique_ptr<Asset> asset);
    // Null when the kind has no asset of that name and its provider makes none.
    const Asset* find(std::string_view kind, std::string_view name);
    template <class A> const A* find(std::string_view name) {
        return dynamic_cast<const A*>(find(AssetKindOf<A>::name, name));
    }
    std::vector<std::string> kinds() const;

private:
    struct Kind {
        Provider provider;
        std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
        // Names the provider could not make, so a miss is not retried every lookup.
        std::map<std::string, bool, std::less<>> missing;
    };
    std::map<std::string, Kind, std::less<>> kinds_;
};

} // namespace engine
