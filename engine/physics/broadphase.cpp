#include "engine/physics/broadphase.h"

#include "engine/core/lanes.h"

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
// Fat bounds reach this share of the cell size past a proxy's bounds: wider, and more pairs that do
// not touch are tested every step; narrower, and the search for candidates runs more often.
constexpr float kFatMargin = 1.0f / 4.0f;
// A bound's stay ends this share of the cell size inside its cell's edges, clear of rounding.
constexpr float kStayInset = 1.0f / 4096.0f;
// A ray direction component below this leaves the ray parallel to that axis's slabs.
constexpr float kParallel = 1e-12f;
// A cell key is a proxy's group above its id.
constexpr unsigned kIdBits = 26;
constexpr std::uint32_t kIdMask = (std::uint32_t{1} << kIdBits) - 1;

// floor(x) for |x| within kCellLimit, with a conversion that truncates and a step down for what
// lies below zero: std::floor is a call into libm on the base x86-64 instruction set, and the
// cells of the bounds are worked out a dozen times for every move out of a stay.
int floorToInt(float x) {
    const int truncated = static_cast<int>(x);
    return truncated - (x < static_cast<float>(truncated) ? 1 : 0);
}

// Whether all six floats of the bounds lie between those of the lowest and the highest bounds:
// each set of six is taken as two overlapping sets of four (floats 0 to 3 and 2 to 5), so the
// check, made on every move of every collider, is four wide comparisons.
bool staysWithin(const Aabb& bounds, const Aabb& lowest, const Aabb& highest) {
    static_assert(sizeof(Aabb) == 6 * sizeof(float));
    const auto head = [](const Aabb& box) { return lanes::loadAt(&box); };
    const auto tail = [](const Aabb& box) {
        return lanes::loadAt(reinterpret_cast<const char*>(&box) + 2 * sizeof(float));
    };
    return lanes::all((head(bounds) >= head(lowest)) & (tail(bounds) >= tail(lowest)) &
                      (head(bounds) <= head(highest)) & (tail(bounds) <= tail(highest)));
}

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

Aabb grown(const Aabb& box, float by) {
    return {box.min - by, box.max + by};
}

bool contains(const Aabb& outer, const Aabb& inner) {
    return glm::all(glm::lessThanEqual(outer.min, inner.min)) &&
           glm::all(glm::lessThanEqual(inner.max, outer.max));
}

std::int64_t cellCount(glm::ivec3 min, glm::ivec3 max) {
    const glm::i64vec3 size = glm::i64vec3(max) - glm::i64vec3(min) + std::int64_t{1};
    return size.x * size.y * size.z;
}

// As overlaps(), without branches: the pair search runs it on hundreds of candidates a step, about
// half of which touch.
bool touches(const Aabb& a, const Aabb& b) {
    return (a.min.x <= b.max.x) & (a.min.y <= b.max.y) & (a.min.z <= b.max.z) &
           (b.min.x <= a.max.x) & (b.min.y <= a.max.y) & (b.min.z <= a.max.z);
}

template <class Range> bool covers(const Range& range, glm::ivec3 cell) {
    return glm::all(glm::lessThanEqual(range.min, cell)) &&
           glm::all(glm::lessThanEqual(cell, range.max));
}

ProxyPair ordered(ProxyId a, ProxyId b) {
    return {std::min(a, b), std::max(a, b)};
}

} // namespace

Broadphase::Broadphase(float cellSize)
    : baseCellSize_(cellSize), inverseBaseCellSize_(1.0f / cellSize),
      fatMargin_(kFatMargin * cellSize) {
    assert(cellSize > 0.0f && "A broadphase needs a positive cell size");
    refreshGroupPartners();
}

