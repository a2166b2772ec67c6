#include "core/json/json.h"

#include "core/errors.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk {

namespace {

void writeString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (const unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void newline(std::string& out, int indent, int depth) {
  out.push_back('\n');
  out.append(static_cast<size_t>(indent * depth), ' ');
}

void write(std::string& out, const Json& value, int indent, int depth) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: out += "null"; return;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: {
      const double d = value.get<double>();
      // JSON has no NaN or infinity.
      out += std::isfinite(d) ? formatDouble(d) : std::string("null");
      return;
    }
    case Json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
    case Json::value_t::binary: out += "null"; return;
    case Json::value_t::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        if (indent > 0) newline(out, indent, depth + 1);
        write(out, element, indent, depth + 1);
      }
      if (indent > 0) newline(out, indent, depth);
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        if (indent > 0) newline(out, indent, depth + 1);
        writeString(out, it.key());
        out += indent > 0 ? ": " : ":";
        write(out, it.value(), indent, depth + 1);
      }
      if (indent > 0) newline(out, indent, depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string toCompactJson(const Json& value) {
  std::string out;
  write(out, value, 0, 0);
  return out;
}

std::string toPrettyJson(const Json& value, bool finalNewline) {
  std::string out;
  write(out, value, 2, 0);
  if (finalNewline) out.push_back('\n');
  return out;
}

namespace {

using Items = Json::object_t::Container;

// SipHash-1-3 under a key drawn once per process from the system's random
// source. The keys of an object come from files, servers and models; under
// a fixed, public hash they can be chosen to share one hash, which turns
// each lookup into a walk over all the keys before it.
std::uint64_t keyHash(const std::string& text) {
  static const std::array<std::uint64_t, 2> kKey = [] {
    std::array<std::uint64_t, 2> key{};
    QRandomGenerator::system()->fillRange(key.data(), key.size());
    return key;
  }();
  const auto rotate = [](std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); };
  std::uint64_t v0 = kKey[0] ^ 0x736f6d6570736575ULL;
  std::uint64_t v1 = kKey[1] ^ 0x646f72616e646f6dULL;
  std::uint64_t v2 = kKey[0] ^ 0x6c7967656e657261ULL;
  std::uint64_t v3 = kKey[1] ^ 0x7465646279746573ULL;
  const auto round = [&] {
    v0 += v1;
    v1 = rotate(v1, 13);
    v1 ^= v0;
    v0 = rotate(v0, 32);
    v2 += v3;
    v3 = rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotate(v1, 17);
    v1 ^= v2;
    v2 = rotate(v2, 32);
  };
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t whole = size & ~std::size_t(7);
  const auto word = [bytes](std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint64_t(bytes[at + i]) << (8 * i);
    return value;
  };
  for (std::size_t at = 0; at < whole; at += 8) {
    const std::uint64_t m = word(at, 8);
    v3 ^= m;
    round();
    v0 ^= m;
  }
  const std::uint64_t last = (std::uint64_t(size) << 56) | word(whole, size - whole);
  v3 ^= last;
  round();
  v0 ^= last;
  v2 ^= 0xff;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// What the allocator takes for a block of `size` bytes asked for: the
// block's header and the step its sizes come in (glibc's malloc on a 64-bit
// system: 8 bytes of header, steps of 16, 32 at least). Ordinary JSON is
// mostly small blocks, for which this is much of what they cost.
constexpr std::size_t heapBytes(std::size_t size) {
  return size == 0 ? 0 : std::max<std::size_t>(32, (size + 8 + 15) & ~std::size_t(15));
}

// Where each key of a large object sits among its items: open addressing
// over positions, so the keys themselves are not copied.
class KeyIndex {
 public:
  // The position of `name` among `items`; when it is not there, `next`,
  // which is recorded as its position.
  std::size_t findOrAdd(const Items& items, const std::string& name, std::size_t next) {
    if (2 * (m_used + 1) > m_slots.size()) grow();
    const std::uint64_t hash = keyHash(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.position == kEmpty) {
        slot = {hash, next};
        ++m_used;
        return next;
      }
      if (slot.hash == hash && items[slot.position].first == name) return slot.position;
    }
  }
  // Its own block and its slots'.
  std::size_t bytes() const { return heapBytes(sizeof(KeyIndex)) + slotBytes(m_slots.capacity()); }
  // What one more key may take beside bytes(): the slots it grows into while
  // the old ones are still held.
  std::size_t growingBytes() const { return 2 * (m_used + 1) > m_slots.size() ? slotBytes(grownSize()) : 0; }
  // What a new index of `keys` keys takes while it is made.
  static std::size_t bytesFor(std::size_t keys) {
    std::size_t slots = kFirstSlots;
    while (2 * keys > slots) slots *= 2;
    return heapBytes(sizeof(KeyIndex)) + 2 * slotBytes(slots);
  }

 private:
  static constexpr std::size_t kEmpty = std::size_t(-1);
  static constexpr std::size_t kFirstSlots = 64;
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t position = kEmpty;
  };
  static std::size_t slotBytes(std::size_t slots) { return heapBytes(slots * sizeof(Slot)); }
  std::size_t grownSize() const { return std::max(kFirstSlots, 2 * m_slots.size()); }

  void grow() {
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(grownSize()));
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.position == kEmpty) continue;
      std::size_t at = slot.hash & mask;
      while (m_slots[at].position != kEmpty) at = (at + 1) & mask;
      m_slots[at] = slot;
    }
  }

  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

