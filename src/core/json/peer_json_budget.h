#pragma once
// The memory a value read from a peer's text of `textBytes` (an MCP
// server's line, a provider's reply) may take, for parseJson's budget: a
// floor of kPeerJsonValueFloor plus kPeerJsonValueFactor times the text.
// Measured in the release build (bench/peer_json_bench.cpp), with what
// dropping the value takes counted: ordinary messages count under ten times
// their text (rows of a few numbers and short texts about 8, tool lists with
// their schemas about 4), so they pass at any length up to the line cap, and
// the memory they take stays within that factor. Values packed tighter are
// refused once they pass the floor: lists of number pairs count about 12
// times their text (refused above about 8 MiB), and lists of bare numbers or
// empty objects about 32 to 35 times (above 0.6 to 0.7 MiB).
#include <cstddef>

namespace zelk {

inline constexpr std::size_t kPeerJsonValueFloor = std::size_t(16) << 20;
inline constexpr std::size_t kPeerJsonValueFactor = 10;

inline constexpr std::size_t peerJsonValueBudget(std::size_t textBytes) {
  return kPeerJsonValueFloor + kPeerJsonValueFactor * textBytes;
}

}  // namespace zelk
