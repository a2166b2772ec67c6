#include "database/project/enums/reference_type.h"

#include "database/project/enums/enum_text_table.h"

namespace zelk {

namespace {

constexpr std::array<EnumText<ReferenceType>, 14> kTexts = {{
    {ReferenceType::face, "face"},
    {ReferenceType::hair, "hair"},
    {ReferenceType::body, "body"},
    {ReferenceType::fullBody, "fullBody"},
    {ReferenceType::wardrobe, "wardrobe"},
    {ReferenceType::weapon, "weapon"},
    {ReferenceType::accessory, "accessory"},
    {ReferenceType::environment, "environment"},
    {ReferenceType::pose, "pose"},
    {ReferenceType::expression, "expression"},
    {ReferenceType::material, "material"},
    {ReferenceType::style, "style"},
    {ReferenceType::lighting, "lighting"},
    {ReferenceType::other, "other"},
}};

}  // namespace

QString toText(ReferenceType value) { return enumToText(kTexts, value); }

ReferenceType parseReferenceType(QStringView text) {
  return enumFromText(kTexts, text).value_or(ReferenceType::other);
}

}  // namespace zelk
