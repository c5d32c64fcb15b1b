#include "engine/physics/broadphase.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>
#include <ranges>
#include <utility>

namespace engine {

namespace {

// A proxy covering more cells than this is tested directly rather than listed in each of them.
constexpr std::int64_t kMaxCellsPerProxy = 64;
// Past this many cells the grid coarsens instead of growing, so that a few proxies far apart
// cannot make it huge.
constexpr std::int64_t kMaxGridCells = std::int64_t{1} << 20;
// Cell coordinates are clamped to this, so that bounds flung far out cannot overflow them.
constexpr float kCellLimit = 1e9f;
// Proxies are listed in every cell their bounds come this near to, as a share of the cell size
// asked for: a ray walking the cells can then pass a cell corner on the wrong side by rounding
// and still find every proxy it meets.
constexpr float kCellMargin = 1e-3f;
// A ray direction component below this leaves the ray parallel to that axis's slabs.
constexpr float kParallel = 1e-12f;

// For assertions only, which release builds leave out.
[[maybe_unused]] bool isFinite(const Aabb& box) {
    return glm::all(glm::lessThan(glm::abs(box.min), glm::vec3(kUnlimitedDistance))) &&
           glm::all(glm::lessThan(glm::abs(box.max), glm::vec3(kUnlimitedDistance)));
}

// Infinite on axes the ray is parallel to, which clip() then treats on their own.
glm::vec3 inverseOf(glm::vec3 direction) {
    glm::vec3 inverse{0.0f};
    for (int i = 0; i < 3; ++i) {
        inverse[i] = std::abs(direction[i]) < kParallel ? kUnlimitedDistance : 1.0f / direction[i];
    }
    return inverse;
}

// The stretch [near, far] of the ray inside box, within [0, maxDistance]. A ray parallel to an axis
// is limited by that axis only in whether it lies within the slab: a product with an infinite
// inverse would turn an origin on the slab's face into NaN.
bool clip(const Aabb& box, glm::vec3 origin, glm::vec3 inverse, float maxDistance, float& near,
          float& far) {
    near = 0.0f;
    far = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::isinf(inverse[i])) {
            if (origin[i] < box.min[i] || origin[i] > box.max[i]) {
                return false;
            }
            continue;
        }
        const float a = (box.min[i] - origin[i]) * inverse[i];
        const float b = (box.max[i] - origin[i]) * inverse[i];
        near = std::max(near, std::min(a, b));
        far = std::min(far, std::max(a, b));
    }
    return near <= far;
}

// Layers 0..31, solid before trigger.
std::uint32_t groupOf(std::uint32_t layerBit, ProxyKind kind) {
    return static_cast<std::uint32_t>(std::countr_zero(layerBit)) * 2U +
           (kind == ProxyKind::Trigger ? 1U : 0U);
}

std::int64_t cellCount(glm::ivec3 min, glm::ivec3 max) {
    const glm::i64vec3 size = glm::i64vec3(max) - glm::i64vec3(min) + std::int64_t{1};
    return size.x * size.y * size.z;
}

} // namespace

Broadphase::Broadphase(float cellSize)
    : baseCellSize_(cellSize), inverseBaseCellSize_(1.0f / cellSize) {
    assert(cellSize > 0.0f && "A broadphase needs a positive cell size");
}

ProxyId Broadphase::add(const Aabb& bounds, std::uint32_t layerBit, ProxyKind kind) {
    assert(std::has_single_bit(layerBit) && "layerBit is a single bit: pass 1u << layer");
    assert(isFinite(bounds) && "Unbounded shapes (planes) are tested directly, not as proxies");
    ProxyId id = 0;
    if (freeIds_.empty()) {
        id = static_cast<ProxyId>(proxies_.size());
        proxies_.emplace_back();
        ranges_.emplace_back();
        stamps_.push_back(0);
    } else {
        id = freeIds_.back();
        freeIds_.pop_back();
    }
    proxies_[id] = {{bounds, layerBit, id, 0, kind}, true};
    markChanged();
    return id;
}

void Broadphase::update(ProxyId id, const Aabb& bounds) {
    assert(id < proxies_.size() && proxies_[id].live && "update of a proxy that was removed");
    assert(isFinite(bounds) && "Unbounded shapes (planes) are tested directly, not as proxies");
    proxies_[id].entry.bounds = bounds;
    markChanged();
}

void Broadphase::remove(ProxyId id) {
    assert(id < proxies_.size() && proxies_[id].live && "remove of a proxy that was removed");
    proxies_[id].live = false;
    freeIds_.push_back(id);
    markChanged();
}

const Aabb& Broadphase::bounds(ProxyId id) const {
    assert(id < proxies_.size() && proxies_[id].live && "bounds of a proxy that was removed");
    return proxies_[id].entry.bounds;
}

