#pragma once
// Finds, among many proxies (the world bounds of colliders and trigger volumes), the pairs whose
// bounds touch and the ones a ray passes through, at a cost that grows with what moves and what is
// near rather than with every pair.
//
// Proxies move a little every step, and only pairs on layers that pair, with a trigger among them
// when the caller asks, are wanted; so both questions are answered from structures kept up to date
// in place instead of rebuilt:
// - A uniform grid lists each proxy in the cells its bounds cover. A move changes a proxy's cells
//   only when it crosses a cell boundary, which is rare; the grid is laid out again only when a
//   proxy leaves it (so a grid coarsened for a proxy flung far out stays coarse until then). Rays
//   walk its cells front to back, so a caller can stop at the first hit. Proxies too large for
//   the cells (ground, long walls) are kept aside and tested directly.
// - Each proxy also has fat bounds, its bounds grown by a margin, listed in a second set of the
//   grid's cells. Candidate pairs are the wanted pairs whose fat bounds overlap; they are searched
//   for only around a proxy that outgrew its fat bounds, and each pair search tests only the
//   candidates' exact bounds.
// Buffers are reused: once warmed up, neither steps nor queries allocate.

#include "engine/physics/geometry.h"

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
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
    // By first, then second, compared as one number: pairs are sorted and merged every step.
    friend std::strong_ordering operator<=>(ProxyPair a, ProxyPair b) {
        return a.packed() <=> b.packed();
    }
    friend bool operator==(const ProxyPair&, const ProxyPair&) = default;
    std::uint64_t packed() const { return (std::uint64_t{first} << 32) | second; }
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
    void setPairsNeedTrigger(bool needTrigger);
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

    // The proxies that the filter accepts and whose bounds overlap or touch `region`, each once,
    // put in `out` after clearing it.
    void overlapping(const Aabb& region, const RayFilter& filter, std::vector<ProxyId>& out);

private:
    // Where a proxy is listed: in the grid's cells, among the large proxies, or nowhere yet
    // (added or moved out of the grid, until the grid is laid out again).
    enum class Place : std::uint8_t { Unlisted, Cells, Large };
    struct CellRange {
        glm::ivec3 min{0};
        glm::ivec3 max{0};
        friend bool operator==(const CellRange&, const CellRange&) = default;
    };
    // How far a proxy's bounds may move with nothing to do but store them: their cells (in the
    // base size) stay the same and they stay inside the fat bounds. They stay while they lie
    // between the lowest and the highest bounds, corner by corner.
    struct Stay {
        Aabb lowest;
        Aabb highest;
    };
    // What every move, ray and pair pass reads of a proxy, kept apart from the rest so that it
    // stays together in cache.
    struct Target {
        Aabb bounds;
        Stay stay;
        std::uint32_t layerBit = 0;
        ProxyKind kind = ProxyKind::Solid;
        // The pair pass that follows the last change of its fat bounds, or of the rules.
        std::uint32_t fatPass = 0;
    };
    struct Proxy {
        Aabb fat;
        bool live = false;
        // Waiting for its candidate pairs to be searched for.
        bool pending = false;
        Place place = Place::Unlisted;
        // In grid cells, while place is Cells: of the bounds, and of the fat bounds.
        CellRange range;
        CellRange fatRange;
    };
    // Each cell's keys (cellKey), ascending, in stretches of one pool: a cell that outgrows its
    // stretch moves to a larger one at the pool's end, and the pool is compacted when half of it
    // is left behind, so that once it has grown to what the proxies need, nothing allocates.
    class Cells {
    public:
        void reset(std::size_t cellCount);
        std::span<const std::uint32_t> keys(std::size_t cell) const {
            const Stretch& s = cells_[cell];
            return {pool_.data() + s.start, s.count};
        }
        void insert(std::size_t cell, std::uint32_t key);
        void erase(std::size_t cell, std::uint32_t key);

    private:
        struct Stretch {
            std::uint32_t start = 0;
            std::uint32_t count = 0;
            std::uint32_t capacity = 0;
        };
        void grow(Stretch& stretch);
        void compact();

        std::vector<Stretch> cells_;
        std::vector<std::uint32_t> pool_;
        std::vector<std::uint32_t> scratch_;
        std::size_t abandoned_ = 0;
    };
    struct Visitor {
        void* context;
        float (*call)(void* context, ProxyId id, float entryDistance);
    };

    void walkRay(const Ray& ray, float maxDistance, const RayFilter& filter, Visitor visitor);
    bool offer(ProxyId id, const Ray& ray, glm::vec3 inverseDirection, const RayFilter& filter,
               Visitor visitor, float& limit);

    // Cells list proxies by group (layer and kind), then id: the order rays offer them in.
    std::uint32_t groupOf(ProxyId id) const;
    std::uint32_t cellKey(ProxyId id) const;
    void refreshGroupPartners();
    void forgetCandidates();

    void moved(ProxyId id);
    void computeStay(ProxyId id, const CellRange& baseRange);
    void list(ProxyId id);
    void unlist(ProxyId id);
    void moveInCells(Cells& cells, ProxyId id, CellRange& from, const CellRange& to);
    void addToCells(Cells& cells, ProxyId id, const CellRange& range, const CellRange* except);
    void removeFromCells(Cells& cells, ProxyId id, const CellRange& range, const CellRange* except);
    void layOutIfStale();
    void measureGrid();
    int cellOf(float x) const;
    CellRange cellRange(const Aabb& bounds) const;
    CellRange fatRangeOf(const Proxy& proxy) const;
    bool isLarge(const CellRange& baseRange) const;
    bool toGrid(const CellRange& baseRange, CellRange& range) const;
    std::uint32_t cellIndex(glm::ivec3 cell) const;
    template <class Action> void forEachCell(const CellRange& range, Action&& action) const;

    void markPending(ProxyId id);
    void searchPending();
    void searchAround(ProxyId id);
    void keepTouchingCandidates();
    bool fatChanged(ProxyId id) const { return targets_[id].fatPass == pairPass_; }
    std::uint32_t nextStamp();

    float baseCellSize_;
    float inverseBaseCellSize_;
    // How far fat bounds reach past a proxy's bounds.
    float fatMargin_;
    std::vector<Target> targets_; // by id
    std::vector<Proxy> proxies_;  // by id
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
    // By group, the groups it pairs with, one bit each.
    std::array<std::uint64_t, 64> groupPartners_{};

    // The grid: cells of cellSize_ (the base size, doubled as often as a wide spread of proxies
    // needs), the one at gridOrigin_ first. It spans every small proxy's bounds.
    float cellSize_ = 0.0f;
    float inverseCellSize_ = 0.0f;
    int coarsening_ = 0;    // cellSize_ is the base size times 2 to this power
    glm::ivec3 gridLow_{0}; // in cells of cellSize_, from the world's origin
    glm::vec3 gridOrigin_{0.0f};
    glm::ivec3 gridCells_{0};
    // Small proxies by the cells of their bounds, which rays walk, and by the cells of their fat
    // bounds, where candidates are searched for.
    Cells rayCells_;
    Cells fatCells_;
    std::vector<ProxyId> large_; // ascending
    std::vector<std::uint32_t> layoutScratch_;

    // Candidate pairs, ascending; pairs_ holds those whose bounds touch.
    std::vector<ProxyPair> candidates_;
    std::vector<ProxyId> pending_;
    std::vector<ProxyPair> found_;
    std::vector<ProxyPair> pairs_;
    std::uint32_t pairPass_ = 0;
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
