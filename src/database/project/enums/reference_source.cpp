/*
 * Maps reference sources to and from their stored names through one table. An unrecognised text
 * reads as imported, so callers can't tell it from a file stored as imported.
 */
#include "database/project/enums/reference_source.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {

namespace {

constexpr stored_enum::Names<ReferenceSource, kAllReferenceSources.size()> kReferenceSourceTexts{
    QLatin1String("ReferenceSource"),
    {QLatin1String("imported"), QLatin1String("generated"), QLatin1String("captured"), QLatin1String("linkedAsset")}};

}  // namespace

QString toText(ReferenceSource value) { return kReferenceSourceTexts.nameOf(value); }

ReferenceSource parseReferenceSource(QStringView text) {
  return kReferenceSourceTexts.parseOr(text, ReferenceSource::imported);
}

}  // namespace zelk
