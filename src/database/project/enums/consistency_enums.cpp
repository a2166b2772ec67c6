#include "database/project/enums/consistency_enums.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {
namespace {

constexpr stored_enum::Names<ConsistencyReviewStatus, kConsistencyReviewStatuses.size()> kStatuses{
    QLatin1String("ConsistencyReviewStatus"), {QLatin1String("notReviewed"), QLatin1String("reviewRequired")}};

}  // namespace

QString toText(ConsistencyReviewStatus value) { return kStatuses.nameOf(value); }
QString toQualifiedText(ConsistencyReviewStatus value) { return kStatuses.qualifiedNameOf(value); }
ConsistencyReviewStatus parseConsistencyReviewStatus(QStringView text) { return kStatuses.parseOrThrow(text); }

}  // namespace zelk
