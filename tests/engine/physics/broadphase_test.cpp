#include "engine/physics/broadphase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// A scene of proxies that move every step, mirrored here so that every answer of the broadphase
// can be checked against a test of all pairs. Bounds lie on a quarter-unit lattice so that many of
// them touch exactly, and axis-aligned rays run exactly along their faces.
// Which pairs the broadphase is asked for: by default, every pair that touches.
struct PairRules {
    bool needTrigger = false;
    std::vector<std::pair<int, int>> refusedLayers;
};

// What else changes from step to step, besides moves, adds, removes and proxies flung far out.
struct Churn {
    float speed = 1.0f; // of the movers, in lattice steps a step
    bool fling = true;
    bool resize = false;      // movers' bounds grow and shrink, as a turning box's do
    bool relayer = false;     // a few proxies a step change layer, leaving and coming back
    bool toggleRules = false; // layer pairs and the need for a trigger are switched now and then
};

class MovingScene {
public:
    static constexpr float kCellSize = 4.0f;

    explicit MovingScene(unsigned seed, int proxies = 300, int layers = 32, PairRules rules = {},
                         Churn churn = {})
        : random_(seed), layers_(layers), rules_(std::move(rules)), churn_(churn) {
        broadphase_.setPairsNeedTrigger(rules_.needTrigger);
        for (const auto& [a, b] : rules_.refusedLayers) {
            broadphase_.setLayersPair(a, b, false);
        }
        for (int i = 0; i < proxies; ++i) {
            addRandom();
        }
    }

    Broadphase& broadphase() { return broadphase_; }

    // A broadphase given the same proxies under the same ids and rules, all at once.
    Broadphase rebuilt() const {
        Broadphase fresh(kCellSize);
        fresh.setPairsNeedTrigger(rules_.needTrigger);
        for (const auto& [a, b] : rules_.refusedLayers) {
            fresh.setLayersPair(a, b, false);
        }
        std::vector<ProxyId> fillers;
        for (const auto& [id, proxy] : proxies_) {
            for (ProxyId got; (got = fresh.add(proxy.bounds, proxy.layerBit, proxy.kind)) != id;) {
                fillers.push_back(got);
            }
        }
        for (const ProxyId filler : fillers) {
            fresh.remove(filler);
        }
        return fresh;
    }

    void step(int number) {
        for (auto& [id, proxy] : proxies_) {
            if (proxy.moving) {
                proxy.bounds.min += proxy.velocity * churn_.speed;
                proxy.bounds.max += proxy.velocity * churn_.speed;
                if (churn_.resize) {
                    resize(proxy, number);
                }
                broadphase_.update(id, proxy.bounds);
            }
        }
        if (churn_.relayer) {
            changeLayers();
        }
        if (churn_.toggleRules) {
            toggleRules(number);
        }
        for (int i = 0; i < 6; ++i) {
            const auto victim = std::next(proxies_.begin(), pick(int(proxies_.size())));
            broadphase_.remove(victim->first);
            proxies_.erase(victim);
            addRandom();
        }
        // Now and then one proxy is flung far out and brought back, which stretches the grid.
        if (churn_.fling && number % 10 == 5) {
            Proxy& flung = proxies_.begin()->second;
            const glm::vec3 away =
                number % 20 == 5 ? glm::vec3(1e6f, 0, -1e6f) : glm::vec3(-1e6f, 0, 1e6f);
            flung.bounds = {flung.bounds.min + away, flung.bounds.max + away};
            broadphase_.update(proxies_.begin()->first, flung.bounds);
        }
    }

    std::vector<ProxyPair> allPairs() const {
        std::vector<ProxyPair> pairs;
        for (auto a = proxies_.begin(); a != proxies_.end(); ++a) {
            for (auto b = std::next(a); b != proxies_.end(); ++b) {
                if (wanted(a->second, b->second) && overlaps(a->second.bounds, b->second.bounds)) {
                    pairs.push_back({a->first, b->first});
                }
            }
        }
        return pairs;
    }

    // Every proxy the filter takes whose bounds the ray's segment meets, with its entry distance.
    std::map<ProxyId, double> allAlong(const Ray& ray, float maxDistance,
                                       const RayFilter& filter) const {
        std::map<ProxyId, double> found;
        for (const auto& [id, proxy] : proxies_) {
            if ((proxy.layerBit & filter.layerMask) == 0 ||
                (proxy.kind == ProxyKind::Trigger && !filter.includeTriggers)) {
                continue;
            }
            if (const auto entry = entryDistance(proxy.bounds, ray, maxDistance)) {
                found[id] = *entry;
            }
        }
        return found;
    }

