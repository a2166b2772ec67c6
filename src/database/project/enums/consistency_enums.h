#pragma once
// Status of a consistency review and of its items (consistency_reviews.status,
// consistency_review_items.status). The system writes both values and reads
// neither back, so a text that names no value is refused rather than guessed.
#include <QString>
#include <QStringView>

#include <array>

namespace zelk {

enum class ConsistencyReviewStatus { notReviewed, reviewRequired };
inline constexpr std::array kConsistencyReviewStatuses = {ConsistencyReviewStatus::notReviewed,
                                                          ConsistencyReviewStatus::reviewRequired};

QString toText(ConsistencyReviewStatus value);
QString toQualifiedText(ConsistencyReviewStatus value);
// Throws FormatException for a text that names no value.
ConsistencyReviewStatus parseConsistencyReviewStatus(QStringView text);

}  // namespace zelk
