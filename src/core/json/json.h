#pragma once
// JSON as this program writes it: insertion-ordered objects, compact or
// two-space pretty text, doubles always with a fraction or exponent, and
// non-ASCII characters written as they are.
#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelk {

using Json = nlohmann::ordered_json;

// No whitespace at all.
std::string toCompactJson(const Json& value);
// Two-space indentation, ": " after keys, empty containers inline.
std::string toPrettyJson(const Json& value, bool finalNewline = false);

// How deep a text may nest. Copying, comparing, writing and converting a
// value recurse once per level, so deeper text from a file, a server or a
// model is refused before it is built.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses JSON text; throws FormatException with the parser's reason, and
// JsonLimitException for nesting deeper than kMaxJsonDepth.
Json parseJson(const QByteArray& utf8);
Json parseJson(const std::string& utf8);
// What a value read under a budget takes as the budget counts it, in heap
// blocks as the allocator holds them: the finished value's, and the most
// the count reached while reading (a list's old block while it grows, key
// indexes of objects still open, and what dropping the value takes).
struct JsonValueCost {
  std::size_t valueBytes = 0;
  std::size_t peakBytes = 0;
};

// The same, for text whose length alone is all that bounds it (a server's
// line): the value built may take at most `maxValueBytes` of memory, or a
// JsonLimitException says so. A few bytes of text such as "{}," cost
// dozens of bytes as a value. `cost`, when given, is filled in, also when
// the text is refused.
Json parseJson(std::string_view utf8, std::size_t maxValueBytes, JsonValueCost* cost = nullptr);

// A double as text: the shortest digits that read back to the same value,
// with ".0" on whole numbers and an exponent below 1e-6 and from 1e21
// ("200.0", "0.5", "1e+21", "1e-7", "NaN", "Infinity").
std::string formatDouble(double value);

inline std::string toStd(const QString& text) { return text.toStdString(); }
inline QString toQString(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace zelk
