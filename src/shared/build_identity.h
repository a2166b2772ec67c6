#pragma once
// The build labels shown in the top bar's build chip.
#include <QString>

namespace zelk {

class BuildIdentity {
 public:
  // Version, a middle dot, the short commit id.
  static QString shortLabel() { return QStringLiteral("v1.2.0-rc.3 · e1bf830"); }
  // The short label, then the release channel.
  static QString diagnosticLabel() { return shortLabel() + QStringLiteral(" · rc"); }
};

}  // namespace zelk
