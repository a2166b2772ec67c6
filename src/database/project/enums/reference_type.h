#pragma once
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

// What a reference file shows; stored in `references.type` by its name.
enum class ReferenceType {
  face,
  hair,
  body,
  fullBody,
  wardrobe,
  weapon,
  accessory,
  environment,
  pose,
  expression,
  material,
  style,
  lighting,
  other,
};

// Every value, in declaration order.
inline constexpr std::array<ReferenceType, 14> kAllReferenceTypes = {
    ReferenceType::face,
    ReferenceType::hair,
    ReferenceType::body,
    ReferenceType::fullBody,
    ReferenceType::wardrobe,
    ReferenceType::weapon,
    ReferenceType::accessory,
    ReferenceType::environment,
    ReferenceType::pose,
    ReferenceType::expression,
    ReferenceType::material,
    ReferenceType::style,
    ReferenceType::lighting,
    ReferenceType::other,
};

QString toText(ReferenceType value);

// The value whose text equals `text` exactly.
// Any other text reads as other; the stored row stays as it is.
ReferenceType parseReferenceType(QStringView text);

}  // namespace zelk
