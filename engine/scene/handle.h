#pragma once
// Generation-checked handles. Every scene object and component has a slot in its runtime's
// handle table; destroying it bumps the slot's generation, so every handle to it reads as empty
// from then on. Handles share ownership of the table, so a handle that outlives its runtime is
// still safe to test (it reads as empty) and can never look live in a later runtime.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Component;
class SceneObject;

// Thrown when an empty handle is used. The runtime catches it at the boundary of the callback,
// routine step or event that used it, logs one line and goes on.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Marks a handle made from an untyped one whose target the caller knows to be a T.
struct UncheckedCast {};

class HandleTable {
public:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
    };

    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    uint32_t allocate(void* target);
    void release(uint32_t index);
    // Empties every slot; called when the runtime goes away.
    void close();

    void* resolve(uint32_t index, uint32_t generation) const {
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.target : nullptr;
    }
    uint32_t generation(uint32_t index) const { return slots_[index].generation; }

    void retain() { ++refs_; }
    void releaseRef() {
        if (--refs_ == 0) {
            delete this;
        }
    }

private:
    ~HandleTable() = default;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint32_t refs_ = 1;
};

// The untyped part of a handle: which slot, of which table, at which generation.
class HandleBase {
public:
    HandleBase() = default;
    HandleBase(HandleTable* table, uint32_t index) : table_(table), index_(index) {
        if (table_ != nullptr) {
            generation_ = table_->generation(index);
            table_->retain();
        }
    }
    HandleBase(const HandleBase& other)
        : table_(other.table_), index_(other.index_), generation_(other.generation_),
          field_(other.field_) {
        if (table_ != nullptr) {
            table_->retain();
        }
    }
    HandleBase(HandleBase&& other) noexcept
        : table_(other.table_), index_(other.index_), generation_(other.generation_),
          field_(other.field_) {
        other.table_ = nullptr;
    }
    HandleBase& operator=(const HandleBase& other) {
        if (this != &other) {
            HandleBase copy(other);
            swap(copy);
        }
        return *this;
    }
    HandleBase& operator=(HandleBase&& other) noexcept {
        HandleBase moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~HandleBase() {
        if (table_ != nullptr) {
            table_->releaseRef();
        }
    }

    void* target() const {
        return table_ != nullptr ? table_->resolve(index_, generation_) : nullptr;
    }
    bool sameSlot(const HandleBase& other) const {
        return table_ == other.table_ && index_ == other.index_ && generation_ == other.generation_;
    }
    // The field this handle was bound to, named in the MissingReference it throws.
    const char* fieldName() const { return field_; }
    void setFieldName(const char* field) { field_ = field; }

    [[noreturn]] void throwMissing(const char* typeName) const;

private:
    void swap(HandleBase& other) noexcept {
        std::swap(table_, other.table_);
        std::swap(index_, other.index_);
        std::swap(generation_, other.generation_);
        // The field name belongs to the place the handle is stored in, so it stays when a value
        // is assigned; it is taken only when a handle is copied or moved into a fresh place.
    }

    HandleTable* table_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
    const char* field_ = nullptr;
};

// A typed handle to a scene object or a component. Empty when nothing was set or the target has
// been destroyed. `->` and `*` on an empty handle throw MissingReference.
template <class T> class Ref : public HandleBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Built from a live target; see SceneObject::ref() and Component::ref().
    Ref(HandleTable* table, uint32_t index) : HandleBase(table, index) {}
    Ref(const HandleBase& base, UncheckedCast) : HandleBase(base) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : HandleBase(other) {}

    T* get() const { return cast(target()); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    T* operator->() const { return &operator*(); }
    T& operator*() const {
        T* t = get();
        if (t == nullptr) {
            throwMissing(typeid(T).name());
        }
        return *t;
    }

    friend bool operator==(const Ref& a, const Ref& b) {
        // Two empty handles are equal, whatever slot they once named.
        return a.get() == b.get();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    static T* cast(void* p) {
        if constexpr (std::is_base_of_v<Component, T>) {
            return static_cast<T*>(static_cast<Component*>(p));
        } else {
            return static_cast<T*>(p);
        }
    }
};

} // namespace engine
