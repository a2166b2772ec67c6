#pragma once
// The one lookup behind every stored enum: the type's name and its value
// names in declaration order. A value is stored as its name; a stored text is
// matched exactly (case-sensitive) against the names.
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace zelk::stored_enum {

// Raises the FormatException of a stored text that names no value of a
// closed enum.
[[noreturn]] void throwUnknownName(QLatin1String typeName, QStringView text);

template <typename E, std::size_t N>
struct Names {
  QLatin1String typeName;
  std::array<QLatin1String, N> values;

  QString nameOf(E value) const { return QString(values.at(static_cast<std::size_t>(value))); }

  // "<TypeName>.<valueName>", the text form every stored enum shares.
  QString qualifiedNameOf(E value) const {
    return QString(typeName) + u'.' + values.at(static_cast<std::size_t>(value));
  }

  std::optional<E> find(QStringView text) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (text == values[i]) return static_cast<E>(i);
    }
    return std::nullopt;
  }

  E parseOrThrow(QStringView text) const {
    if (const auto value = find(text)) return *value;
    throwUnknownName(typeName, text);
  }

  E parseOr(QStringView text, E fallback) const { return find(text).value_or(fallback); }
};

}  // namespace zelk::stored_enum
