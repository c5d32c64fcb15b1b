#pragma once
// Finds, among many proxies (the world bounds of colliders and trigger volumes), the pairs whose
// bounds touch and the ones a ray passes through, at a cost that grows with what is near rather
// than with every pair.
//
// One uniform grid serves both questions. Each proxy is listed in the cells its bounds cover; the
// grid is rebuilt from the proxies when a question is asked after a change, by a counting sort
// over a dense array spanning the occupied bounds, which costs about as much as the proxies do and
// needs no bookkeeping for proxies that move every step. Rays walk the same cells front to back,
// so a caller can stop at the first hit. Proxies too large for the cells (ground, long walls) are
// kept aside and tested directly. Buffers are reused: once warmed up, neither steps nor queries
// allocate.

#include "engine/physics/geometry.h"

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

using ProxyId = std::uint32_t;

enum class ProxyKind : std::uint8_t { Solid, Trigger };

struct ProxyPair {
    ProxyId first = 0; // always less than second
    ProxyId second = 0;
    friend auto operator<=>(const ProxyPair&, const ProxyPair&) = default;
};

struct RayFilter {
    std::uint32_t layerMask = 0xffffffffu;
    bool includeTriggers = false;
};

class Broadphase {
public:
    // cellSize: a few times the size of a typical proxy.
    explicit Broadphase(float cellSize = 32.0f);

    // layerBit has one bit set, 1 << layer. Bounds are finite: planes stay out of the broadphase
    // and are tested directly. Ids of removed proxies are reused, most recent first.
    ProxyId add(const Aabb& bounds, std::uint32_t layerBit, ProxyKind kind);
    void update(ProxyId id, const Aabb& bounds);
    void remove(ProxyId id);
    const Aabb& bounds(ProxyId id) const;

    // Every pair of proxies whose bounds overlap or touch, each pair once, in ascending order.
    // Valid until the next call that changes the proxies.
    std::span<const ProxyPair> findPairs();
    // Whether findPairs leaves out pairs of two solid proxies (the physics world wants only
    // pairs with a trigger volume among them). Off by default.
    void setPairsNeedTrigger(bool needTrigger) {
        pairsNeedTrigger_ = needTrigger;
        pairsStale_ = true;
    }
    // Whether proxies on layers a and b (0..31) may pair; all layers pair by default.
    void setLayersPair(int a, int b, bool pair);

    // Calls visit(ProxyId, float entryDistance) for every proxy that the filter accepts and whose
    // bounds the ray meets within maxDistance (kUnlimitedDistance for no limit), cell by cell
    // from the origin out, each proxy at most once; entryDistance is where the ray enters the
    // bounds, 0 from inside them. visit returns how far the ray still matters:
    // maxDistance to be shown every proxy, a hit's distance to be shown only proxies that could be
    // hit nearer, or a negative number to stop.
    template <class Visit>
    void raycast(const Ray& ray, float maxDistance, const RayFilter& filter, Visit&& visit);

private:
    // What the pair search and rays read of a proxy, copied into every cell that lists it so
    // that a cell's proxies lie together in memory.
    // A cell lists its entries by group (layer and kind), so that the pair search passes over
    // a whole group its row does not pair with in one step.
    struct Entry {
        Aabb bounds;
        std::uint32_t layerBit = 0;
        ProxyId id = 0;
        // In a cell's list, the index past the last entry of this entry's group.
        std::uint32_t groupEnd = 0;
        ProxyKind kind = ProxyKind::Solid;
    };
    struct Proxy {
        Entry entry;
        bool live = false;
    };
    struct CellRange {
        glm::ivec3 min{0};
        glm::ivec3 max{0};
    };
    struct Cell {
        std::uint32_t start = 0;
        std::uint32_t count = 0;
    };
    struct Visitor {
        void* context;
        float (*call)(void* context, ProxyId id, float entryDistance);
    };

    void walkRay(const Ray& ray, float maxDistance, const RayFilter& filter, Visitor visitor);
    bool offer(const Entry& entry, const Ray& ray, glm::vec3 inverseDirection,
               const RayFilter& filter, Visitor visitor, float& limit);
    void markChanged() { gridStale_ = pairsStale_ = true; }
    bool wanted(const Entry& a, const Entry& b) const {
        return (!pairsNeedTrigger_ || a.kind == ProxyKind::Trigger ||
                b.kind == ProxyKind::Trigger) &&
               (layerPairs_[std::countr_zero(a.layerBit)] & b.layerBit) != 0;
    }
    void rebuildIfChanged();
    void measureGrid();
    void sortSmallByGroup();
    void fillCells();
    void markGroupEnds();
    void pairCell(std::uint32_t cell);
    void pairLargeProxies();
    void sortPairs();
    CellRange cellRange(const Aabb& bounds) const;
    std::uint32_t cellIndex(glm::ivec3 cell) const;
    std::uint32_t nextStamp();

    float baseCellSize_;
    float inverseBaseCellSize_;
    std::vector<Proxy> proxies_;
    std::vector<ProxyId> freeIds_;
    bool gridStale_ = true;
    bool pairsStale_ = true;
    bool pairsNeedTrigger_ = false;
    // By layer, the layers it pairs with.
    std::array<std::uint32_t, 32> layerPairs_ = filledLayerPairs();
    static constexpr std::array<std::uint32_t, 32> filledLayerPairs() {
        std::array<std::uint32_t, 32> all{};
        all.fill(0xffffffffU);
        return all;
    }

    // The grid, rebuilt from proxies_ after a change.
    float cellSize_ = 0.0f;
    float inverseCellSize_ = 0.0f;
    glm::vec3 gridOrigin_{0.0f};
    glm::ivec3 gridCells_{0};
    Aabb occupied_;                 // every live proxy, large ones included
    std::vector<CellRange> ranges_; // by id, in grid cells
    std::vector<Cell> cells_;       // each a stretch of cellEntries_
    std::vector<Entry> cellEntries_;
    std::vector<std::uint32_t> occupiedCells_;
    std::vector<ProxyId> small_;
    std::vector<ProxyId> groupScratch_;
    std::array<std::uint32_t, 65> groupCounts_{};
    std::vector<Entry> large_;

    std::vector<ProxyPair> pairs_;
    std::vector<ProxyPair> sortScratch_;
    std::vector<std::uint32_t> radixCounts_;
    // Marks the proxies a ray has already offered, so one spanning several cells is offered once.
    std::vector<std::uint32_t> stamps_;
    std::uint32_t stamp_ = 0;
};

template <class Visit>
void Broadphase::raycast(const Ray& ray, float maxDistance, const RayFilter& filter,
                         Visit&& visit) {
    using Target = std::remove_reference_t<Visit>;
    const Visitor visitor{const_cast<void*>(static_cast<const void*>(std::addressof(visit))),
                          [](void* context, ProxyId id, float entryDistance) -> float {
                              return (*static_cast<Target*>(context))(id, entryDistance);
                          }};
    walkRay(ray, maxDistance, filter, visitor);
}

} // namespace engine
