#pragma once
// never_destroyed<T>(args...): the one way to make a process-wide singleton. The object is
// created with new on first use and never deleted, so no static destructor runs while
// background tasks may still use it at exit. There is one object per (T, Tag) whatever the
// arguments' types; arguments count only on the first call. A second singleton of the same type
// takes a distinct Tag type.

#include <mutex>
#include <utility>

namespace vh {
namespace detail {

template <class T, class Tag>
struct NeverDestroyedSlot {
    static inline std::once_flag once;
    static inline T* instance = nullptr;
};

}  // namespace detail

template <class T, class Tag = T, class... Args>
T& never_destroyed(Args&&... args) {
    using Slot = detail::NeverDestroyedSlot<T, Tag>;
    std::call_once(Slot::once, [&] { Slot::instance = new T(std::forward<Args>(args)...); });
    return *Slot::instance;
}

}  // namespace vh
