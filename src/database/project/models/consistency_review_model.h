#pragma once
// A consistency review records that a generated image of an asset still has
// to be checked against the asset's rules; it holds one item per rule.
#include "core/time/date_time.h"
#include "database/project/enums/consistency_enums.h"

#include <QString>

#include <optional>

namespace zelk {

struct ConsistencyReviewModel {
  QString id;
  QString generationOutputId;
  QString assetId;
  ConsistencyReviewStatus status = ConsistencyReviewStatus::notReviewed;
  QString notes;
  std::optional<DateTime> reviewedAt;

  bool operator==(const ConsistencyReviewModel& other) const = default;
};

struct ConsistencyReviewItemModel {
  QString id;
  QString reviewId;
  QString ruleId;
  ConsistencyReviewStatus status = ConsistencyReviewStatus::reviewRequired;
  QString note;

  bool operator==(const ConsistencyReviewItemModel& other) const = default;
};

}  // namespace zelk
