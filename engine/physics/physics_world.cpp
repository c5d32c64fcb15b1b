#include "engine/physics/physics_world.h"

#include "engine/core/prefetch.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"

#include <algorithm>

namespace engine {

namespace {

uint32_t layerBitOf(const Collider& c) {
    return 1U << static_cast<uint32_t>(c.object().layer());
}

ProxyKind kindOf(const Collider& c) {
    return c.isTrigger ? ProxyKind::Trigger : ProxyKind::Solid;
}

} // namespace

// Cells of 128 units, so that a moving car seldom changes cells: a level makes hundreds of moves a
// step against a few rays a frame, which walk fewer, fuller cells.
PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), broadphase_(128.0f) {
    broadphase_.setPairsNeedTrigger(true);
}

// [SECTION] Colliders in and out

void PhysicsWorld::add(Collider& c) {
    if (c.proxy_ != UINT32_MAX) {
        return;
    }
    c.body_ = c.attachedBody();
    c.bodyParent_ = c.object().parent();
    c.layerBit_ = layerBitOf(c);
    file(c, c.worldBounds());
    ++colliderCount_;
    c.object().trackMoves(c);
}

void PhysicsWorld::remove(Collider& c) {
    if (c.proxy_ == UINT32_MAX) {
        return;
    }
    const ProxyId proxy = c.proxy_;
    broadphase_.remove(proxy);
    byProxy_[proxy] = nullptr;
    c.proxy_ = UINT32_MAX;
    --colliderCount_;
    c.object().untrackMoves(c);
    // Leaving the world ends its overlaps at once, while the collider and its object still
    // stand: the other side hears of it even when this object is on its way out, unless the
    // whole scene is going.
    const bool tellOthers = !runtime_.internal().unloadingScene();
    std::vector<Event> leaves;
    std::erase_if(contacts_, [&](const Contact& k) {
        if (k.key.first != proxy && k.key.second != proxy) {
            return false;
        }
        if (tellOthers) {
            leaves.push_back({k.a, k.b, false});
        }
        return true;
    });
    for (const Event& e : leaves) {
        deliver(e);
    }
}

void PhysicsWorld::bodiesChanged(SceneObject& root) {
    std::vector<Collider*> colliders;
    root.getAllInChildren(colliders, true);
    for (Collider* c : colliders) {
        c->body_ = c->attachedBody();
        c->bodyParent_ = c->object().parent();
    }
}

void PhysicsWorld::file(Collider& c, const Aabb& box) {
    c.proxy_ = broadphase_.add(box, c.layerBit_, kindOf(c));
    if (c.proxy_ >= byProxy_.size()) {
        byProxy_.resize(c.proxy_ + 1, nullptr);
        shapes_.resize(c.proxy_ + 1);
    }
    byProxy_[c.proxy_] = &c;
    c.shapeStale_ = true;
}

// The shape is built if the collider moved since it was last read.
const Shape& PhysicsWorld::shapeOf(Collider& c) {
    Shape& shape = shapes_[c.proxy_];
    if (c.shapeStale_) {
        c.placeShape(shape);
        c.shapeStale_ = false;
    }
    return shape;
}

void PhysicsWorld::refresh(Collider& c) {
    const Aabb box = c.worldBounds();
    c.shapeStale_ = true;
    if (c.object().parent() != c.bodyParent_) {
        // Re-parented: the body it belongs to may have changed.
        c.body_ = c.attachedBody();
        c.bodyParent_ = c.object().parent();
    }
    const uint32_t layerBit = layerBitOf(c);
    if (layerBit != c.layerBit_) {
        // The broadphase keeps layers per proxy; a layer change re-enters the collider.
        broadphase_.remove(c.proxy_);
        byProxy_[c.proxy_] = nullptr;
        c.layerBit_ = layerBit;
        file(c, box);
        return;
    }
    broadphase_.update(c.proxy_, box);
}

void PhysicsWorld::refreshMoved() {
    // Only colliders track moves, and only while they are in the world.
    runtime_.internal().drainMoved([this](std::span<MoveTracker* const> moved) {
        // What a refresh reads of a collider and of its object's place was written when the
        // object moved and has mostly left the nearer caches since: it is fetched a few
        // colliders ahead, the collider first, then its object's place once the collider's link
        // to it is at hand.
        constexpr size_t kObjectAhead = 2;
        constexpr size_t kColliderAhead = 4;
        const auto collider = [moved](size_t i) { return static_cast<Collider*>(moved[i]); };
        for (size_t i = 0; i < moved.size(); ++i) {
            if (i + kColliderAhead < moved.size()) {
                // A box is the largest kind, and fetching past a smaller one does no harm.
                prefetchLines(collider(i + kColliderAhead), sizeof(BoxCollider));
            }
            if (i + kObjectAhead < moved.size()) {
                collider(i + kObjectAhead)->object().prefetch();
            }
            refresh(*collider(i));
        }
    });
}

// [SECTION] Trigger volumes