// Builds the document from the parser's events. nlohmann's own builder
// inserts each key of an ordered object through a linear search of the keys
// before it, so an object of n keys from a file, an archive, a server or a
// model cost n² steps; here a large object's keys are looked up in a hash
// index, keeping their order and the last value of a repeated key.
//
// It refuses, with the reason in refusal(), nesting deeper than
// kMaxJsonDepth and a value whose memory would pass its budget. The memory
// is counted as the heap blocks the value holds (containers, strings, key
// indexes), each as the allocator takes it, at the containers' capacity,
// with the old block of a container that grows while the new one is made;
// a key index goes when its object closes. It also counts what dropping the
// value takes: nlohmann's destructor moves the values it has still to free
// onto a list of its own, which for a long list of small values holds
// about as much again as the list.
class LinearJsonBuilder {
 public:
  explicit LinearJsonBuilder(std::size_t budget = std::size_t(-1)) : m_budget(budget) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return place(value); }
  bool string(std::string& value) {
    // A string value is a heap-allocated std::string, its text beside it
    // when too long for the string itself.
    m_bytes += heapBytes(sizeof(std::string)) + textBytes(value);
    return place(std::move(value));
  }
  bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object(), heapBytes(sizeof(Json::object_t))); }
  bool start_array(std::size_t) { return open(Json::array(), heapBytes(sizeof(Json::array_t))); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    Frame& frame = m_open.back();
    Items& items = frame.value->get_ref<Json::object_t&>();
    std::size_t at = items.size();
    if (frame.index) {
      if (!withinBudget(frame.index->growingBytes())) return false;
      m_bytes -= frame.index->bytes();
      at = frame.index->findOrAdd(items, name, items.size());
      m_bytes += frame.index->bytes();
    } else {
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].first == name) at = i;
      }
    }
    if (at == items.size()) {
      if (items.size() == items.capacity() && !withinBudget(grownBytes<Items::value_type>(items.capacity()))) {
        return false;
      }
      if (!frame.index && items.size() == kLinearKeys && !withinBudget(KeyIndex::bytesFor(kLinearKeys + 1))) {
        return false;
      }
      const std::size_t capacity = items.capacity();
      m_bytes += textBytes(name);
      items.emplace_back(std::move(name), nullptr);
      m_bytes += blockBytes<Items::value_type>(items.capacity()) - blockBytes<Items::value_type>(capacity);
      pending(frame, items.size());
      if (!frame.index && items.size() > kLinearKeys) {
        frame.index = std::make_unique<KeyIndex>();
        for (std::size_t i = 0; i < items.size(); ++i) frame.index->findOrAdd(items, items[i].first, i);
        m_bytes += frame.index->bytes();
      }
    }
    m_slot = &items[at].second;
    m_slotAt = at;
    return withinBudget();
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    m_error = QString::fromUtf8(error.what());
    return false;
  }

  Json take() { return std::move(m_root); }
  // The heap blocks of the value as read, and the most the count reached.
  std::size_t valueBytes() const { return m_bytes - teardownBytes(m_mostPending); }
  std::size_t peakBytes() const { return m_peak; }
  const QString& error() const { return m_error; }
  // Why the text was refused though it may be well formed; empty when not.
  const QString& refusal() const { return m_refusal; }

 private:
  // Small objects, the usual case, are searched in place.
  static constexpr std::size_t kLinearKeys = 16;

  struct Frame {
    Json* value;
    std::unique_ptr<KeyIndex> index;
    // The values nlohmann's destructor still holds on its list when it
    // comes to this container: the ones before it in each container around
    // it.
    std::size_t before = 0;
  };

  static std::size_t textBytes(const std::string& text) {
    return text.capacity() > std::string().capacity() ? heapBytes(text.capacity() + 1) : 0;
  }
  template <typename T>
  static std::size_t blockBytes(std::size_t capacity) {
    return heapBytes(capacity * sizeof(T));
  }
  // The block a full list or object of `capacity` grows into, while the old
  // one is still held.
  template <typename T>
  static std::size_t grownBytes(std::size_t capacity) {
    return blockBytes<T>(std::max<std::size_t>(1, 2 * capacity));
  }

  // The destructor's list when it holds `values`: a block of under twice
  // that, grown by doubling, with the block before it still held.
  static std::size_t teardownBytes(std::size_t values) {
    return values == 0 ? 0 : blockBytes<Json>(2 * values) + blockBytes<Json>(values);
  }
  // `frame`'s container now holds `size` values.
  void pending(const Frame& frame, std::size_t size) {
    const std::size_t values = frame.before + size;
    if (values <= m_mostPending) return;
    m_bytes += teardownBytes(values) - teardownBytes(m_mostPending);
    m_mostPending = values;
  }

  // `growing`: what a full list, object or key index about to grow takes
  // beside its counted capacity, its contents moving into a larger block
  // while the old one is still held.
  bool withinBudget(std::size_t growing = 0) {
    m_peak = std::max(m_peak, m_bytes + growing);
    if (m_bytes + growing <= m_budget) return true;
    if (m_refusal.isEmpty()) {
      m_refusal = QStringLiteral("The JSON text holds more values than its length allows (over %1 bytes of memory).")
                      .arg(m_budget);
    }
    return false;
  }

  // Where the next value goes; a container's own values go into it, and it
  // never grows while one of them is still open, so the pointers hold.
  // `at`: where it went among its container's values.
  Json* slot(Json&& value, std::size_t& at) {
    at = 0;
    if (m_open.empty()) {
      m_root = std::move(value);
      return &m_root;
    }
    const Frame& frame = m_open.back();
    if (frame.value->is_array()) {
      Json::array_t& elements = frame.value->get_ref<Json::array_t&>();
      const std::size_t capacity = elements.capacity();
      elements.push_back(std::move(value));
      m_bytes += blockBytes<Json>(elements.capacity()) - blockBytes<Json>(capacity);
      pending(frame, elements.size());
      at = elements.size() - 1;
      return &elements.back();
    }
    *m_slot = std::move(value);
    at = m_slotAt;
    return m_slot;
  }
  bool roomInList() {
    if (m_open.empty() || !m_open.back().value->is_array()) return true;
    const Json::array_t& elements = m_open.back().value->get_ref<const Json::array_t&>();
    return elements.size() < elements.capacity() || withinBudget(grownBytes<Json>(elements.capacity()));
  }
  bool place(Json&& value) {
    if (!roomInList()) return false;
    std::size_t at = 0;
    slot(std::move(value), at);
    return withinBudget();
  }
  bool open(Json&& container, std::size_t bytes) {
    if (m_open.size() >= kMaxJsonDepth) {
      m_refusal = QStringLiteral("The JSON text nests deeper than %1 levels.").arg(kMaxJsonDepth);
      return false;
    }
    if (!roomInList()) return false;
    m_bytes += bytes;
    const std::size_t before = m_open.empty() ? 0 : m_open.back().before;
    std::size_t at = 0;
    Json* placed = slot(std::move(container), at);
    m_open.push_back({placed, nullptr, before + at});
    return withinBudget();
  }
  bool close() {
    if (m_open.back().index) m_bytes -= m_open.back().index->bytes();
    m_open.pop_back();
    return true;
  }

  Json m_root;
  Json* m_slot = nullptr;
  std::size_t m_slotAt = 0;
  std::vector<Frame> m_open;
  QString m_error;
  QString m_refusal;
  std::size_t m_budget;
  std::size_t m_bytes = 0;
  std::size_t m_peak = 0;
  // The most values the destructor's list would hold.
  std::size_t m_mostPending = 0;
};

