#pragma once
// The one lookup behind every stored enum: the type's name and the stored
// text of each value, in declaration order (the value is the index). The text
// is usually the value's own name, but may be any other spelling a column
// fixes (`companion_of`). A stored text is matched exactly: case and
// surrounding blanks count.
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

  // "<TypeName>.<valueName>", the text form of the enums stored by name.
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
