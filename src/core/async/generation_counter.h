#pragma once
// Discards stale results: each new request takes a generation, and a result
// is used only when its generation is still the current one.
//
//   const auto generation = m_generation.next();
//   auto result = co_await load();
//   if (!m_generation.isCurrent(generation)) co_return;  // a later request won
#include <cstdint>

namespace zelk {

class GenerationCounter {
 public:
  using Generation = std::uint64_t;

  // Starts a new generation; every earlier one becomes stale.
  Generation next() { return ++m_current; }
  bool isCurrent(Generation generation) const { return generation == m_current; }
  Generation current() const { return m_current; }

 private:
  Generation m_current = 0;
};

}  // namespace zelk