// Reads the JSON texts this program meets (server lines of many megabytes,
// files, archives) in one pass: a string's plain bytes are copied as a run,
// where nlohmann's lexer copies them byte by byte twice over. It takes only
// what it is certain of; anything else (an error, a byte order mark, a
// number out of range) is left to nlohmann's parser, which then reads the
// whole text and words the error.
class OnePassJsonReader {
 public:
  OnePassJsonReader(const char* begin, const char* end, LinearJsonBuilder& builder)
      : m_at(begin), m_end(end), m_builder(builder) {}

  bool read() {
    // true for an open object, false for an open array.
    std::vector<bool> open;
    for (;;) {
      skipSpace();
      if (m_at == m_end) return false;
      bool opened = false;
      switch (*m_at) {
        case '{':
          ++m_at;
          if (!m_builder.start_object(std::size_t(-1))) return false;
          skipSpace();
          if (m_at < m_end && *m_at == '}') {
            ++m_at;
            m_builder.end_object();
          } else {
            open.push_back(true);
            if (!key()) return false;
            opened = true;
          }
          break;
        case '[':
          ++m_at;
          if (!m_builder.start_array(std::size_t(-1))) return false;
          skipSpace();
          if (m_at < m_end && *m_at == ']') {
            ++m_at;
            m_builder.end_array();
          } else {
            open.push_back(false);
            opened = true;
          }
          break;
        case '"': {
          std::string text;
          if (!string(text)) return false;
          if (!m_builder.string(text)) return false;
          break;
        }
        case 't':
          if (!literal("true")) return false;
          if (!m_builder.boolean(true)) return false;
          break;
        case 'f':
          if (!literal("false")) return false;
          if (!m_builder.boolean(false)) return false;
          break;
        case 'n':
          if (!literal("null")) return false;
          if (!m_builder.null()) return false;
          break;
        default:
          if (!number()) return false;
      }
      if (opened) continue;
      // After a value: a comma, a closing bracket, or the end of the text.
      for (;;) {
        skipSpace();
        if (open.empty()) return m_at == m_end;
        if (m_at == m_end) return false;
        if (*m_at == ',') {
          ++m_at;
          if (open.back() && !key()) return false;
          break;
        }
        if (*m_at != (open.back() ? '}' : ']')) return false;
        ++m_at;
        if (open.back()) {
          m_builder.end_object();
        } else {
          m_builder.end_array();
        }
        open.pop_back();
      }
    }
  }

