#pragma once
// How much heap memory a piece of work held at most, counted through the
// address sanitizer's allocator hooks: the bytes the program asked for,
// from every thread, not what the sanitizer keeps around them (red zones,
// the quarantine of freed blocks, shadow memory), which would swamp the
// count and hide the program's own growth.
#include <cstddef>
#include <functional>
#include <optional>

namespace zelk::testing {

// The highest number of heap bytes in use while `work` ran, above those in
// use when it began; none where the build cannot count them (no address
// sanitizer).
std::optional<std::size_t> peakHeapGrowth(const std::function<void()>& work);

}  // namespace zelk::testing