    Ray randomRay() {
        const glm::vec3 origin{lattice(-130, 130), lattice(-10, 45), lattice(-130, 130)};
        if (pick(4) == 0) {
            glm::vec3 direction{0.0f};
            direction[pick(3)] = pick(2) == 0 ? 1.0f : -1.0f;
            return {origin, direction};
        }
        for (;;) {
            const glm::vec3 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
            if (glm::dot(v, v) > 0.01f && glm::dot(v, v) <= 1.0f) {
                return {origin, glm::normalize(v)};
            }
        }
    }
    float randomMaxDistance() {
        switch (pick(3)) {
        case 0:
            return kUnlimitedDistance;
        case 1:
            return uniform(0, 80);
        default:
            return lattice(0, 80);
        }
    }
    RayFilter randomFilter() {
        return {pick(2) == 0 ? 0xffffffffu : static_cast<std::uint32_t>(random_()), pick(2) == 0};
    }

private:
    struct Proxy {
        Aabb bounds;
        std::uint32_t layerBit;
        ProxyKind kind;
        bool moving;
        glm::vec3 velocity;
        glm::vec3 half; // as added, for resizing
    };

    static std::optional<double> entryDistance(const Aabb& box, const Ray& ray,
                                               double maxDistance) {
        double near = 0.0;
        double far = maxDistance;
        for (int i = 0; i < 3; ++i) {
            const double o = ray.origin[i];
            const double d = ray.direction[i];
            if (d == 0.0) {
                if (o < box.min[i] || o > box.max[i]) {
                    return std::nullopt;
                }
                continue;
            }
            const double a = (box.min[i] - o) / d;
            const double b = (box.max[i] - o) / d;
            near = std::max(near, std::min(a, b));
            far = std::min(far, std::max(a, b));
        }
        return near <= far ? std::optional(near) : std::nullopt;
    }

    bool wanted(const Proxy& a, const Proxy& b) const {
        if (rules_.needTrigger && a.kind != ProxyKind::Trigger && b.kind != ProxyKind::Trigger) {
            return false;
        }
        const int la = std::countr_zero(a.layerBit);
        const int lb = std::countr_zero(b.layerBit);
        return std::none_of(
            rules_.refusedLayers.begin(), rules_.refusedLayers.end(), [&](const auto& r) {
                return (r.first == la && r.second == lb) || (r.first == lb && r.second == la);
            });
    }

    void resize(Proxy& proxy, int number) {
        const glm::vec3 centre = 0.5f * (proxy.bounds.min + proxy.bounds.max);
        const float scale = 1.0f + 0.4f * std::sin(0.3f * float(number) + proxy.velocity.x * 7.0f);
        proxy.bounds = {centre - proxy.half * scale, centre + proxy.half * scale};
    }

    // As the physics world does when a collider's object changes layer: out, and in again.
    void changeLayers() {
        for (int i = 0; i < 3; ++i) {
            const auto it = std::next(proxies_.begin(), pick(int(proxies_.size())));
            Proxy proxy = it->second;
            broadphase_.remove(it->first);
            proxies_.erase(it);
            proxy.layerBit = 1u << pick(layers_);
            proxies_[broadphase_.add(proxy.bounds, proxy.layerBit, proxy.kind)] = proxy;
        }
    }

    void toggleRules(int number) {
        if (number % 7 == 3) {
            const int a = pick(layers_);
            const int b = pick(layers_);
            const std::pair<int, int> layers{std::min(a, b), std::max(a, b)};
            auto& refused = rules_.refusedLayers;
            const auto it = std::find(refused.begin(), refused.end(), layers);
            broadphase_.setLayersPair(layers.first, layers.second, it != refused.end());
            if (it != refused.end()) {
                refused.erase(it);
            } else {
                refused.push_back(layers);
            }
        }
        if (number % 13 == 6) {
            rules_.needTrigger = !rules_.needTrigger;
            broadphase_.setPairsNeedTrigger(rules_.needTrigger);
        }
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random_);
    }
    float lattice(float lo, float hi) { return std::round(uniform(lo, hi) * 4.0f) / 4.0f; }

    void addRandom() {
        Aabb bounds;
        switch (pick(40)) {
        case 0: // ground, too large for the cells
            bounds = {{-100, -2, -100}, {100, 0, 100}};
            break;
        case 1: // a long wall
            bounds.min = {lattice(-100, 100), lattice(0, 30), lattice(-100, 100)};
            bounds.max = bounds.min + glm::vec3(60, 4, 1);
            break;
        default:
            bounds.min = {lattice(-100, 100), lattice(-5, 35), lattice(-100, 100)};
            bounds.max =
                bounds.min + glm::vec3(std::exp2(lattice(-2, 3.5f)), std::exp2(lattice(-2, 3.5f)),
                                       std::exp2(lattice(-2, 3.5f)));
            bounds.max = glm::round(bounds.max * 4.0f) / 4.0f;
        }
        const std::uint32_t layerBit = 1u << pick(layers_);
        const ProxyKind kind = pick(4) == 0 ? ProxyKind::Trigger : ProxyKind::Solid;
        const glm::vec3 velocity{lattice(-1, 1), lattice(-0.5f, 0.5f), lattice(-1, 1)};
        const ProxyId id = broadphase_.add(bounds, layerBit, kind);
        proxies_[id] = {bounds,       layerBit, kind,
                        pick(5) != 0, velocity, 0.5f * (bounds.max - bounds.min)};
    }

    std::mt19937 random_;
    int layers_;
    PairRules rules_;
    Churn churn_;
    Broadphase broadphase_{kCellSize};
    std::map<ProxyId, Proxy> proxies_;
};