 private:
  void skipSpace() {
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::string_view(m_at, word.size()) != word) {
      return false;
    }
    m_at += word.size();
    return true;
  }

  bool key() {
    skipSpace();
    if (m_at == m_end || *m_at != '"') return false;
    std::string name;
    if (!string(name)) return false;
    skipSpace();
    if (m_at == m_end || *m_at != ':') return false;
    ++m_at;
    return m_builder.key(name);
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool digits() {
    if (m_at == m_end || !digit(*m_at)) return false;
    while (m_at < m_end && digit(*m_at)) ++m_at;
    return true;
  }

  bool number() {
    const char* start = m_at;
    const bool negative = *m_at == '-';
    if (negative) ++m_at;
    if (m_at == m_end || !digit(*m_at)) return false;
    if (*m_at == '0') {
      ++m_at;
    } else {
      digits();
    }
    bool integer = true;
    if (m_at < m_end && *m_at == '.') {
      integer = false;
      ++m_at;
      if (!digits()) return false;
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
      integer = false;
      ++m_at;
      if (m_at < m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
      if (!digits()) return false;
    }
    // As nlohmann reads them: a whole number that fits is an integer, signed
    // when negative; any other number is a double.
    if (integer && negative) {
      std::int64_t value = 0;
      if (std::from_chars(start, m_at, value).ec == std::errc()) return m_builder.number_integer(value);
    } else if (integer) {
      std::uint64_t value = 0;
      if (std::from_chars(start, m_at, value).ec == std::errc()) return m_builder.number_unsigned(value);
    }
    double value = 0;
    const std::from_chars_result read = std::from_chars(start, m_at, value);
    if (read.ec != std::errc() || read.ptr != m_at || !std::isfinite(value)) return false;
    static const std::string kUnusedToken;
    return m_builder.number_float(value, kUnusedToken);
  }

  static bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return c >= low && c <= high;
  }

  // One UTF-8 sequence of two to four bytes, as RFC 3629 allows them.
  bool multiByte() {
    const auto* at = reinterpret_cast<const unsigned char*>(m_at);
    const std::size_t left = static_cast<std::size_t>(m_end - m_at);
    const unsigned char lead = at[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (left < length || !continuation(at[1], low, high)) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (!continuation(at[i])) return false;
    }
    m_at += length;
    return true;
  }

  bool hex4(unsigned& value) {
    if (m_end - m_at < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *m_at++;
      value <<= 4;
      if (digit(c)) {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  bool escape(std::string& out) {
    if (m_at == m_end) return false;
    switch (*m_at++) {
      case '"': out.push_back('"'); return true;
      case '\\': out.push_back('\\'); return true;
      case '/': out.push_back('/'); return true;
      case 'b': out.push_back('\b'); return true;
      case 'f': out.push_back('\f'); return true;
      case 'n': out.push_back('\n'); return true;
      case 'r': out.push_back('\r'); return true;
      case 't': out.push_back('\t'); return true;
      case 'u': {
        unsigned code = 0;
        if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF)) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
          unsigned low = 0;
          if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') return false;
          m_at += 2;
          if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
      }
      default: return false;
    }
  }

  // From the opening quote to past the closing one.
  bool string(std::string& out) {
    ++m_at;
    for (;;) {
      const char* run = m_at;
      while (m_at < m_end) {
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++m_at;
      }
      out.append(run, m_at);
      if (m_at == m_end) return false;
      const auto c = static_cast<unsigned char>(*m_at);
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++m_at;
        if (!escape(out)) return false;
        continue;
      }
      const char* sequence = m_at;
      if (!multiByte()) return false;
      out.append(sequence, m_at);
    }
  }

  const char* m_at;
  const char* m_end;
  LinearJsonBuilder& m_builder;
};

