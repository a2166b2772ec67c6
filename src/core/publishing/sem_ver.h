#pragma once
#include <QString>

#include <compare>
#include <cstdint>

namespace zelk::publishing {

// A release number without pre-release or build parts; versions order by
// major, then minor, then patch.
struct SemVer {
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t patch = 0;

  QString toString() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }
  auto operator<=>(const SemVer&) const = default;
};

}  // namespace zelk::publishing
