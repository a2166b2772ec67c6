#include "database/project/enums/reference_source.h"

#include "database/project/enums/enum_text_table.h"

namespace zelk {

namespace {

constexpr std::array<EnumText<ReferenceSource>, 4> kTexts = {{
    {ReferenceSource::imported, "imported"},
    {ReferenceSource::generated, "generated"},
    {ReferenceSource::captured, "captured"},
    {ReferenceSource::linkedAsset, "linkedAsset"},
}};

}  // namespace

QString toText(ReferenceSource value) { return enumToText(kTexts, value); }

ReferenceSource parseReferenceSource(QStringView text) {
  return enumFromText(kTexts, text).value_or(ReferenceSource::imported);
}

}  // namespace zelk