Json parseJsonText(const char* begin, const char* end, std::size_t budget = std::size_t(-1),
                   JsonValueCost* cost = nullptr) {
  std::size_t firstPeak = 0;
  const auto report = [&](const LinearJsonBuilder& builder, bool read) {
    if (!cost) return;
    cost->valueBytes = read ? builder.valueBytes() : 0;
    cost->peakBytes = std::max(firstPeak, builder.peakBytes());
  };
  {
    LinearJsonBuilder builder(budget);
    const bool read = OnePassJsonReader(begin, end, builder).read();
    report(builder, read);
    if (read) return builder.take();
    if (!builder.refusal().isEmpty()) throw JsonLimitException(builder.refusal());
    firstPeak = builder.peakBytes();
  }
  LinearJsonBuilder builder(budget);
  const bool read = Json::sax_parse(begin, end, &builder);
  report(builder, read);
  if (!read) {
    if (!builder.refusal().isEmpty()) throw JsonLimitException(builder.refusal());
    throw FormatException(builder.error().isEmpty() ? QStringLiteral("The JSON text is not complete.")
                                                    : builder.error());
  }
  return builder.take();
}

}  // namespace

Json parseJson(const std::string& utf8) { return parseJsonText(utf8.data(), utf8.data() + utf8.size()); }

Json parseJson(const QByteArray& utf8) { return parseJsonText(utf8.constData(), utf8.constData() + utf8.size()); }

Json parseJson(std::string_view utf8, std::size_t maxValueBytes, JsonValueCost* cost) {
  return parseJsonText(utf8.data(), utf8.data() + utf8.size(), maxValueBytes, cost);
}

std::string formatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";

  // Shortest round-trip digits in scientific form: "-d.ddde+XX".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string scientific(buffer, result.ptr);

  std::string sign;
  size_t pos = 0;
  if (scientific[0] == '-') {
    sign = "-";
    pos = 1;
  }
  const size_t ePos = scientific.find('e');
  std::string digits;
  for (size_t i = pos; i < ePos; ++i) {
    if (scientific[i] != '.') digits.push_back(scientific[i]);
  }
  const int exponent = std::stoi(scientific.substr(ePos + 1));
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point

  std::string out = sign;
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<size_t>(n));
    out.push_back('.');
    out += digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out += digits.substr(1);
    }
    out.push_back('e');
    out += (n - 1) >= 0 ? "+" : "-";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

}  // namespace zelk