ProxyId Broadphase::add(const Aabb& bounds, std::uint32_t layerBit, ProxyKind kind) {
    assert(std::has_single_bit(layerBit) && "layerBit is a single bit: pass 1u << layer");
    assert(isFinite(bounds) && "Unbounded shapes (planes) are tested directly, not as proxies");
    ProxyId id = 0;
    if (freeIds_.empty()) {
        id = static_cast<ProxyId>(proxies_.size());
        assert(id <= kIdMask && "too many proxies for the cell keys");
        proxies_.emplace_back();
        targets_.emplace_back();
        stamps_.push_back(0);
    } else {
        id = freeIds_.back();
        freeIds_.pop_back();
    }
    // Field by field: pending may still be set from the id's last proxy, and stays listed.
    targets_[id] = {bounds, {}, layerBit, kind};
    Proxy& proxy = proxies_[id];
    proxy.live = true;
    proxy.place = Place::Unlisted;
    proxy.fat = grown(bounds, fatMargin_);
    computeStay(id, cellRange(bounds));
    markPending(id);
    list(id);
    pairsStale_ = true;
    return id;
}

void Broadphase::update(ProxyId id, const Aabb& bounds) {
    assert(id < proxies_.size() && proxies_[id].live && "update of a proxy that was removed");
    assert(isFinite(bounds) && "Unbounded shapes (planes) are tested directly, not as proxies");
    Target& target = targets_[id];
    target.bounds = bounds;
    pairsStale_ = true;
    if (staysWithin(bounds, target.stay.lowest, target.stay.highest)) {
        return;
    }
    moved(id);
}

void Broadphase::remove(ProxyId id) {
    assert(id < proxies_.size() && proxies_[id].live && "remove of a proxy that was removed");
    unlist(id);
    proxies_[id].live = false;
    freeIds_.push_back(id);
    // The id may come back for another proxy, which must not inherit these.
    std::erase_if(candidates_,
                  [id](const ProxyPair& pair) { return pair.first == id || pair.second == id; });
    pairsStale_ = true;
}

const Aabb& Broadphase::bounds(ProxyId id) const {
    assert(id < proxies_.size() && proxies_[id].live && "bounds of a proxy that was removed");
    return targets_[id].bounds;
}

void Broadphase::setPairsNeedTrigger(bool needTrigger) {
    pairsNeedTrigger_ = needTrigger;
    refreshGroupPartners();
}

void Broadphase::setLayersPair(int a, int b, bool pair) {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0..31");
    const auto set = [pair](std::uint32_t& mask, int layer) {
        mask = pair ? (mask | (1U << layer)) : (mask & ~(1U << layer));
    };
    set(layerPairs_[static_cast<std::size_t>(a)], b);
    set(layerPairs_[static_cast<std::size_t>(b)], a);
    refreshGroupPartners();
}

// [SECTION] Groups

// Layers 0..31, solid before trigger.
std::uint32_t Broadphase::groupOf(ProxyId id) const {
    const Target& target = targets_[id];
    return static_cast<std::uint32_t>(std::countr_zero(target.layerBit)) * 2U +
           (target.kind == ProxyKind::Trigger ? 1U : 0U);
}

std::uint32_t Broadphase::cellKey(ProxyId id) const {
    return (groupOf(id) << kIdBits) | id;
}

// The rules changed: every candidate is found again under the new ones.
void Broadphase::refreshGroupPartners() {
    for (std::uint32_t group = 0; group < groupPartners_.size(); ++group) {
        const bool trigger = (group & 1U) != 0;
        std::uint64_t partners = 0;
        for (std::uint32_t layer = 0; layer < 32; ++layer) {
            if ((layerPairs_[group / 2] & (1U << layer)) == 0) {
                continue;
            }
            partners |= std::uint64_t{1} << (layer * 2 + 1);
            if (trigger || !pairsNeedTrigger_) {
                partners |= std::uint64_t{1} << (layer * 2);
            }
        }
        groupPartners_[group] = partners;
    }
    forgetCandidates();
}

void Broadphase::forgetCandidates() {
    candidates_.clear();
    for (ProxyId id = 0; id < proxies_.size(); ++id) {
        if (proxies_[id].live) {
            markPending(id);
        }
    }
    pairsStale_ = true;
}

// [SECTION] Moves

