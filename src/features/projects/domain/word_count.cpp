#include "features/projects/domain/word_count.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace zelk {

namespace {

bool isWhiteSpace(char32_t c) {
  // A byte-order mark inside a text counts as white space, as it does for
  // trimming.
  return QChar::isSpace(c) || c == 0xFEFF;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the sequence at `at`, and its length; a byte that starts
// no valid sequence (stray, cut short, overlong, a surrogate, beyond the
// last plane) gives length 1 and no code point, like a replacement
// character.
struct Decoded {
  char32_t point;
  std::size_t length;
  bool valid;
};

Decoded decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t point = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07, smallest = 0x10000;
  } else {
    return {0, 1, false};
  }
  if (at + length > text.size()) return {0, 1, false};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!isContinuation(byte)) return {0, 1, false};
    point = (point << 6) | (byte & 0x3F);
  }
  if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {0, 1, false};
  return {point, length, true};
}

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

std::uint64_t load8(const char* data) {
  std::uint64_t chunk;
  std::memcpy(&chunk, data, sizeof chunk);
  if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
  return chunk;
}

// 0x80 in every byte of `chunk` equal to `value`, 0 elsewhere (exact: no
// borrow crosses bytes).
std::uint64_t equalBytes(std::uint64_t chunk, unsigned char value) {
  const std::uint64_t diff = chunk ^ (kOnes * value);
  return ~(((diff & ~kHigh) + ~kHigh) | diff | ~kHigh);
}

// 0x80 in every byte that is ASCII white space: a space or 0x09 to 0x0D.
std::uint64_t asciiSpaces(std::uint64_t chunk) {
  const std::uint64_t low = chunk & ~kHigh;
  const std::uint64_t atLeastTab = low + kOnes * (0x80 - 0x09);
  const std::uint64_t beyondReturn = low + kOnes * (0x80 - 0x0E);
  return equalBytes(chunk, ' ') | (atLeastTab & ~beyondReturn & ~chunk & kHigh);
}

// Non-zero when a byte may start non-ASCII white space: U+0085 and U+00A0
// (C2), U+1680 (E1), U+2000 to U+205F (E2), U+3000 (E3), U+FEFF (EF).
std::uint64_t spaceLeads(std::uint64_t chunk) {
  return equalBytes(chunk, 0xC2) | equalBytes(chunk, 0xE1) | equalBytes(chunk, 0xE2) | equalBytes(chunk, 0xE3) |
         equalBytes(chunk, 0xEF);
}

// One bit per byte from the 0x80 flags: byte i gives bit i.
std::uint64_t byteMask(std::uint64_t flags) { return ((flags >> 7) * 0x0102040810204080ULL) >> 56; }

}  // namespace

std::int64_t countWords(QStringView text) {
  std::int64_t words = 0;
  bool inWord = false;
  for (const QChar c : text) {
    // Every white-space character lies in the basic plane, so a surrogate
    // half counts as part of a word.
    const bool space = isWhiteSpace(c.unicode());
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

std::int64_t countWords(std::string_view utf8) {
  std::int64_t words = 0;
  // 1 while the previous character was white space (or there was none).
  std::uint64_t afterSpace = 1;
  std::size_t at = 0;
  const std::size_t size = utf8.size();
  while (at < size) {
    // Blocks of 64 bytes without a lead that may start non-ASCII white space
    // are counted at once: a word starts at each byte that is not white
    // space and follows one that is. Any other byte, valid or not, belongs
    // to a word, as a replacement character would.
    if (size - at >= kBlock) {
      std::uint64_t spaces = 0;
      std::uint64_t leads = 0;
      for (std::size_t lane = 0; lane < kBlock / 8; ++lane) {
        const std::uint64_t chunk = load8(utf8.data() + at + lane * 8);
        spaces |= byteMask(asciiSpaces(chunk)) << (lane * 8);
        leads |= spaceLeads(chunk);
      }
      if (leads == 0) {
        words += std::popcount(~spaces & ((spaces << 1) | afterSpace));
        afterSpace = spaces >> 63;
        at += kBlock;
        continue;
      }
    }
    const std::size_t end = std::min(size, at + kBlock);
    while (at < end) {
      const auto byte = static_cast<unsigned char>(utf8[at]);
      std::uint64_t space;
      if (byte < 0x80) {
        space = byte == ' ' || (byte >= '\t' && byte <= '\r') ? 1 : 0;
        ++at;
      } else {
        const Decoded decoded = decode(utf8, at);
        space = decoded.valid && isWhiteSpace(decoded.point) ? 1 : 0;
        at += decoded.length;
      }
      words += static_cast<std::int64_t>(afterSpace & (space ^ 1));
      afterSpace = space;
    }
  }
  return words;
}

}  // namespace zelk
