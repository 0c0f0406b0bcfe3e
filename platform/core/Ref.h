#pragma once
// Weak references to objects and components. A reference to something that has
// been destroyed reads as null, so class-wide handles and references into an
// unloaded scene are safe to test before use.
#include <cstdint>
#include <vector>

namespace rl {

namespace detail {
/// Slot table shared by every object and component of the process.
struct Slots {
    std::vector<void*> ptr;
    std::vector<std::uint32_t> gen;
    std::vector<std::uint32_t> freeList;
    std::uint32_t acquire(void* p);
    void release(std::uint32_t slot);
};
Slots& slots();
}  // namespace detail

/// Identity of an object or component while it lives; never reused for a new one.
struct Handle {
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;  ///< 0 = empty
    bool alive() const {
        auto& s = detail::slots();
        return gen != 0 && slot < s.gen.size() && s.gen[slot] == gen;
    }
    void* get() const { return alive() ? detail::slots().ptr[slot] : nullptr; }
    bool operator==(const Handle&) const = default;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    Ref& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        m_ptr = p;
        m_handle = p ? p->handle() : Handle{};
    }
    T* get() const { return m_handle.alive() ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* m_ptr = nullptr;
    Handle m_handle;
};

}  // namespace rl