// Bounds that left their stay: new fat bounds if they left those, around which candidates are
// searched for again, and new cells if they crossed into others.
void Broadphase::moved(ProxyId id) {
    Proxy& proxy = proxies_[id];
    const Aabb& bounds = targets_[id].bounds;
    const bool refat = !contains(proxy.fat, bounds);
    if (refat) {
        proxy.fat = grown(bounds, fatMargin_);
        markPending(id);
    }
    const CellRange baseRange = cellRange(bounds);
    computeStay(id, baseRange);
    if (gridStale_) {
        return;
    }
    const bool large = isLarge(baseRange);
    if (large && proxy.place == Place::Large) {
        return;
    }
    if (!large && proxy.place == Place::Cells) {
        CellRange range;
        if (!toGrid(baseRange, range)) {
            // Still listed where it was, which the next lay-out clears.
            gridStale_ = true;
            return;
        }
        moveInCells(rayCells_, id, proxy.range, range);
        if (refat) {
            moveInCells(fatCells_, id, proxy.fatRange, fatRangeOf(proxy));
        }
        return;
    }
    unlist(id);
    list(id);
}

// The stay of bounds with the cells baseRange: on each axis, the stretch of the lower bound over
// which its cell stays the same, and the same for the upper bound, within the fat bounds. Each
// end is tried just inside a cell edge and checked, as rounding may still put it in the next cell;
// an end that fails falls back to the bound itself, which is safe as cells grow with the
// coordinate.
void Broadphase::computeStay(ProxyId id, const CellRange& baseRange) {
    const float margin = kCellMargin * baseCellSize_;
    const float inset = kStayInset * baseCellSize_;
    const auto low = [&](float at, float shift, int cell) {
        const float edge = static_cast<float>(cell) * baseCellSize_ - shift + inset;
        return cellOf(edge + shift) == cell ? std::min(edge, at) : at;
    };
    const auto high = [&](float at, float shift, int cell) {
        const float edge = static_cast<float>(cell + 1) * baseCellSize_ - shift - inset;
        return cellOf(edge + shift) == cell ? std::max(edge, at) : at;
    };
    const Aabb& bounds = targets_[id].bounds;
    const Aabb& fat = proxies_[id].fat;
    Stay& stay = targets_[id].stay;
    for (int i = 0; i < 3; ++i) {
        const float min = bounds.min[i];
        const float max = bounds.max[i];
        stay.lowest.min[i] = std::max(fat.min[i], low(min, -margin, baseRange.min[i]));
        stay.highest.min[i] = high(min, -margin, baseRange.min[i]);
        stay.lowest.max[i] = low(max, margin, baseRange.max[i]);
        stay.highest.max[i] = std::min(fat.max[i], high(max, margin, baseRange.max[i]));
    }
}

// [SECTION] Cell lists

void Broadphase::Cells::reset(std::size_t cellCount) {
    cells_.assign(cellCount, {});
    pool_.clear();
    abandoned_ = 0;
}

void Broadphase::Cells::insert(std::size_t cell, std::uint32_t key) {
    if (cells_[cell].count == cells_[cell].capacity) {
        grow(cells_[cell]);
    }
    Stretch& s = cells_[cell];
    std::uint32_t* begin = pool_.data() + s.start;
    std::uint32_t* end = begin + s.count;
    std::uint32_t* at = std::upper_bound(begin, end, key);
    std::move_backward(at, end, end + 1);
    *at = key;
    ++s.count;
}

void Broadphase::Cells::erase(std::size_t cell, std::uint32_t key) {
    Stretch& s = cells_[cell];
    std::uint32_t* begin = pool_.data() + s.start;
    std::uint32_t* end = begin + s.count;
    std::uint32_t* at = std::lower_bound(begin, end, key);
    assert(at != end && *at == key && "a proxy missing from a cell it covers");
    std::move(at + 1, end, at);
    --s.count;
}

