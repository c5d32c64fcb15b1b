/*
 * Stores assets under a kind and a name, and lets a kind's provider make those that are asked for
 * but not there. A lookup tries the stored assets, then the known misses, then the provider, and
 * stores whichever result comes back.
 */
#include "engine/scene/assets.h"

namespace engine {

void AssetLibrary::addKind(std::string kind, Provider provider) {
    Kind& k = kinds_[std::move(kind)];
    // Without a provider the call only makes sure the kind exists and keeps an earlier provider. A
    // new one may succeed where the last failed, so the misses are forgotten.
    if (provider) {
        k.provider = std::move(provider);
        k.missing.clear();
    }
}

bool AssetLibrary::hasKind(std::string_view kind) const {
    return kinds_.contains(kind);
}

const Asset& AssetLibrary::add(std::string_view kind, std::unique_ptr<Asset> asset) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
        it = kinds_.emplace(std::string(kind), Kind{}).first;
    }
    std::string name = asset->name();
    it->second.missing.erase(name);
    auto& slot = it->second.assets[name];
    // Replacing destroys the asset held before, so pointers to it from earlier lookups end here.
    slot = std::move(asset);
    return *slot;
}

const Asset* AssetLibrary::find(std::string_view kind, std::string_view name) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) {
        return nullptr;
    }
    Kind& k = it->second;
    if (auto found = k.assets.find(name); found != k.assets.end()) {
        return found->second.get();
    }
    if (!k.provider || k.missing.contains(name)) {
        return nullptr;
    }
    std::unique_ptr<Asset> made = k.provider(name);
    if (!made) {
        k.missing.emplace(std::string(name), true);
        return nullptr;
    }
    // The asset takes the name it was asked for, so it agrees with its key.
    made->setName(std::string(name));
    auto& slot = k.assets[std::string(name)];
    slot = std::move(made);
    return slot.get();
}

std::vector<std::string> AssetLibrary::kinds() const {
    std::vector<std::string> out;
    for (const auto& [name, kind] : kinds_) {
        out.push_back(name);
    }
    return out;
}

} // namespace engine
