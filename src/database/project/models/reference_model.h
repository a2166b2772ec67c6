#pragma once
// One reference file of a project as the library and the import see it. A
// model built by an import holds the file path relative to the package; one
// read back for the library holds it resolved (see referenceModelsForLibrary).
#include "core/time/date_time.h"
#include "database/project/enums/reference_source.h"
#include "database/project/enums/reference_type.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zelk::db {
class Reference;
}  // namespace zelk::db

namespace zelk {

struct ReferenceModel {
  QString id;
  QString projectId;
  std::optional<QString> ownerAssetId;
  ReferenceType type = ReferenceType::other;
  ReferenceSource source = ReferenceSource::imported;
  QString name;
  QString filePath;
  QString description;
  std::int64_t priority = 0;
  bool primary = false;
  bool enabled = true;
  std::optional<QString> contentHash;
  DateTime createdAt;
  DateTime updatedAt;

  // Type and source through their stored readers: a text that names no
  // value reads as other and imported. The times are stored as whole
  // seconds and read back here as UTC.
  static ReferenceModel fromRow(const db::Reference& row);

  bool operator==(const ReferenceModel& other) const = default;
};

}  // namespace zelk
