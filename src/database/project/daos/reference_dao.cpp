/*
 * Reads and writes reference rows and consistency reviews, turning models into table bundles and
 * enums into their stored text on the way. Lookups build their condition piece by piece from the
 * arguments given. setPrimary clears a whole scope before it marks one row, so the scope ends with
 * a single primary. A review and its items are saved by separate calls and are tied together only
 * by the review id in each item.
 */
#include "database/project/daos/reference_dao.h"

#include "core/errors.h"
#include "database/project/models/consistency_review_model.h"
#include "database/project/models/reference_model.h"
#include "database/project/project_database.h"

namespace zelk {

using db::ConsistencyReviewItemsTable;
using db::ConsistencyReviewsTable;
using db::ConsistencyRulesTable;
using db::ReferencesTable;

namespace {

// In SQL a comparison with NULL is never true, so a missing owner has to be asked for with IS
// NULL. An equality test would match no unowned reference.
sql::Expr ownerIs(const std::optional<QString>& ownerAssetId) {
  return ownerAssetId ? ReferencesTable::ownerAssetId.equals(*ownerAssetId) : ReferencesTable::ownerAssetId.isNull();
}

}  // namespace

std::vector<db::Reference> ReferenceDao::list(const QString& projectId, const std::optional<QString>& ownerAssetId,
                                              std::optional<ReferenceType> type) {
  sql::Expr where = ReferencesTable::projectId.equals(projectId);
  // A missing owner means no filter here, so owned and unowned rows both come back. This differs
  // from ownerIs, where it selects the unowned rows only.
  if (ownerAssetId) where = where && ReferencesTable::ownerAssetId.equals(*ownerAssetId);
  if (type) where = where && ReferencesTable::type.equals(toText(*type));
  return m_database.references().select(
      {.where = where, .orderBy = {ReferencesTable::primaryReference.desc(), ReferencesTable::priority.desc()}});
}

std::optional<db::Reference> ReferenceDao::byId(const QString& id) {
  return m_database.references().selectOne({.where = ReferencesTable::id.equals(id)});
}

std::optional<db::Reference> ReferenceDao::byContentHash(const QString& projectId, const QString& contentHash,
                                                         const std::optional<QString>& otherThanId) {
  sql::Expr where = ReferencesTable::projectId.equals(projectId) && ReferencesTable::contentHash.equals(contentHash);
  if (otherThanId) where = where && ReferencesTable::id.notEquals(*otherThanId);
  // selectOne fails on more than one row, so the limit is what lets a digest held by several
  // references still give an answer.
  return m_database.references().selectOne({.where = where, .limit = 1});
}

void ReferenceDao::insertReference(const ReferenceModel& model) {
  db::ReferencesCompanion row = db::ReferencesCompanion::insert(model.id, model.projectId, toText(model.type),
                                                                toText(model.source), model.name, model.filePath,
                                                                model.createdAt, model.updatedAt);
  // These slots are set even when the model holds an empty or default value. Leaving one out would
  // let an existing row keep its old value on the conflict path.
  row.ownerAssetId = model.ownerAssetId;
  row.description = model.description;
  row.priority = model.priority;
  // The flag is stored as the model has it; other primaries of the same scope are not cleared
  // here, which is the work of setPrimary.
  row.primaryReference = model.primary;
  row.enabled = model.enabled;
  row.contentHash = model.contentHash;
  m_database.insertOnConflictUpdate(row);
}

void ReferenceDao::setPrimary(const std::optional<QString>& ownerAssetId, const QString& projectId,
                              const QString& referenceId, ReferenceType type, const DateTime& changedAt) {
  m_database.transaction([&] {
    const sql::Expr scope =
        ReferencesTable::projectId.equals(projectId) && ReferencesTable::type.equals(toText(type)) && ownerIs(ownerAssetId);
    // This has to run before the flag is set, because the scope includes the chosen row too. The
    // update time is left out, so the references that lose the flag do not count as edited.
    m_database.update(db::ReferencesCompanion{.primaryReference = false}, scope);
    const int set = m_database.update(db::ReferencesCompanion{.primaryReference = true, .updatedAt = changedAt},
                                      scope && ReferencesTable::id.equals(referenceId));
    // Throwing inside the transaction body undoes the clearing above. If A is primary and B has
    // another type, clearing resets A, setting B matches 0 rows, and the rollback makes A primary
    // again.
    if (set == 0) throw StateError(QStringLiteral("Reference does not match primary scope: ") + referenceId);
  });
}

void ReferenceDao::saveReview(const ConsistencyReviewModel& review) {
  db::ConsistencyReviewsCompanion row{
      .id = review.id,
      .generationOutputId = review.generationOutputId,
      .assetId = review.assetId,
      .status = toText(review.status),
      .notes = review.notes,
      .reviewedAt = review.reviewedAt,
  };
  m_database.insertOnConflictUpdate(row);
}

// Writes the item alone: the review's own status is neither derived from its items nor updated
// here.
void ReferenceDao::saveReviewItem(const ConsistencyReviewItemModel& item) {
  db::ConsistencyReviewItemsCompanion row{
      .id = item.id,
      .reviewId = item.reviewId,
      .ruleId = item.ruleId,
      .status = toText(item.status),
      .note = item.note,
  };
  m_database.insertOnConflictUpdate(row);
}

std::vector<db::ConsistencyRule> ReferenceDao::rulesForAsset(const QString& assetId) {
  return m_database.consistencyRules().select(
      {.where = ConsistencyRulesTable::assetId.equals(assetId) && ConsistencyRulesTable::enabled.equals(true)});
}

}  // namespace zelk
