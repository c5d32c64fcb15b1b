#pragma once
// The single instances and static flags that game classes publish (a controller's `gsh`, a
// convoy's `StopWheels`, ...), held per runtime so that each run and each test starts clean.
//
//   struct StopWheels { using type = bool; };
//   runtime.globals().get<StopWheels>() = true;

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Globals {
public:
    template <class Tag> typename Tag::type& get() {
        const size_t id = idOf<Tag>();
        if (id >= slots_.size()) {
            slots_.resize(id + 1);
        }
        if (!slots_[id]) {
            slots_[id] = std::make_unique<Holder<typename Tag::type>>();
        }
        return static_cast<Holder<typename Tag::type>*>(slots_[id].get())->value;
    }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class V> struct Holder : HolderBase { V value{}; };

    static size_t nextId();
    // The id of a tag type is fixed for the process; the values live in each runtime.
    template <class Tag> static size_t idOf() {
        static const size_t id = nextId();
        return id;
    }

    std::vector<std::unique_ptr<HolderBase>> slots_;
};

} // namespace engine
