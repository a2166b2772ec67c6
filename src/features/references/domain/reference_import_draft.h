#pragma once
// What the import dialog hands to the library's import action.
#include "database/project/enums/reference_type.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zelk {

struct ReferenceImportDraft {
  QString sourcePath;
  QString name;
  std::optional<QString> ownerAssetId;
  ReferenceType type = ReferenceType::face;
  std::int64_t priority = 0;
  bool isPrimary = false;
  QString description;

  bool operator==(const ReferenceImportDraft& other) const = default;
};

}  // namespace zelk