void Broadphase::Cells::grow(Stretch& stretch) {
    const std::uint32_t capacity = std::max<std::uint32_t>(4, 2 * stretch.capacity);
    if (pool_.size() + capacity > pool_.capacity() && 2 * abandoned_ >= pool_.size()) {
        compact();
    }
    const auto start = static_cast<std::uint32_t>(pool_.size());
    pool_.resize(pool_.size() + capacity);
    std::copy_n(pool_.begin() + stretch.start, stretch.count, pool_.begin() + start);
    abandoned_ += stretch.capacity;
    stretch.start = start;
    stretch.capacity = capacity;
}

// Stretches keep their capacity, except that empty ones give theirs up.
void Broadphase::Cells::compact() {
    scratch_.clear();
    for (Stretch& s : cells_) {
        if (s.count == 0) {
            s = {};
            continue;
        }
        const auto start = static_cast<std::uint32_t>(scratch_.size());
        scratch_.insert(scratch_.end(), pool_.begin() + s.start, pool_.begin() + s.start + s.count);
        scratch_.resize(start + s.capacity);
        s.start = start;
    }
    pool_.swap(scratch_);
    abandoned_ = 0;
}

// [SECTION] The grid

int Broadphase::cellOf(float x) const {
    return floorToInt(std::clamp(x * inverseBaseCellSize_, -kCellLimit, kCellLimit));
}

Broadphase::CellRange Broadphase::cellRange(const Aabb& bounds) const {
    const float margin = kCellMargin * baseCellSize_;
    CellRange range;
    for (int i = 0; i < 3; ++i) {
        range.min[i] = cellOf(bounds.min[i] - margin);
        range.max[i] = cellOf(bounds.max[i] + margin);
    }
    return range;
}

// The cells of the fat bounds within the grid, which holds every small proxy's bounds: a pair
// whose bounds touch has fat bounds that overlap in a cell of the grid.
Broadphase::CellRange Broadphase::fatRangeOf(const Proxy& proxy) const {
    CellRange range;
    toGrid(cellRange(proxy.fat), range);
    range.min = glm::clamp(range.min, glm::ivec3(0), gridCells_ - 1);
    range.max = glm::clamp(range.max, glm::ivec3(0), gridCells_ - 1);
    return range;
}

bool Broadphase::isLarge(const CellRange& baseRange) const {
    return cellCount(baseRange.min, baseRange.max) > kMaxCellsPerProxy;
}

// A range in cells of the base size, in the grid's cells; false when it reaches out of the grid.
// Halving cell coordinates (rounding down) gives the coordinates in cells of twice the size.
bool Broadphase::toGrid(const CellRange& baseRange, CellRange& range) const {
    range.min = (baseRange.min >> coarsening_) - gridLow_;
    range.max = (baseRange.max >> coarsening_) - gridLow_;
    return glm::all(glm::greaterThanEqual(range.min, glm::ivec3(0))) &&
           glm::all(glm::lessThan(range.max, gridCells_));
}

std::uint32_t Broadphase::cellIndex(glm::ivec3 cell) const {
    return static_cast<std::uint32_t>(cell.x + gridCells_.x * (cell.y + gridCells_.y * cell.z));
}

template <class Action>
void Broadphase::forEachCell(const CellRange& range, Action&& action) const {
    for (int z = range.min.z; z <= range.max.z; ++z) {
        for (int y = range.min.y; y <= range.max.y; ++y) {
            const std::uint32_t row = cellIndex({range.min.x, y, z});
            for (int x = range.min.x; x <= range.max.x; ++x) {
                action(row + static_cast<std::uint32_t>(x - range.min.x), glm::ivec3{x, y, z});
            }
        }
    }
}

// Keeps each cell's keys ascending. Cells also in `except` are left alone: a proxy that moves
// leaves only the cells it no longer covers and enters only the ones it newly covers.
void Broadphase::addToCells(Cells& cells, ProxyId id, const CellRange& range,
                            const CellRange* except) {
    const std::uint32_t key = cellKey(id);
    forEachCell(range, [&](std::uint32_t index, glm::ivec3 cell) {
        if (except == nullptr || !covers(*except, cell)) {
            cells.insert(index, key);
        }
    });
}

