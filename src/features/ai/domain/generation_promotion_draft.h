#pragma once
// What the promotion dialog collects for "Use as Reference" and "Compare
// with Primary" (the comparison uses the owner and the type only).
#include "database/project/enums/reference_type.h"

#include <QString>

namespace zelk {

struct GenerationPromotionDraft {
  // Trimmed, never empty.
  QString ownerAssetId;
  ReferenceType referenceType = ReferenceType::face;
  // Trimmed; may be empty.
  QString referenceName;
  bool setPrimary = false;

  bool operator==(const GenerationPromotionDraft&) const = default;
};

}  // namespace zelk