void Broadphase::setLayersPair(int a, int b, bool pair) {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0..31");
    const auto set = [pair](std::uint32_t& mask, int layer) {
        mask = pair ? (mask | (1U << layer)) : (mask & ~(1U << layer));
    };
    set(layerPairs_[static_cast<std::size_t>(a)], b);
    set(layerPairs_[static_cast<std::size_t>(b)], a);
    pairsStale_ = true;
}

// [SECTION] Building the grid

void Broadphase::rebuildIfChanged() {
    if (!gridStale_) {
        return;
    }
    gridStale_ = false;
    measureGrid();
    sortSmallByGroup();
    fillCells();
    markGroupEnds();
}

Broadphase::CellRange Broadphase::cellRange(const Aabb& bounds) const {
    const float margin = kCellMargin * baseCellSize_;
    const auto cellOf = [this](float x) {
        return static_cast<int>(
            std::floor(std::clamp(x * inverseBaseCellSize_, -kCellLimit, kCellLimit)));
    };
    CellRange range;
    for (int i = 0; i < 3; ++i) {
        range.min[i] = cellOf(bounds.min[i] - margin);
        range.max[i] = cellOf(bounds.max[i] + margin);
    }
    return range;
}

// Sorts the proxies into small and large, and sizes the grid to the small ones' cells.
void Broadphase::measureGrid() {
    small_.clear();
    large_.clear();
    occupied_ = {glm::vec3(kUnlimitedDistance), glm::vec3(-kUnlimitedDistance)};
    cellSize_ = baseCellSize_;
    glm::ivec3 lo{std::numeric_limits<int>::max()};
    glm::ivec3 hi{std::numeric_limits<int>::min()};
    for (ProxyId id = 0; id < proxies_.size(); ++id) {
        const Proxy& proxy = proxies_[id];
        if (!proxy.live) {
            continue;
        }
        const Aabb& bounds = proxy.entry.bounds;
        occupied_ = {glm::min(occupied_.min, bounds.min), glm::max(occupied_.max, bounds.max)};
        const CellRange range = cellRange(bounds);
        if (cellCount(range.min, range.max) > kMaxCellsPerProxy) {
            large_.push_back(proxy.entry);
            continue;
        }
        ranges_[id] = range;
        small_.push_back(id);
        lo = glm::min(lo, range.min);
        hi = glm::max(hi, range.max);
    }
    if (small_.empty()) {
        gridCells_ = glm::ivec3(0);
        return;
    }
    // Halving cell coordinates (rounding down) gives the coordinates in cells of twice the size.
    while (cellCount(lo, hi) > kMaxGridCells) {
        cellSize_ *= 2.0f;
        lo >>= 1;
        hi >>= 1;
        for (const ProxyId id : small_) {
            ranges_[id].min >>= 1;
            ranges_[id].max >>= 1;
        }
    }
    for (const ProxyId id : small_) {
        ranges_[id].min -= lo;
        ranges_[id].max -= lo;
    }
    gridOrigin_ = glm::vec3(lo) * cellSize_;
    inverseCellSize_ = 1.0f / cellSize_;
    gridCells_ = hi - lo + 1;
}

// A counting sort, stable, so each group keeps its ids ascending.
void Broadphase::sortSmallByGroup() {
    groupCounts_.fill(0);
    for (const ProxyId id : small_) {
        const Entry& e = proxies_[id].entry;
        ++groupCounts_[groupOf(e.layerBit, e.kind) + 1];
    }
    for (std::size_t g = 1; g < groupCounts_.size(); ++g) {
        groupCounts_[g] += groupCounts_[g - 1];
    }
    groupScratch_.resize(small_.size());
    for (const ProxyId id : small_) {
        const Entry& e = proxies_[id].entry;
        groupScratch_[groupCounts_[groupOf(e.layerBit, e.kind)]++] = id;
    }
    small_.swap(groupScratch_);
}

std::uint32_t Broadphase::cellIndex(glm::ivec3 cell) const {
    return static_cast<std::uint32_t>(cell.x + gridCells_.x * (cell.y + gridCells_.y * cell.z));
}

