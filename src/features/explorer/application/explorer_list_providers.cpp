/*
 * Loads the explorer's lists from the open project's database and restores a selection once a list
 * is there. The loaders go through explorerSessionOf(), which ties them to the session and to
 * content changes and yields null for a project that is not open. Their rows become ExplorerEntry
 * values through entriesOf() or assetsByName(). recoverExplorerCatalogueWhenIdle() watches such a
 * list together with intent, selection and project, and puts the selecting off to a later turn of
 * the event loop.
 */
#include "features/workspace_contract/application/explorer_list_providers.h"

#include "database/project/daos/asset_dao.h"
#include "database/project/daos/environment_dao.h"
#include "database/project/daos/wardrobe_dao.h"
#include "database/project/daos/weapon_dao.h"
#include "database/project/project_database.h"
#include "features/explorer/application/explorer_catalogue_recovery.h"
#include "project_store/persistence/project_content_changes.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

#include <QTimer>

#include <algorithm>

namespace zelk {

namespace {

// Works for rows that have assetId() and projectId(); the name is read through a function given by
// the caller. Asset rows call their key id(), so assetsByName() fills its entries itself.
template <typename Rows, typename Name>
ExplorerEntries entriesOf(const Rows& rows, Name name) {
  ExplorerEntries entries;
  entries.reserve(static_cast<qsizetype>(rows.size()));
  for (const auto& row : rows) entries.push_back(ExplorerEntry{row.assetId(), row.projectId(), name(row)});
  return entries;
}

ExplorerEntries assetsByName(ProjectDatabase& database, const QString& projectId, AssetType type) {
  ExplorerEntries entries;
  for (const db::Asset& asset : database.assetDao().listByProjectAndType(projectId, assetTypeName(type))) {
    entries.push_back(ExplorerEntry{asset.id(), asset.projectId(), asset.name()});
  }
  // SQLite's lower() folds ASCII only; the explorer ignores case throughout.
  std::stable_sort(entries.begin(), entries.end(), [](const ExplorerEntry& a, const ExplorerEntry& b) {
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
  });
  return entries;
}

}  // namespace

std::shared_ptr<ProjectSession> explorerSessionOf(Ref ref, const QString& projectId) {
  // The value is not used; watching it makes the calling list reload when the project's content
  // changes.
  ref.watch(projectContentChangesProvider);
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  // Null while the session loads, when none is open, and when the open one belongs to another
  // project, so a list is not queried from the wrong database.
  if (session == nullptr || !*session || (*session)->manifest().projectId() != projectId) return nullptr;
  return *session;
}

QCoro::Task<ExplorerEntries> loadStoryExplorer(Ref ref, QString projectId) {
  // The shared pointer held here keeps the session, and with it the database, alive while the
  // query runs.
  const auto session = explorerSessionOf(ref, projectId);
  if (!session) co_return ExplorerEntries{};
  co_return assetsByName(session->database(), projectId, AssetType::story);
}

QCoro::Task<ExplorerEntries> loadEnvironmentExplorer(Ref ref, QString projectId) {
  const auto session = explorerSessionOf(ref, projectId);
  if (!session) co_return ExplorerEntries{};
  co_return entriesOf(session->database().environmentDao().getEnvironments(projectId),
                      [](const db::Environment& row) { return row.name(); });
}

QCoro::Task<ExplorerEntries> loadWeaponExplorer(Ref ref, QString projectId) {
  const auto session = explorerSessionOf(ref, projectId);
  if (!session) co_return ExplorerEntries{};
  co_return entriesOf(session->database().weaponDao().getWeapons(projectId),
                      [](const db::Weapon& row) { return row.name(); });
}

QCoro::Task<ExplorerEntries> loadWardrobeExplorer(Ref ref, QString projectId) {
  const auto session = explorerSessionOf(ref, projectId);
  if (!session) co_return ExplorerEntries{};
  co_return entriesOf(session->database().wardrobeDao().getWardrobes(projectId),
                      [](const db::Wardrobe& row) { return row.name(); });
}

// A provider family takes a single key, so project id and kind travel as a pair.
QCoro::Task<ExplorerEntries> loadSupportingAssetExplorer(Ref ref, std::pair<QString, AssetType> key) {
  const auto session = explorerSessionOf(ref, key.first);
  if (!session) co_return ExplorerEntries{};
  co_return assetsByName(session->database(), key.first, key.second);
}

// Nullopt means there is no list yet, an empty result that the list is empty. Recovery needs the
// difference: it waits for the first but may act on the second.
std::optional<QStringList> explorerIds(const AsyncValue<ExplorerEntries>& list) {
  const ExplorerEntries* entries = list.valueOrNull();
  if (entries == nullptr) return std::nullopt;
  QStringList ids;
  for (const ExplorerEntry& entry : *entries) ids << entry.id;
  return ids;
}

std::optional<int> explorerCount(const AsyncValue<ExplorerEntries>& list) {
  // An error gives no count even if an earlier value is still held, whereas explorerIds() looks at
  // the value alone.
  if (list.isError() || list.valueOrNull() == nullptr) return std::nullopt;
  return static_cast<int>(list.valueOrNull()->size());
}

std::optional<FutureProvider<ExplorerEntries>> explorerCatalogueOf(AssetType type, const QString& projectId) {
  switch (type) {
    case AssetType::character:
      return characterExplorerProvider(projectId);
    case AssetType::creature:
      return creatureExplorerProvider(projectId);
    case AssetType::environment:
      return environmentExplorerProvider(projectId);
    case AssetType::story:
      return storyExplorerProvider(projectId);
    // Kinds that end up here have no catalogue to watch, so the idle recovery below does nothing
    // for them.
    default:
      return std::nullopt;
  }
}

std::monostate recoverExplorerCatalogueWhenIdle(Ref ref) {
  // The three are watched before the first return, so a change in one of them runs this again even
  // when an earlier run stopped early.
  const std::optional<WorkspaceTypeKey> intent = ref.watch(workspaceIntentProvider);
  const std::optional<SelectionModel> selection = ref.watch(selectionProvider);
  const std::optional<QString> projectId = ref.watch(currentProjectIdProvider);
  // The intent must belong to the current project, otherwise the ids of one project would be
  // selected in the workspace of another.
  if (!intent || !projectId || intent->workspaceKey != *projectId || selection) return {};
  const std::optional<FutureProvider<ExplorerEntries>> catalogue = explorerCatalogueOf(intent->type, *projectId);
  if (!catalogue) return {};
  const std::optional<QStringList> ids = explorerIds(ref.watch(*catalogue));
  if (!ids) return {};
  // The same test stands in recoverExplorerCatalogue(); made here as well, it avoids arming a
  // timer that would end in nothing.
  if (ids->isEmpty() && !ref.notifier(selectionProvider)->remembersWorkspace(intent->workspaceKey, intent->type)) {
    return {};
  }
  // After the current build: a rebuild (a new selection, intent or list)
  // disarms the pending run, and the run checks intent and selection again.
  auto armed = std::make_shared<bool>(true);
  ref.onDispose([armed] { *armed = false; });
  // Type and ids are copied into the lambda because the locals are gone when the timer fires.
  QTimer::singleShot(0, [ref, armed, type = intent->type, ids = *ids] {
    if (*armed && ref.mounted()) recoverExplorerCatalogue(ref, type, ids);
  });
  return {};
}

}  // namespace zelk
