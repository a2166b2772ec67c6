/*
 * Bridges the open project's session and its reference rows to the library's list and actions.
 * Reading goes from the session to the DAO's rows, each turned into a model whose stored location
 * is resolved against the package root. The two actions take their own share of the session, do
 * their write, and only then invalidate the list provider, so a failed action leaves the list
 * alone. Both use the container after their waits, so it must outlive the returned tasks.
 */
#include "features/references/application/reference_providers.h"

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/platform/paths.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/reference_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/references/application/reference_import_service.h"
#include "features/references/domain/image_location.h"
#include "features/references/domain/reference_import_draft.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/project_package/project_package.h"

namespace zelk {

namespace {

std::shared_ptr<ProjectSession> openSession(ProviderContainer& providers) {
  const auto value = providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  // The first test catches a provider without a value, the second a value that holds no session.
  if (!session || !*session) throw StateError(QStringLiteral("No project is open"));
  return *session;
}

}  // namespace

QString resolveReferenceLocation(const QString& packageRoot, const QString& stored) {
  if (isWebAddress(stored)) return stored;
  return ProjectPackage(QString(), packageRoot).locateStored(stored).value_or(QString());
}

QCoro::Task<std::vector<ReferenceModel>> loadProjectReferences(Ref ref) {
  const auto value = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  if (!session || !*session) co_return std::vector<ReferenceModel>{};
  const QString root = (*session)->package().root();
  std::vector<ReferenceModel> references;
  // A row whose path leaves the package stays in the list with an empty path. The models carry
  // resolved locations, not the stored text, so their file path must not be written back to a row.
  for (const db::Reference& row : (*session)->database().referenceDao().list((*session)->manifest().projectId())) {
    ReferenceModel model = ReferenceModel::fromRow(row);
    model.filePath = resolveReferenceLocation(root, model.filePath);
    references.push_back(std::move(model));
  }
  co_return references;
}

namespace {

// The session, unused by name, keeps the database open while the copy runs.
QCoro::Task<void> finishImport(ProviderContainer* providers, std::shared_ptr<ProjectSession> /*session*/,
                               QCoro::Task<ReferenceModel> import) {
  co_await std::move(import);
  providers->invalidate(projectReferencesProvider);
}

}  // namespace

// Not a coroutine: without a project the StateError leaves the call itself, while failures of the
// import arrive through the returned task.
QCoro::Task<void> importReferenceDraft(ProviderContainer* providers, ReferenceImportDraft draft) {
  const std::shared_ptr<ProjectSession> session = openSession(*providers);
  const Clock* clock = providers->read(projectClockProvider);
  ReferenceImportService service(session->database(), session->package().root(), *clock);
  // The id is new on each call, so a second import of the same file is refused by its digest, not
  // by its id.
  QCoro::Task<ReferenceModel> import = service.importFile({.name = draft.name,
                                                           .ownerAssetId = draft.ownerAssetId,
                                                           .primary = draft.isPrimary,
                                                           .projectId = session->manifest().projectId(),
                                                           .referenceId = uuidV4(),
                                                           .sourcePath = draft.sourcePath,
                                                           .type = draft.type,
                                                           .description = draft.description,
                                                           .priority = draft.priority});
  return finishImport(providers, session, std::move(import));
}

QCoro::Task<void> setPrimaryReference(ProviderContainer* providers, ReferenceModel reference) {
  const std::shared_ptr<ProjectSession> session = openSession(*providers);
  const Clock* clock = providers->read(projectClockProvider);
  {
    // The braces end the pass's life before the list is invalidated. The clock is asked after the
    // wait, so the row is stamped with the time of the write.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    session->database().referenceDao().setPrimary(reference.ownerAssetId, reference.projectId, reference.id,
                                                  reference.type, clock->nowUtc());
  }
  providers->invalidate(projectReferencesProvider);
}

}  // namespace zelk
