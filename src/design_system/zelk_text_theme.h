#pragma once
// The named text styles of a theme.
#include <QColor>
#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace zelk {

struct ZelkTextStyle {
  int size = 14;  // logical pixels
  int weight = 400;
  std::optional<double> height;  // line height as a multiple of the size
  QColor color;
  double letterSpacing = 0;  // logical pixels

  // `base` with this style's size, weight and spacing.
  QFont font(const QFont& base) const;
  bool operator==(const ZelkTextStyle& other) const = default;
};

enum class ZelkTextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};

inline constexpr int kZelkTextRoleCount = 15;

// "displayLarge", "bodySmall", ...: the value a widget's `zelkText`
// property takes to get the style from the application style sheet.
QString name(ZelkTextRole role);

struct ZelkTextTheme {
  std::array<ZelkTextStyle, kZelkTextRoleCount> styles;

  const ZelkTextStyle& style(ZelkTextRole role) const { return styles.at(static_cast<std::size_t>(role)); }
  ZelkTextStyle& style(ZelkTextRole role) { return styles.at(static_cast<std::size_t>(role)); }
  bool operator==(const ZelkTextTheme& other) const = default;
};

}  // namespace zelk