void Broadphase::removeFromCells(Cells& cells, ProxyId id, const CellRange& range,
                                 const CellRange* except) {
    const std::uint32_t key = cellKey(id);
    forEachCell(range, [&](std::uint32_t index, glm::ivec3 cell) {
        if (except == nullptr || !covers(*except, cell)) {
            cells.erase(index, key);
        }
    });
}

void Broadphase::moveInCells(Cells& cells, ProxyId id, CellRange& from, const CellRange& to) {
    if (from != to) {
        removeFromCells(cells, id, from, &to);
        addToCells(cells, id, to, &from);
        from = to;
    }
}

// Lists a proxy in the cells, or among the large proxies. One that reaches out of the grid has the
// grid laid out again before the next question.
void Broadphase::list(ProxyId id) {
    Proxy& proxy = proxies_[id];
    if (gridStale_) {
        return;
    }
    const CellRange baseRange = cellRange(targets_[id].bounds);
    if (isLarge(baseRange)) {
        proxy.place = Place::Large;
        large_.insert(std::upper_bound(large_.begin(), large_.end(), id), id);
        return;
    }
    if (!toGrid(baseRange, proxy.range)) {
        gridStale_ = true;
        return;
    }
    proxy.fatRange = fatRangeOf(proxy);
    proxy.place = Place::Cells;
    addToCells(rayCells_, id, proxy.range, nullptr);
    addToCells(fatCells_, id, proxy.fatRange, nullptr);
}

void Broadphase::unlist(ProxyId id) {
    Proxy& proxy = proxies_[id];
    if (proxy.place == Place::Cells) {
        removeFromCells(rayCells_, id, proxy.range, nullptr);
        removeFromCells(fatCells_, id, proxy.fatRange, nullptr);
    } else if (proxy.place == Place::Large) {
        large_.erase(std::lower_bound(large_.begin(), large_.end(), id));
    }
    proxy.place = Place::Unlisted;
}

// Sizes the grid to what the proxies cover and lists every proxy again.
void Broadphase::layOutIfStale() {
    if (!gridStale_) {
        return;
    }
    gridStale_ = false;
    for (Proxy& proxy : proxies_) {
        proxy.place = Place::Unlisted;
    }
    large_.clear();
    measureGrid();
    // The fat bounds' cells are cut to the grid, which has changed: every candidate is found again.
    forgetCandidates();
    // In ascending keys, each goes to the end of its cells' lists.
    std::sort(layoutScratch_.begin(), layoutScratch_.end());
    for (const std::uint32_t key : layoutScratch_) {
        const Proxy& proxy = proxies_[key & kIdMask];
        forEachCell(proxy.range,
                    [this, key](std::uint32_t index, glm::ivec3) { rayCells_.insert(index, key); });
        forEachCell(proxy.fatRange,
                    [this, key](std::uint32_t index, glm::ivec3) { fatCells_.insert(index, key); });
    }
}

// Sorts the proxies into large and small, sizes the grid to the small ones' fat bounds and places
// them in it, gathering their keys in layoutScratch_.
void Broadphase::measureGrid() {
    layoutScratch_.clear();
    coarsening_ = 0;
    glm::ivec3 lo{std::numeric_limits<int>::max()};
    glm::ivec3 hi{std::numeric_limits<int>::min()};
    for (ProxyId id = 0; id < proxies_.size(); ++id) {
        Proxy& proxy = proxies_[id];
        if (!proxy.live) {
            continue;
        }
        const CellRange range = cellRange(targets_[id].bounds);
        if (isLarge(range)) {
            proxy.place = Place::Large;
            large_.push_back(id);
            continue;
        }
        proxy.place = Place::Cells;
        proxy.range = range;
        layoutScratch_.push_back(cellKey(id));
        lo = glm::min(lo, range.min);
        hi = glm::max(hi, range.max);
    }
    if (layoutScratch_.empty()) {
        gridCells_ = glm::ivec3(0);
        return;
    }
    // Past kMaxGridCells the grid coarsens instead of growing.
    while (cellCount(lo, hi) > kMaxGridCells) {
        ++coarsening_;
        lo >>= 1;
        hi >>= 1;
    }
    gridLow_ = lo;
    gridCells_ = hi - lo + 1;
    cellSize_ = std::ldexp(baseCellSize_, coarsening_);
    inverseCellSize_ = 1.0f / cellSize_;
    gridOrigin_ = glm::vec3(lo) * cellSize_;
    const auto cellTotal = static_cast<std::size_t>(cellCount(glm::ivec3(0), gridCells_ - 1));
    rayCells_.reset(cellTotal);
    fatCells_.reset(cellTotal);
    for (const std::uint32_t key : layoutScratch_) {
        Proxy& proxy = proxies_[key & kIdMask];
        [[maybe_unused]] const bool inside = toGrid(proxy.range, proxy.range);
        assert(inside);
        proxy.fatRange = fatRangeOf(proxy);
    }
}

