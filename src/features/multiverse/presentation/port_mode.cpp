/*
 * Turns a port mode into its display label; a value outside the four enumerators matches no case
 * and yields a null string.
 */
#include "features/multiverse/presentation/port_mode.h"

namespace zelk {

QString portModeLabel(PortMode mode) {
  switch (mode) {
    case PortMode::reference:
      return QStringLiteral("Reference");
    case PortMode::clone:
      return QStringLiteral("Clone");
    case PortMode::variant:
      return QStringLiteral("Variant");
    case PortMode::lockedIdentity:
      return QStringLiteral("Locked Identity");
  }
  return {};
}

}  // namespace zelk
