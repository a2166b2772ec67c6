#pragma once
// The registry of capabilities that were taken out of the core product, with
// what their return would require. Its ids are the canonical capability ids
// the route guard accepts.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk {

enum class ReactivationDefaultState { deferred, off };

// "ReactivationDefaultState.deferred" and so on.
QString reactivationDefaultStateText(ReactivationDefaultState state);

struct ReactivationEntry {
  QString id;
  QString title;
  QString category;
  std::optional<QString> featureFlag;
  QStringList modules;
  QString evidence;
  ReactivationDefaultState defaultState = ReactivationDefaultState::deferred;
};

// All 21 entries, in registry order.
const std::vector<ReactivationEntry>& reactivationDependencyMap();

bool isCanonicalCapability(const QString& id);

}  // namespace zelk
