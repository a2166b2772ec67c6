#pragma once
// One AI provider as the dashboard lists it: whether it is usable and the
// model or endpoint it would use. A key's value never reaches this row.
#include <QString>

namespace zelk {

enum class DashboardProviderState { keySaved, noKey, local };

// "DashboardProviderState.keySaved" and so on.
QString toText(DashboardProviderState state);

struct DashboardAiProvider {
  QString name;
  DashboardProviderState state = DashboardProviderState::noKey;
  QString detail;

  bool operator==(const DashboardAiProvider&) const = default;
};

}  // namespace zelk