// [SECTION] Pairs

std::span<const ProxyPair> Broadphase::findPairs() {
    if (pairsStale_) {
        pairsStale_ = false;
        layOutIfStale();
        searchPending();
        keepTouchingCandidates();
    }
    return pairs_;
}

void Broadphase::markPending(ProxyId id) {
    targets_[id].fatPass = pairPass_;
    if (!proxies_[id].pending) {
        proxies_[id].pending = true;
        pending_.push_back(id);
    }
}

// Adds the candidates of the proxies whose fat bounds changed; candidates_ stays ascending, each
// pair once.
void Broadphase::searchPending() {
    found_.clear();
    for (const ProxyId id : pending_) {
        proxies_[id].pending = false;
        if (proxies_[id].live) {
            searchAround(id);
        }
    }
    pending_.clear();
    if (found_.empty()) {
        return;
    }
    // Most are candidates already, found again as one of the two moved on.
    std::erase_if(found_, [this](const ProxyPair& pair) {
        return std::binary_search(candidates_.begin(), candidates_.end(), pair);
    });
    if (found_.empty()) {
        return;
    }
    std::sort(found_.begin(), found_.end());
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    // Merged from the back, in place.
    std::size_t from = candidates_.size();
    std::size_t next = found_.size();
    candidates_.resize(from + next);
    for (std::size_t to = candidates_.size(); next > 0;) {
        if (from > 0 && found_[next - 1] < candidates_[from - 1]) {
            candidates_[--to] = candidates_[--from];
        } else {
            candidates_[--to] = found_[--next];
        }
    }
}

// Every wanted partner whose fat bounds overlap this proxy's: the two then share a cell of their
// fat bounds.
void Broadphase::searchAround(ProxyId id) {
    const Proxy& proxy = proxies_[id];
    const std::uint64_t partners = groupPartners_[groupOf(id)];
    if (partners == 0) {
        return;
    }
    const auto consider = [&](ProxyId other) {
        if (other != id && touches(proxy.fat, proxies_[other].fat)) {
            found_.push_back(ordered(id, other));
        }
    };
    const auto isPartner = [&](ProxyId other) { return ((partners >> groupOf(other)) & 1U) != 0; };
    if (proxy.place == Place::Large) {
        for (ProxyId other = 0; other < proxies_.size(); ++other) {
            if (proxies_[other].live && isPartner(other)) {
                consider(other);
            }
        }
        return;
    }
    for (const ProxyId other : large_) {
        if (isPartner(other)) {
            consider(other);
        }
    }
    // A cell's keys come by group: a group this proxy does not pair with is passed over whole.
    forEachCell(proxy.fatRange, [&](std::uint32_t index, glm::ivec3) {
        const std::span<const std::uint32_t> keys = fatCells_.keys(index);
        for (auto at = keys.begin(); at != keys.end();) {
            const std::uint32_t group = *at >> kIdBits;
            if (((partners >> group) & 1U) != 0) {
                consider(*at & kIdMask);
                ++at;
                continue;
            }
            const std::uint64_t later = group + 1 < 64 ? partners >> (group + 1) << (group + 1) : 0;
            if (later == 0) {
                break;
            }
            const auto next = static_cast<std::uint32_t>(std::countr_zero(later));
            at = std::lower_bound(at, keys.end(), next << kIdBits);
        }
    });
}

