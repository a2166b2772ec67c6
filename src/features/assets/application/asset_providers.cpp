/*
 * Reaches an asset's row, thumbnail file, favourite flag and thumbnail importer through the
 * current project session. The two loads watch the session and register for project mutations
 * before they read the row, while the favourite writer is bound to the session it was built for
 * and the importer takes the one open at the call.
 */
#include "features/assets/application/asset_providers.h"

#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/sql/fold_gate_pass.h"
#include "features/assets/application/asset_thumbnail_importer.h"
#include "project_store/persistence/project_mutation_refresh.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QFileInfo>

namespace zelk {

namespace {

// Null stands both for a provider that has no value and for a value that holds no session, so
// callers need a single test.
std::shared_ptr<ProjectSession> sessionOf(const AsyncValue<std::shared_ptr<ProjectSession>>& value) {
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  return session ? *session : nullptr;
}

QCoro::Task<void> writeFavorite(std::weak_ptr<ProjectSession> weak, QString assetId, bool favorite) {
  // Read when called: a writer built for one session must not write into
  // the next.
  const std::shared_ptr<ProjectSession> session = weak.lock();
  if (!session) co_return;
  // The strong pointer keeps the session alive while this waits, and the pass is held until the
  // write is done.
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
  session->database().assetDao().setFavorite(assetId, favorite);
}

}  // namespace

QCoro::Task<std::optional<db::Asset>> loadSupportingAsset(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = sessionOf(ref.watch(projectSessionProvider));
  if (!session) co_return std::nullopt;
  // Registered before the row is looked up, so an id without a row is read again too once a
  // mutation adds it.
  refreshOnProjectMutation(ref, session);
  co_return session->database().assetDao().getById(assetId);
}

QCoro::Task<std::optional<QString>> loadAssetThumbnail(Ref ref, QString assetId) {
  const std::shared_ptr<ProjectSession> session = sessionOf(ref.watch(projectSessionProvider));
  if (!session) co_return std::nullopt;
  refreshOnProjectMutation(ref, session);
  const std::optional<db::Asset> row = session->database().assetDao().getById(assetId);
  if (!row || !row->thumbnailPath() || row->thumbnailPath()->isEmpty()) co_return std::nullopt;
  const std::optional<QString> path = session->package().locateStored(*row->thumbnailPath());
  // A row can name a file that is gone; a folder at that path counts as none too.
  if (!path || !QFileInfo(*path).isFile()) co_return std::nullopt;
  co_return path;
}

AssetFavoriteWriter buildAssetFavoriteWriter(Ref ref) {
  const std::shared_ptr<ProjectSession> session = sessionOf(ref.watch(projectSessionProvider));
  // Held weakly, so a writer that a view keeps does not keep a closed session alive.
  std::weak_ptr<ProjectSession> weak = session;
  return [weak](QString assetId, bool favorite) { return writeFavorite(weak, std::move(assetId), favorite); };
}

std::optional<AssetThumbnailImporter> assetThumbnailImporter(ProviderContainer& providers) {
  const std::shared_ptr<ProjectSession> session = sessionOf(providers.read(projectSessionProvider));
  if (!session) return std::nullopt;
  const Clock* clock = providers.read(projectClockProvider);
  // The time is read at each call, not here; the clock is held by plain pointer and must outlive
  // the importer.
  return AssetThumbnailImporter(session, [clock] { return clock->nowUtc().microsecondsSinceEpoch(); });
}

}  // namespace zelk