std::string describeDifference(std::span<const ProxyPair> actual,
                               const std::vector<ProxyPair>& expected) {
    std::string text;
    std::vector<ProxyPair> missing;
    std::vector<ProxyPair> extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    for (const ProxyPair& p : missing) {
        text += " missing " + std::to_string(p.first) + "-" + std::to_string(p.second);
    }
    for (const ProxyPair& p : extra) {
        text += " extra " + std::to_string(p.first) + "-" + std::to_string(p.second);
    }
    if (text.empty() &&
        !std::equal(actual.begin(), actual.end(), expected.begin(), expected.end())) {
        text = " same pairs, but out of order or repeated";
    }
    return text;
}

// Checks the scene's pairs against every pair before each of `steps` steps, stopping at the first
// step that differs; gives the number of pairs seen.
std::size_t pairsSeenWhileStepping(MovingScene& scene, int steps) {
    std::size_t pairsSeen = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<ProxyPair> expected = scene.allPairs();
        const std::string difference = describeDifference(scene.broadphase().findPairs(), expected);
        EXPECT_EQ(difference, "");
        if (!difference.empty()) {
            break;
        }
        pairsSeen += expected.size();
        scene.step(step);
    }
    return pairsSeen;
}

TEST(Broadphase, PairsMatchAllPairsOfAMovingScene) {
    MovingScene scene(3);
    EXPECT_GT(pairsSeenWhileStepping(scene, 100), 10000u)
        << "the scene should be crowded enough to test pairing";
}

// A few crowded layers, as in a level: triggers that watch some layers and not others, and no
// pairs of two solids.
TEST(Broadphase, PairsFollowTheLayerRulesAndTheNeedForATrigger) {
    MovingScene scene(5, 400, 4, {true, {{2, 2}, {2, 3}, {0, 1}}});
    EXPECT_GT(pairsSeenWhileStepping(scene, 60), 1000u)
        << "the scene should be crowded enough to test pairing";
}

// Thousands of pairs over more than 2,048 ids: the sort by digits, in three passes.
TEST(Broadphase, PairsOfACrowdedSceneComeInOrderAndOnce) {
    MovingScene scene(11, 2500);
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<ProxyPair> expected = scene.allPairs();
        ASSERT_GT(expected.size(), 1000u);
        ASSERT_EQ(describeDifference(scene.broadphase().findPairs(), expected), "");
        scene.step(step);
    }
}

