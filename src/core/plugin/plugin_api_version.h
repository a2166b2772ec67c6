#pragma once
#include <QString>

#include <compare>
#include <cstddef>
#include <functional>

namespace zelk {

// The plugin interface version a plugin was written against. Compared by
// major, then minor; no compatibility rule is applied anywhere.
struct PluginApiVersion {
  int major = 0;
  int minor = 0;

  // Throws FormatException: `expected "major.minor"` unless the text has
  // exactly two dot-separated parts, `expected integer major.minor` when a
  // part is not a decimal integer.
  static PluginApiVersion parse(const QString& text);

  // "1.0"
  QString toString() const;

  auto operator<=>(const PluginApiVersion&) const = default;
};

}  // namespace zelk

template <>
struct std::hash<zelk::PluginApiVersion> {
  std::size_t operator()(const zelk::PluginApiVersion& version) const noexcept {
    const std::size_t first = std::hash<int>{}(version.major);
    return first ^ (std::hash<int>{}(version.minor) + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
  }
};
