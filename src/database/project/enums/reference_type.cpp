/*
 * Maps reference types to and from their stored names through one table, falling back to other.
 */
#include "database/project/enums/reference_type.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {

namespace {

// Order must match the enumeration: fullBody is at position 3 and so is its text. A row holding
// "fullbody" would read as other.
constexpr stored_enum::Names<ReferenceType, kAllReferenceTypes.size()> kReferenceTypeTexts{
    QLatin1String("ReferenceType"),
    {QLatin1String("face"), QLatin1String("hair"), QLatin1String("body"), QLatin1String("fullBody"),
     QLatin1String("wardrobe"), QLatin1String("weapon"), QLatin1String("accessory"), QLatin1String("environment"),
     QLatin1String("pose"), QLatin1String("expression"), QLatin1String("material"), QLatin1String("style"),
     QLatin1String("lighting"), QLatin1String("other")}};

}  // namespace

QString toText(ReferenceType value) { return kReferenceTypeTexts.nameOf(value); }

ReferenceType parseReferenceType(QStringView text) { return kReferenceTypeTexts.parseOr(text, ReferenceType::other); }

}  // namespace zelk