// The broadphase keeps its grid and candidate pairs up to date through every kind of change; its
// pairs must stay those of all pairs, and its rays must meet proxies in the order of a grid laid
// out afresh (the order that settles ties between hits at the same distance).
TEST(Broadphase, KeptUpToDateItAnswersAsIfBuiltAfresh) {
    struct Case {
        const char* name;
        unsigned seed;
        int layers;
        PairRules rules;
        Churn churn;
    };
    const Case cases[] = {
        {"slow movers crossing cells now and then", 21, 32, {}, {0.1f, false}},
        {"bounds growing and shrinking", 22, 32, {}, {1.0f, false, true}},
        {"layers and pairing rules changing",
         23,
         4,
         {true, {{2, 3}}},
         {0.5f, false, false, true, true}},
        // A grid stretched by a far proxy keeps its coarse cells until it is next laid out, so
        // here only pairs are compared.
        {"all at once, with proxies flung far out",
         24,
         4,
         {false, {{0, 1}}},
         {1, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovingScene scene(c.seed, 300, c.layers, c.rules, c.churn);
        std::size_t pairsSeen = 0;
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const std::vector<ProxyPair> expected = scene.allPairs();
            ASSERT_EQ(describeDifference(scene.broadphase().findPairs(), expected), "");
            pairsSeen += expected.size();
            if (!c.churn.fling) {
                Broadphase fresh = scene.rebuilt();
                for (int i = 0; i < 20; ++i) {
                    const Ray ray = scene.randomRay();
                    const float maxDistance = scene.randomMaxDistance();
                    const RayFilter filter = scene.randomFilter();
                    const auto visits = [&](Broadphase& broadphase) {
                        std::vector<ProxyId> order;
                        broadphase.raycast(ray, maxDistance, filter, [&](ProxyId id, float) {
                            order.push_back(id);
                            return maxDistance;
                        });
                        return order;
                    };
                    ASSERT_EQ(visits(scene.broadphase()), visits(fresh)) << "ray " << i;
                }
            }
            scene.step(step);
        }
        EXPECT_GT(pairsSeen, 1000u) << "the scene should be crowded enough to test pairing";
    }
}

TEST(Broadphase, RaysMeetWhatAllProxiesWouldSay) {
    MovingScene scene(5);
    for (int step = 0; step < 40; ++step) {
        for (int i = 0; i < 100; ++i) {
            const Ray ray = scene.randomRay();
            const float maxDistance = scene.randomMaxDistance();
            const RayFilter filter = scene.randomFilter();
            SCOPED_TRACE("step " + std::to_string(step) + ", ray " + std::to_string(i));
            const std::map<ProxyId, double> expected = scene.allAlong(ray, maxDistance, filter);

            std::map<ProxyId, double> visited;
            scene.broadphase().raycast(ray, maxDistance, filter, [&](ProxyId id, float entry) {
                EXPECT_TRUE(visited.emplace(id, entry).second) << "offered twice: " << id;
                return maxDistance;
            });
            ASSERT_EQ(visited.size(), expected.size());
            for (const auto& [id, entry] : expected) {
                ASSERT_TRUE(visited.contains(id)) << "missed " << id;
                EXPECT_NEAR(visited[id], entry, 1e-3);
            }

            // Taking each proxy's bounds as what the ray hits, the walk must still end on the
            // nearest, however it shortens the ray on the way, and show nothing beyond the
            // nearest hit so far.
            std::optional<float> nearest;
            scene.broadphase().raycast(ray, maxDistance, filter, [&](ProxyId, float entry) {
                EXPECT_LE(entry, nearest.value_or(entry)) << "offered beyond the nearest hit";
                nearest = std::min(entry, nearest.value_or(entry));
                return *nearest;
            });
            ASSERT_EQ(nearest.has_value(), !expected.empty());
            if (nearest) {
                const auto first =
                    std::min_element(expected.begin(), expected.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
                EXPECT_NEAR(*nearest, first->second, 1e-3);
            }
        }
        scene.step(step);
    }
}

TEST(Broadphase, VisitorCanStopTheWalk) {
    Broadphase broadphase;
    for (int i = 0; i < 10; ++i) {
        const glm::vec3 at{float(i) * 10.0f, 0, 0};
        broadphase.add({at, at + 1.0f}, 1, ProxyKind::Solid);
    }
    int visits = 0;
    broadphase.raycast({{-5, 0.5f, 0.5f}, {1, 0, 0}}, kUnlimitedDistance, {}, [&](ProxyId, float) {
        ++visits;
        return -1.0f;
    });
    EXPECT_EQ(visits, 1);
}

TEST(Broadphase, EmptyAndEmptiedBroadphasesFindNothing) {
    Broadphase broadphase;
    const auto expectNothing = [&] {
        EXPECT_TRUE(broadphase.findPairs().empty());
        broadphase.raycast({{0, 0, 0}, {0, 0, 1}}, kUnlimitedDistance, {}, [](ProxyId, float) {
            ADD_FAILURE() << "nothing to visit";
            return 0.0f;
        });
    };
    expectNothing();
    const ProxyId a = broadphase.add({{0, 0, 0}, {1, 1, 1}}, 1, ProxyKind::Solid);
    const ProxyId b = broadphase.add({{0.5f, 0, 0}, {2, 1, 1}}, 1, ProxyKind::Solid);
    ASSERT_EQ(broadphase.findPairs().size(), 1u);
    broadphase.remove(a);
    broadphase.remove(b);
    expectNothing();
}

TEST(Broadphase, RemovedIdsAreReusedMostRecentFirst) {
    Broadphase broadphase;
    std::vector<ProxyId> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(broadphase.add({{0, 0, 0}, {1, 1, 1}}, 1, ProxyKind::Solid));
    }
    broadphase.remove(ids[1]);
    broadphase.remove(ids[2]);
    EXPECT_EQ(broadphase.add({{5, 5, 5}, {6, 6, 6}}, 2, ProxyKind::Trigger), ids[2]);
    EXPECT_EQ(broadphase.add({{5, 5, 5}, {6, 6, 6}}, 2, ProxyKind::Trigger), ids[1]);
    EXPECT_EQ(broadphase.bounds(ids[1]).min, glm::vec3(5));
}

} // namespace
} // namespace engine
