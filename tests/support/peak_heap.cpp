#include "support/peak_heap.h"

#include <algorithm>
#include <cstddef>
#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface; g++ ships no header for it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
}
#endif

namespace zelk::testing {

#if defined(__SANITIZE_ADDRESS__)

namespace {

// Counted from the moment the hooks are installed; only differences are
// read, so blocks allocated before and freed after only lower the level.
std::atomic<long long> g_inUse{0};
std::atomic<long long> g_highest{0};

void onAllocate(const volatile void*, std::size_t size) {
  const long long now = g_inUse.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                        static_cast<long long>(size);
  long long highest = g_highest.load(std::memory_order_relaxed);
  while (now > highest && !g_highest.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
  }
}

// Runs before the block is released, while its size can still be asked.
void onFree(const volatile void* block) {
  g_inUse.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(block)),
                    std::memory_order_relaxed);
}

}  // namespace

std::optional<std::size_t> peakHeapGrowth(const std::function<void()>& work) {
  static const bool installed = [] {
    __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);
    return true;
  }();
  (void)installed;
  const long long before = g_inUse.load();
  g_highest.store(before);
  work();
  return static_cast<std::size_t>(std::max(0LL, g_highest.load() - before));
}

#else

std::optional<std::size_t> peakHeapGrowth(const std::function<void()>& work) {
  work();
  return std::nullopt;
}

#endif

}  // namespace zelk::testing