// A counting sort of the small proxies into their cells, each cell's entries in the order of
// small_ (by group, then id).
// Only cells that hold proxies are touched, so that the work follows the proxies rather than the
// size of the grid.
void Broadphase::fillCells() {
    const auto forEachCell = [this](const CellRange& range, auto&& action) {
        for (int z = range.min.z; z <= range.max.z; ++z) {
            for (int y = range.min.y; y <= range.max.y; ++y) {
                const std::uint32_t row = cellIndex({range.min.x, y, z});
                for (int x = 0; x <= range.max.x - range.min.x; ++x) {
                    action(row + static_cast<std::uint32_t>(x));
                }
            }
        }
    };
    for (const std::uint32_t cell : occupiedCells_) {
        cells_[cell].count = 0;
    }
    occupiedCells_.clear();
    cells_.resize(static_cast<std::size_t>(cellCount(glm::ivec3(0), gridCells_ - 1)));
    for (const ProxyId id : small_) {
        forEachCell(ranges_[id], [this](std::uint32_t cell) {
            if (cells_[cell].count++ == 0) {
                occupiedCells_.push_back(cell);
            }
        });
    }
    std::uint32_t total = 0;
    for (const std::uint32_t cell : occupiedCells_) {
        total += cells_[cell].count;
        cells_[cell].start = total;
    }
    // Placing from the back leaves each cell's start where it belongs.
    cellEntries_.resize(total);
    for (const ProxyId id : std::views::reverse(small_)) {
        const Entry& entry = proxies_[id].entry;
        forEachCell(ranges_[id],
                    [&](std::uint32_t cell) { cellEntries_[--cells_[cell].start] = entry; });
    }
}

void Broadphase::markGroupEnds() {
    for (const std::uint32_t cell : occupiedCells_) {
        const std::uint32_t start = cells_[cell].start;
        std::uint32_t groupEnd = start + cells_[cell].count;
        for (std::uint32_t i = groupEnd; i-- > start;) {
            Entry& e = cellEntries_[i];
            if (i + 1 < groupEnd && (cellEntries_[i + 1].layerBit != e.layerBit ||
                                     cellEntries_[i + 1].kind != e.kind)) {
                groupEnd = i + 1;
            }
            e.groupEnd = groupEnd;
        }
    }
}

// [SECTION] Pairs

std::span<const ProxyPair> Broadphase::findPairs() {
    if (pairsStale_) {
        pairsStale_ = false;
        rebuildIfChanged();
        pairs_.clear();
        for (const std::uint32_t cell : occupiedCells_) {
            if (cells_[cell].count > 1) {
                pairCell(cell);
            }
        }
        pairLargeProxies();
        sortPairs();
    }
    return pairs_;
}

// A least-significant-digit radix sort on (first, second), in as many passes of 11 bits as the
// ids in use need: two for up to 2,048 proxies. A step with thousands of pairs sorts them in a
// few linear passes instead of n log n comparisons; small sets go to std::sort.
void Broadphase::sortPairs() {
    constexpr std::size_t kSmall = 256;
    constexpr unsigned kDigitBits = 11;
    constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
    if (pairs_.size() < kSmall) {
        std::sort(pairs_.begin(), pairs_.end());
        return;
    }
    const unsigned idBits =
        static_cast<unsigned>(std::bit_width(std::max<std::size_t>(proxies_.size(), 2) - 1));
    const auto key = [idBits](const ProxyPair& p) {
        return (std::uint64_t{p.first} << idBits) | p.second;
    };
    sortScratch_.resize(pairs_.size());
    radixCounts_.resize(std::size_t{1} << kDigitBits);
    for (unsigned shift = 0; shift < 2 * idBits; shift += kDigitBits) {
        std::fill(radixCounts_.begin(), radixCounts_.end(), 0U);
        for (const ProxyPair& p : pairs_) {
            ++radixCounts_[(key(p) >> shift) & kDigitMask];
        }
        std::uint32_t total = 0;
        for (std::uint32_t& count : radixCounts_) {
            total += std::exchange(count, total);
        }
        for (const ProxyPair& p : pairs_) {
            sortScratch_[radixCounts_[(key(p) >> shift) & kDigitMask]++] = p;
        }
        pairs_.swap(sortScratch_);
    }
}

void Broadphase::pairCell(std::uint32_t cell) {
    const std::uint32_t end = cells_[cell].start + cells_[cell].count;
    for (std::uint32_t i = cells_[cell].start; i + 1 < end; ++i) {
        const Entry& a = cellEntries_[i];
        // What a pairs with, worked out once for the row: the layers it meets, and whether its
        // partner must be a trigger.
        const std::uint32_t layers = layerPairs_[std::countr_zero(a.layerBit)];
        const bool needTrigger = pairsNeedTrigger_ && a.kind != ProxyKind::Trigger;
        for (std::uint32_t j = i + 1; j < end;) {
            const Entry& b = cellEntries_[j];
            if ((layers & b.layerBit) == 0 || (needTrigger && b.kind != ProxyKind::Trigger)) {
                j = b.groupEnd;
                continue;
            }
            ++j;
            if (!overlaps(a.bounds, b.bounds)) {
                continue;
            }
            // Two proxies share a block of cells; only its first cell reports them.
            const glm::ivec3 first = glm::max(ranges_[a.id].min, ranges_[b.id].min);
            if (cellIndex(first) == cell) {
                pairs_.push_back({std::min(a.id, b.id), std::max(a.id, b.id)});
            }
        }
    }
}