// Candidates whose fat bounds parted are dropped (they come back only when one of the two gets
// new fat bounds, which searches again); those whose bounds touch are the pairs. Fat bounds can
// part only when one of them changed, so only then are they tested.
void Broadphase::keepTouchingCandidates() {
    pairs_.clear();
    std::size_t kept = 0;
    for (const ProxyPair& pair : candidates_) {
        if (touches(targets_[pair.first].bounds, targets_[pair.second].bounds)) {
            pairs_.push_back(pair);
        } else if ((fatChanged(pair.first) || fatChanged(pair.second)) &&
                   !touches(proxies_[pair.first].fat, proxies_[pair.second].fat)) {
            continue;
        }
        candidates_[kept++] = pair;
    }
    candidates_.resize(kept);
    ++pairPass_;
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
bool Broadphase::offer(ProxyId id, const Ray& ray, glm::vec3 inverseDirection,
                       const RayFilter& filter, Visitor visitor, float& limit) {
    const Target& target = targets_[id];
    if ((target.layerBit & filter.layerMask) == 0 ||
        (target.kind == ProxyKind::Trigger && !filter.includeTriggers) || stamps_[id] == stamp_) {
        return true;
    }
    stamps_[id] = stamp_;
    float near = 0.0f;
    float far = 0.0f;
    if (!clip(target.bounds, ray.origin, inverseDirection, limit, near, far)) {
        return true;
    }
    const float next = visitor.call(visitor.context, id, near);
    if (next < 0.0f) {
        return false;
    }
    limit = std::min(limit, next);
    return true;
}

void Broadphase::walkRay(const Ray& ray, float maxDistance, const RayFilter& filter,
                         Visitor visitor) {
    layOutIfStale();
    const glm::vec3 inverse = inverseOf(ray.direction);
    nextStamp();
    float limit = maxDistance;
    // Large proxies go first: they are few, and a hit on one shortens the walk.
    for (const ProxyId id : large_) {
        if (!offer(id, ray, inverse, filter, visitor, limit)) {
            return;
        }
    }
    // Clipping to the grid is what ends a ray of unlimited length.
    const Aabb grid{gridOrigin_, gridOrigin_ + glm::vec3(gridCells_) * cellSize_};
    float start = 0.0f;
    float end = 0.0f;
    if (gridCells_.x == 0 || !clip(grid, ray.origin, inverse, limit, start, end)) {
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
        for (const std::uint32_t key : rayCells_.keys(static_cast<std::size_t>(index))) {
            if (!offer(key & kIdMask, ray, inverse, filter, visitor, limit)) {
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

// [SECTION] Regions

void Broadphase::overlapping(const Aabb& region, const RayFilter& filter,
                             std::vector<ProxyId>& out) {
    layOutIfStale();
    out.clear();
    nextStamp();
    const auto take = [&](ProxyId id) {
        const Target& target = targets_[id];
        if ((target.layerBit & filter.layerMask) == 0 ||
            (target.kind == ProxyKind::Trigger && !filter.includeTriggers) ||
            stamps_[id] == stamp_) {
            return;
        }
        stamps_[id] = stamp_;
        if (touches(target.bounds, region)) {
            out.push_back(id);
        }
    };
    for (const ProxyId id : large_) {
        take(id);
    }
    if (gridCells_.x == 0) {
        return;
    }
    CellRange range;
    toGrid(cellRange(region), range);
    if (glm::any(glm::lessThan(range.max, glm::ivec3(0))) ||
        glm::any(glm::greaterThanEqual(range.min, gridCells_))) {
        return;
    }
    range.min = glm::max(range.min, glm::ivec3(0));
    range.max = glm::min(range.max, gridCells_ - 1);
    forEachCell(range, [&](std::uint32_t index, glm::ivec3 /*cell*/) {
        for (const std::uint32_t key : rayCells_.keys(index)) {
            take(key & kIdMask);
        }
    });
}

} // namespace engine
