#pragma once
// The memory a value read from a peer's text of `textBytes` (an MCP
// server's line, a provider's reply) may take, for parseJson's budget: a
// floor of kPeerJsonValueFloor plus kPeerJsonValueFactor times the text.
// Ordinary messages of small values (rows of a few numbers and short texts,
// tool lists with their schemas) take two to seven times their text and
// pass up to the longest line; text itself costs about its length; only
// values packed tighter than any ordinary reply ("{}," takes sixteen times
// its text) are refused, and then early.
#include <cstddef>

namespace zelk {

inline constexpr std::size_t kPeerJsonValueFloor = std::size_t(16) << 20;
inline constexpr std::size_t kPeerJsonValueFactor = 10;

inline constexpr std::size_t peerJsonValueBudget(std::size_t textBytes) {
  return kPeerJsonValueFloor + kPeerJsonValueFactor * textBytes;
}

}  // namespace zelk
