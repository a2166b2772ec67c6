#include "features/ai/application/generation_gallery_providers.h"

#include "core/errors.h"
#include "core/platform/paths.h"
#include "core/state/provider_container.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/reference_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/ai_generation.h"
#include "features/ai/application/generation_reference_service.h"
#include "features/ai/data/generation_repository.h"
#include "features/references/application/reference_providers.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <algorithm>

namespace zelk {

namespace {

std::shared_ptr<ProjectSession> openSession(ProviderContainer& providers) {
  const auto value = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  if (!session || !*session) throw StateError(QStringLiteral("No project is open"));
  return *session;
}

}  // namespace

QCoro::Task<std::vector<GenerationGalleryItem>> loadProjectGenerationOutputs(Ref ref) {
  const auto value = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  if (!session || !*session) co_return std::vector<GenerationGalleryItem>{};
  const QString root = (*session)->package().root();
  const std::vector<db::AiGenerationOutput> rows =
      GenerationRepository((*session)->database()).readProjectOutputs((*session)->manifest().projectId());
  std::vector<GenerationGalleryItem> items;
  items.reserve(rows.size());
  for (const db::AiGenerationOutput& row : rows) {
    if (!row.localPath() || row.localPath()->trimmed().isEmpty()) continue;
    items.push_back(galleryItemOf(row.id(), *row.localPath(), row.outputType(), root));
  }
  co_return items;
}

QCoro::Task<void> useGenerationAsReference(ProviderContainer* providers, GenerationGalleryItem item,
                                           GenerationPromotionDraft draft) {
  const std::shared_ptr<ProjectSession> session = openSession(*providers);
  const Clock* clock = providers->read(projectClockProvider);
  // The session held here keeps the database open while the copy runs.
  GenerationReferenceService service(session->database(), session->package().root(), *clock);
  // Held by name: g++ 12 destroys temporaries of a co_await expression twice.
  QCoro::Task<void> work = service.useAsReference(draft.referenceName, item.id, draft.ownerAssetId, draft.setPrimary,
                                                  session->manifest().projectId(), draft.referenceType);
  co_await std::move(work);
  providers->invalidate(projectReferencesProvider);
}

QCoro::Task<std::optional<GenerationComparison>> findPrimaryComparison(ProviderContainer* providers,
                                                                       GenerationGalleryItem item,
                                                                       QString ownerAssetId, ReferenceType type) {
  const std::shared_ptr<ProjectSession> session = openSession(*providers);
  const QString root = session->package().root();
  const std::vector<db::Reference> references =
      session->database().referenceDao().list(session->manifest().projectId(), ownerAssetId, type);
  const auto primary = std::find_if(references.begin(), references.end(),
                                    [](const db::Reference& reference) { return reference.primaryReference(); });
  if (primary == references.end()) co_return std::nullopt;
  GenerationComparison comparison;
  comparison.referencePath = resolveReferenceLocation(root, primary->filePath());
  comparison.generatedPath = galleryItemFile(item);
  co_return comparison;
}

}  // namespace zelk
