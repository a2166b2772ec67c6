#include "features/ai/application/generation_reference_service.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/paths.h"
#include "core/time/clock.h"
#include "database/project/daos/reference_dao.h"
#include "database/project/models/consistency_review_model.h"
#include "database/project/project_database.h"
#include "database/project/tables/ai_generation.h"
#include "features/ai/data/generation_repository.h"
#include "features/references/application/reference_import_service.h"

namespace zelk {

GenerationReferenceService::GenerationReferenceService(ProjectDatabase& database, QString packageRoot,
                                                       const Clock& clock)
    : m_database(database), m_packageRoot(std::move(packageRoot)), m_clock(clock) {}

QCoro::Task<void> GenerationReferenceService::useAsReference(QString referenceName, QString outputId,
                                                             QString ownerAssetId, bool primary, QString projectId,
                                                             ReferenceType type) {
  QString stored;
  {
    // Scoped: an optional kept alive across the import's worker wait is
    // mishandled by g++ 12.
    GenerationRepository repository(m_database);
    const std::optional<db::AiGenerationOutput> output = co_await repository.getOutput(outputId);
    if (output && output->localPath()) stored = *output->localPath();
  }
  if (stored.trimmed().isEmpty()) {
    throw StateError(QStringLiteral("Generation output has no local file: ") + outputId);
  }
  // The system writes only relative paths; any other came from outside and
  // could carry a file of the user's disk into the project.
  const QString source = paths::resolveInside(m_packageRoot, stored);

  // The reference, its review and the review's items are one write: a
  // failure on any of them leaves none of them (and no copied file).
  ReferenceDao& references = m_database->referenceDao();
  const std::vector<db::ConsistencyRule> rules = references.rulesForAsset(ownerAssetId);
  ConsistencyReviewModel review;
  review.id = uuidV4();
  review.generationOutputId = outputId;
  review.assetId = ownerAssetId;
  if (rules.empty()) {
    review.status = ConsistencyReviewStatus::notReviewed;
    review.notes = QStringLiteral("No active consistency rules.");
  } else {
    review.status = ConsistencyReviewStatus::reviewRequired;
    review.notes = QString::number(rules.size()) + QStringLiteral(" active consistency rule(s) require review.");
  }
  review.reviewedAt = m_clock.nowUtc();
  ReferenceImportService import(m_database, m_packageRoot, m_clock);
  import.setAlsoRecord([&references, rules, review](const ReferenceModel&) {
    references.saveReview(review);
    for (const db::ConsistencyRule& rule : rules) {
      ConsistencyReviewItemModel item;
      item.id = uuidV4();
      item.reviewId = review.id;
      item.ruleId = rule.id();
      item.status = ConsistencyReviewStatus::reviewRequired;
      item.note = QStringLiteral("Awaiting evaluation: ") + rule.description();
      references.saveReviewItem(item);
    }
  });
  // Named, not a temporary: g++ 12 destroys temporaries of a co_await
  // expression twice.
  ReferenceImportRequest request{.name = referenceName,
                                 .ownerAssetId = ownerAssetId,
                                 .primary = primary,
                                 .projectId = projectId,
                                 .referenceId = uuidV4(),
                                 .sourcePath = source,
                                 .type = type,
                                 .source = ReferenceSource::generated};
  const ReferenceModel imported = co_await import.importFile(std::move(request));
  (void)imported;
}

}  // namespace zelk
