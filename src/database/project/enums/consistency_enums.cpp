/*
 * Converts the review status to and from text through one table, which also supplies the qualified
 * form.
 */
#include "database/project/enums/consistency_enums.h"

#include "database/project/enums/stored_enum_names.h"

namespace zelk {
namespace {

// Two texts in declaration order. parseConsistencyReviewStatus has no fallback, so
// "reviewrequired" in lower case throws instead of reading as notReviewed.
constexpr stored_enum::Names<ConsistencyReviewStatus, kConsistencyReviewStatuses.size()> kConsistencyReviewStatusTexts{
    QLatin1String("ConsistencyReviewStatus"), {QLatin1String("notReviewed"), QLatin1String("reviewRequired")}};

}  // namespace

QString toText(ConsistencyReviewStatus value) { return kConsistencyReviewStatusTexts.nameOf(value); }
QString toQualifiedText(ConsistencyReviewStatus value) { return kConsistencyReviewStatusTexts.qualifiedNameOf(value); }
ConsistencyReviewStatus parseConsistencyReviewStatus(QStringView text) {
  return kConsistencyReviewStatusTexts.parseOrThrow(text);
}

}  // namespace zelk
