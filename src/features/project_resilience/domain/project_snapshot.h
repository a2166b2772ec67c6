#pragma once
#include "core/time/date_time.h"

#include <QString>

namespace zelk {

// A named snapshot of one asset, read from `.versions/<name>.json`.
struct ProjectSnapshot {
  QString id;
  QString label;
  QString assetType;
  QString assetId;
  DateTime createdAt;

  bool operator==(const ProjectSnapshot&) const = default;
};

}  // namespace zelk
