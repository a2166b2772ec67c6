#pragma once
// One table of (value, stored text) pairs per stored enumeration, so that
// writing and reading a coded column go through the same list. Texts are
// compared exactly: case and surrounding blanks count.
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace zelk {

template <typename Enum>
struct EnumText {
  Enum value;
  const char* text;
};

template <typename Enum, std::size_t N>
QString enumToText(const std::array<EnumText<Enum>, N>& table, Enum value) {
  for (const auto& entry : table) {
    if (entry.value == value) return QString::fromLatin1(entry.text);
  }
  // Every enumerator has an entry; an out-of-range value cast in from a number
  // has none and writes nothing recognisable.
  return QString();
}

// The first value whose text equals `text`, or none.
template <typename Enum, std::size_t N>
std::optional<Enum> enumFromText(const std::array<EnumText<Enum>, N>& table, QStringView text) {
  for (const auto& entry : table) {
    if (text == QLatin1String(entry.text)) return entry.value;
  }
  return std::nullopt;
}

}  // namespace zelk
