/*
 * Turns a provider's state into its qualified name as text. A value outside the three enumerators
 * gives a null string.
 */
#include "features/dashboard/domain/dashboard_ai_provider.h"

namespace zelk {

QString toText(DashboardProviderState state) {
  switch (state) {
    case DashboardProviderState::keySaved:
      return QStringLiteral("DashboardProviderState.keySaved");
    case DashboardProviderState::noKey:
      return QStringLiteral("DashboardProviderState.noKey");
    case DashboardProviderState::local:
      return QStringLiteral("DashboardProviderState.local");
  }
  return {};
}

}  // namespace zelk
