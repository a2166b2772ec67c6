#pragma once
// A relation as the relations feature works with it: a directed, typed link
// from one asset of a project to another.
#include "core/time/date_time.h"
#include "database/project/enums/asset_relation_type.h"

#include <QString>

namespace zelk {

struct AssetRelation {
  QString id;
  QString projectId;
  QString sourceAssetId;
  QString targetAssetId;
  AssetRelationType type = AssetRelationType::relatedTo;
  DateTime createdAt;
  // "manual" for a relation the user made, "derived" for one a loadout keeps;
  // undoing a deletion brings it back as it was.
  QString origin = kManualOrigin;

  inline static const QString kManualOrigin = QStringLiteral("manual");

  bool operator==(const AssetRelation& other) const = default;
};

}  // namespace zelk
