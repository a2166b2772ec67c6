#pragma once
// The project's reference library (`references`) and the consistency reviews
// recorded when a generated image is taken in as a reference. Only setPrimary
// opens a transaction of its own; the rest join the caller's.
#include "database/project/enums/reference_type.h"
#include "database/project/tables/consistency.h"
#include "database/project/tables/references.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelk {

class DateTime;
class ProjectDatabase;
struct ConsistencyReviewItemModel;
struct ConsistencyReviewModel;
struct ReferenceModel;

class ReferenceDao {
 public:
  explicit ReferenceDao(ProjectDatabase& database) : m_database(database) {}

  // The project's rows, only those of one owner and of one type when given;
  // primary ones first, then by priority from high to low.
  std::vector<db::Reference> list(const QString& projectId, const std::optional<QString>& ownerAssetId = std::nullopt,
                                  std::optional<ReferenceType> type = std::nullopt);
  std::optional<db::Reference> byId(const QString& id);
  // Any one row of the project with that digest (a merged or imported
  // database may hold several), leaving out the row `otherThanId` when given.
  std::optional<db::Reference> byContentHash(const QString& projectId, const QString& contentHash,
                                             const std::optional<QString>& otherThanId = std::nullopt);
  // Insert, or every column of the row with the same id replaced.
  void insertReference(const ReferenceModel& model);
  // In one transaction: clears the flag in the scope (project, type, owner;
  // an unowned reference's scope is the unowned references of the type), then
  // sets it on `referenceId` with `changedAt` as its update time. A reference
  // that is missing or outside that scope fails with a StateError and the
  // scope keeps its previous primary.
  void setPrimary(const std::optional<QString>& ownerAssetId, const QString& projectId, const QString& referenceId,
                  ReferenceType type, const DateTime& changedAt);

  void saveReview(const ConsistencyReviewModel& review);
  void saveReviewItem(const ConsistencyReviewItemModel& item);
  // Enabled rules only.
  std::vector<db::ConsistencyRule> rulesForAsset(const QString& assetId);

 private:
  ProjectDatabase& m_database;
};

}  // namespace zelk