void Broadphase::pairLargeProxies() {
    const auto pairIfTouching = [this](const Entry& a, const Entry& b) {
        if (wanted(a, b) && overlaps(a.bounds, b.bounds)) {
            pairs_.push_back({std::min(a.id, b.id), std::max(a.id, b.id)});
        }
    };
    for (std::size_t i = 0; i < large_.size(); ++i) {
        for (const ProxyId other : small_) {
            pairIfTouching(large_[i], proxies_[other].entry);
        }
        for (std::size_t j = i + 1; j < large_.size(); ++j) {
            pairIfTouching(large_[i], large_[j]);
        }
    }
}

// [SECTION] Rays

std::uint32_t Broadphase::nextStamp() {
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0);
        stamp_ = 1;
    }
    return stamp_;
}

// Hands one proxy to the visitor if the filter takes it, it was not offered before and the ray
// meets it within limit, which the visitor's answer may shorten. False when the visitor stops.
bool Broadphase::offer(const Entry& entry, const Ray& ray, glm::vec3 inverseDirection,
                       const RayFilter& filter, Visitor visitor, float& limit) {
    if ((entry.layerBit & filter.layerMask) == 0 ||
        (entry.kind == ProxyKind::Trigger && !filter.includeTriggers) ||
        stamps_[entry.id] == stamp_) {
        return true;
    }
    stamps_[entry.id] = stamp_;
    float near = 0.0f;
    float far = 0.0f;
    if (!clip(entry.bounds, ray.origin, inverseDirection, limit, near, far)) {
        return true;
    }
    const float next = visitor.call(visitor.context, entry.id, near);
    if (next < 0.0f) {
        return false;
    }
    limit = std::min(limit, next);
    return true;
}

void Broadphase::walkRay(const Ray& ray, float maxDistance, const RayFilter& filter,
                         Visitor visitor) {
    rebuildIfChanged();
    const glm::vec3 inverse = inverseOf(ray.direction);
    nextStamp();
    // Clipping to the bounds of what there is to meet is what ends a ray of unlimited length.
    float start = 0.0f;
    float limit = maxDistance;
    // Large proxies go first: they are few, and a hit on one shortens the walk.
    if (!large_.empty()) {
        if (!clip(occupied_, ray.origin, inverse, maxDistance, start, limit)) {
            return;
        }
        for (const Entry& entry : large_) {
            if (!offer(entry, ray, inverse, filter, visitor, limit)) {
                return;
            }
        }
    }
    const Aabb grid{gridOrigin_, gridOrigin_ + glm::vec3(gridCells_) * cellSize_};
    float end = 0.0f;
    if (small_.empty() || !clip(grid, ray.origin, inverse, limit, start, end)) {
        return;
    }
    limit = end;

    // A walk through the cells in the order the ray meets them, stepping on the axis whose next
    // cell boundary is nearest. Boundary distances are computed afresh rather than accumulated,
    // so that long rays do not drift.
    const glm::vec3 entry = ray.origin + ray.direction * start;
    glm::ivec3 cell = glm::clamp(glm::ivec3(glm::floor((entry - gridOrigin_) * inverseCellSize_)),
                                 glm::ivec3(0), gridCells_ - 1);
    const glm::ivec3 stride{1, gridCells_.x, gridCells_.x * gridCells_.y};
    glm::ivec3 step{0};
    glm::vec3 boundary{kUnlimitedDistance};
    const auto boundaryDistance = [&](int axis) {
        const int side = cell[axis] + (step[axis] > 0 ? 1 : 0);
        const float plane = gridOrigin_[axis] + static_cast<float>(side) * cellSize_;
        return (plane - ray.origin[axis]) * inverse[axis];
    };
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isinf(inverse[axis])) {
            step[axis] = ray.direction[axis] > 0.0f ? 1 : -1;
            boundary[axis] = boundaryDistance(axis);
        }
    }
    std::int64_t index = cellIndex(cell);
    for (;;) {
        const Cell& here = cells_[static_cast<std::size_t>(index)];
        for (std::uint32_t i = here.start; i < here.start + here.count; ++i) {
            if (!offer(cellEntries_[i], ray, inverse, filter, visitor, limit)) {
                return;
            }
        }
        const int axis = boundary.x < boundary.y ? (boundary.x < boundary.z ? 0 : 2)
                                                 : (boundary.y < boundary.z ? 1 : 2);
        if (boundary[axis] > limit) {
            return;
        }
        cell[axis] += step[axis];
        if (cell[axis] < 0 || cell[axis] >= gridCells_[axis]) {
            return;
        }
        index += static_cast<std::int64_t>(step[axis]) * stride[axis];
        boundary[axis] = boundaryDistance(axis);
    }
}

} // namespace engine
