// Object registry and weak handles.
//
// Every engine object (game objects and components) owns one slot in a global registry. A Ref<T> is
// {index, generation}: it resolves to the object while it lives and to null once it is destroyed, and a
// reused slot never aliases a stale handle because the generation moves on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t SlotIndex() const { return slot_; }
    uint32_t Generation() const;

private:
    uint32_t slot_;
};

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The registry's table. Slots are never removed, so indices stay valid for the process.
extern std::vector<Slot> g_slots;
}  // namespace detail

// Number of live registered objects (diagnostics and tests).
size_t LiveObjectCount();

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* obj) {  // NOLINT: implicit on purpose, like a pointer
        if (obj) {
            index_ = obj->SlotIndex();
            generation_ = obj->Generation();
        }
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : index_(other.RawIndex()), generation_(other.RawGeneration()) {}

    T* Get() const {
        if (generation_ == 0) return nullptr;
        const detail::Slot& s = detail::g_slots[index_];
        return s.generation == generation_ ? static_cast<T*>(s.object) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { index_ = 0, generation_ = 0; }
    // Loops over many objects wait on memory: these ask the processor early for the registry slot
    // Get() reads, and (once that slot is at hand) for the object itself.
    void PrefetchSlot() const {
        if (generation_ != 0) __builtin_prefetch(&detail::g_slots[index_]);
    }
    void PrefetchObject() const {
        if (generation_ == 0) return;
        const detail::Slot& s = detail::g_slots[index_];
        if (s.generation == generation_) __builtin_prefetch(s.object);
    }

    // A handle that was never set (as opposed to one whose object died).
    bool IsUnset() const { return generation_ == 0; }
    uint32_t RawIndex() const { return index_; }
    uint32_t RawGeneration() const { return generation_; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Cast a handle down the class tree; null when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.Get()));
}

}  // namespace engine
