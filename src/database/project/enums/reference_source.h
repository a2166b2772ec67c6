#pragma once
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

// Where a reference file came from; stored in `references.source` by its
// name. Only imported and generated are written; the other two are read.
enum class ReferenceSource {
  imported,
  generated,
  captured,
  linkedAsset,
};

// Every value, in declaration order.
inline constexpr std::array<ReferenceSource, 4> kAllReferenceSources = {
    ReferenceSource::imported,
    ReferenceSource::generated,
    ReferenceSource::captured,
    ReferenceSource::linkedAsset,
};

QString toText(ReferenceSource value);

// The value whose text equals `text` exactly.
// Any other text reads as imported.
ReferenceSource parseReferenceSource(QStringView text);

}  // namespace zelk
