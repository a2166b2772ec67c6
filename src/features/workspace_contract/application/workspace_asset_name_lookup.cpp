/*
 * Provides a callable that fetches an asset's name from the database of whichever project is open
 * when it is called.
 */
#include "features/workspace_contract/application/workspace_asset_name_lookup.h"

#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

namespace zelk {

namespace {

// Takes its parameters by value because a coroutine keeps its own copies of those, while a
// reference could outlive what it refers to.
QCoro::Task<std::optional<QString>> lookUpName(Ref ref, QString assetId) {
  // The session is read at call time: the lookup outlives project switches.
  const auto value = ref.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = value.valueOrNull();
  // Two cases give no name: the session provider has no value, or its value is a null session.
  if (session == nullptr || *session == nullptr) co_return std::nullopt;
  const std::optional<db::Asset> row = (*session)->database().assetDao().getById(assetId);
  if (!row) co_return std::nullopt;
  co_return row->name();
}

}  // namespace

const Provider<WorkspaceAssetNameLookup> workspaceAssetNameLookupProvider{
    "workspaceAssetNameLookupProvider", [](Ref ref) -> WorkspaceAssetNameLookup {
      return [ref](QString assetId) { return lookUpName(ref, std::move(assetId)); };
    }};

}  // namespace zelk
