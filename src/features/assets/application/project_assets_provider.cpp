/*
 * Watches the session and the content-change provider before its only wait, then reads the asset
 * rows and turns a missing session or a missing result into an empty list.
 */
#include "features/assets/application/project_assets_provider.h"

#include "database/project/project_database.h"
#include "features/assets/application/asset_library_reader.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_mutation_refresh.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() != nullptr ? *sessions.valueOrNull() : nullptr;
  if (!session) co_return std::vector<db::Asset>{};
  refreshOnProjectMutation(ref, session);
  ref.watch(projectContentChangesProvider);
  // A rebuild (new session, invalidation) stops this read.
  const async::StopFlag stop;
  // The callback holds a copy of the flag that the read below also gets, so raising it here
  // reaches a read already under way.
  ref.onDispose([stop] { stop.raise(); });
  std::optional<std::vector<db::Asset>> assets =
      co_await readProjectAssetRows(session->database().path(), session->manifest().projectId(), stop);
  // A read that gives back nothing counts as an empty list, not as a failure.
  co_return assets ? std::move(*assets) : std::vector<db::Asset>{};
}

}  // namespace zelk