void PhysicsWorld::ignoreLayerPair(int a, int b) {
    uint16_t& count = ignoredLayers_[std::min(a, b)][std::max(a, b)];
    if (count++ == 0) {
        broadphase_.setLayersPair(a, b, false);
    }
}

void PhysicsWorld::restoreLayerPair(int a, int b) {
    uint16_t& count = ignoredLayers_[std::min(a, b)][std::max(a, b)];
    if (count > 0 && --count == 0) {
        broadphase_.setLayersPair(a, b, true);
    }
}

bool PhysicsWorld::pairable(const Collider& a, const Collider& b) {
    if (!a.isTrigger && !b.isTrigger) {
        return false;
    }
    if (&a.object() == &b.object()) {
        return false;
    }
    // A body's own volumes do not report its own colliders (a car's detection volume and its hull).
    return a.body_ == nullptr || a.body_ != b.body_;
}

// Only the keys: the handles of contacts that go on are taken over from the last step, and made
// only for the new ones.
void PhysicsWorld::findContacts() {
    current_.clear();
    for (const ProxyPair& pair : broadphase_.findPairs()) {
        Collider* a = byProxy_[pair.first];
        Collider* b = byProxy_[pair.second];
        if (a == nullptr || b == nullptr || !pairable(*a, *b) ||
            !overlaps(shapeOf(*a), shapeOf(*b))) {
            continue;
        }
        current_.push_back({pair, {}, {}});
    }
    // The broadphase gives its pairs in ascending order, which the filter keeps: current_ is
    // sorted by key, as diffContacts needs.
}

void PhysicsWorld::diffContacts() {
    size_t i = 0;
    size_t j = 0;
    while (i < contacts_.size() || j < current_.size()) {
        if (j == current_.size() || (i < contacts_.size() && contacts_[i].key < current_[j].key)) {
            events_.push_back({contacts_[i].a, contacts_[i].b, false});
            ++i;
        } else if (i == contacts_.size() || current_[j].key < contacts_[i].key) {
            Contact& entered = current_[j];
            entered.a = refTo(*byProxy_[entered.key.first]);
            entered.b = refTo(*byProxy_[entered.key.second]);
            events_.push_back({entered.a, entered.b, true});
            ++j;
        } else {
            current_[j].a = std::move(contacts_[i].a);
            current_[j].b = std::move(contacts_[i].b);
            ++i;
            ++j;
        }
    }
    contacts_.swap(current_);
}

void PhysicsWorld::physicsStep() {
    refreshMoved();
    findContacts();
    diffContacts();
    // Callbacks may move, disable or destroy colliders; they run over a copy of the events.
    delivering_.swap(events_);
    events_.clear();
    for (const Event& e : delivering_) {
        deliver(e);
    }
    delivering_.clear();
}

void PhysicsWorld::deliver(const Event& e) {
    if (Collider* a = e.a.get()) {
        if (Collider* b = e.b.get()) {
            deliverTo(*a, *b, e.enter);
        }
    }
    if (Collider* b = e.b.get()) {
        if (Collider* a = e.a.get()) {
            deliverTo(*b, *a, e.enter);
        }
    }
}

void PhysicsWorld::deliverTo(Collider& receiver, Collider& other, bool enter) {
    SceneObject& o = receiver.object();
    const Ref<Collider> otherRef = refTo(other);
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (!c.isActiveAndEnabled() || !c.started() || !otherRef) {
            continue;
        }
        if (enter) {
            runtime_.guarded(c, "trigger enter", [&] { c.onTriggerEnter(*otherRef); });
        } else {
            runtime_.guarded(c, "trigger leave", [&] { c.onTriggerLeave(*otherRef); });
        }
    }
}

// [SECTION] Regions and rays

void PhysicsWorld::solidsNear(const Aabb& region, uint32_t layerMask, std::vector<Collider*>& out) {
    refreshMoved();
    broadphase_.overlapping(region, RayFilter{layerMask, false}, near_);
    out.clear();
    for (const ProxyId id : near_) {
        if (Collider* c = byProxy_[id]; c != nullptr && !c->isTrigger) {
            out.push_back(c);
        }
    }
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, uint32_t layerMask) {
    const float len = glm::length(direction);
    if (len < 1e-12f || maxDistance <= 0.0f) {
        return std::nullopt;
    }
    ++raysCast_;
    refreshMoved();
    const Ray ray{origin, direction / len};
    std::optional<RaycastHit> best;
    float limit = maxDistance;
    broadphase_.raycast(
        ray, maxDistance, RayFilter{layerMask, false}, [&](ProxyId id, float /*entryDistance*/) {
            Collider* c = byProxy_[id];
            if (c == nullptr || c->isTrigger) {
                return limit;
            }
            if (auto h = engine::raycast(ray, shapeOf(*c), limit); h && h->distance < limit) {
                limit = h->distance;
                best = RaycastHit{c, &c->hitObject(), h->point, h->normal, h->distance};
            }
            return limit;
        });
    if (best && hitObserver_) {
        hitObserver_(*best);
    }
    return best;
}

} // namespace engine
