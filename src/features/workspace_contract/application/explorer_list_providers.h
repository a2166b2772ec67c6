#pragma once
// The lists the explorer shows, one provider (family) per group. Each reads
// the open session's database once per project and argument and answers an
// empty list for any project that is not the open one; it is read again
// when the session changes or someone invalidates it (retry, creation).
#include "core/domain/asset_type.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace zelk {

// One row of an explorer group: what the explorer reads of a kind's model.
struct ExplorerEntry {
  QString id;
  QString projectId;
  QString name;
  // The creature's category name ("unknown" for a stored text naming
  // none); empty for other kinds.
  QString category{};

  bool operator==(const ExplorerEntry&) const = default;
};

using ExplorerEntries = QList<ExplorerEntry>;

class ProjectSession;
class ProviderContainer;

// The open session when it is `projectId`'s, else null; the caller reads
// again on every committed change of the project.
std::shared_ptr<ProjectSession> explorerSessionOf(Ref ref, const QString& projectId);

// The lists of the characters, creatures and props come from their kinds'
// own readers; the app defines them (app/kinds/kind_explorer_lists.cpp), so
// the explorer names no kind.
QCoro::Task<ExplorerEntries> loadCharacterExplorer(Ref ref, QString projectId);
QCoro::Task<ExplorerEntries> loadCreatureExplorer(Ref ref, QString projectId);
QCoro::Task<ExplorerEntries> loadPropExplorer(Ref ref, QString projectId);
// The characters' list follows the characters' own controller: a retry or a
// new character reads that again.
void reloadCharacterList(ProviderContainer& providers, const QString& projectId);

QCoro::Task<ExplorerEntries> loadStoryExplorer(Ref ref, QString projectId);
QCoro::Task<ExplorerEntries> loadEnvironmentExplorer(Ref ref, QString projectId);
QCoro::Task<ExplorerEntries> loadWeaponExplorer(Ref ref, QString projectId);
QCoro::Task<ExplorerEntries> loadWardrobeExplorer(Ref ref, QString projectId);
QCoro::Task<ExplorerEntries> loadSupportingAssetExplorer(Ref ref, std::pair<QString, AssetType> key);

// Stories by name, ignoring case.
inline const FutureProviderFamily<ExplorerEntries, QString> storyExplorerProvider{"storyExplorerProvider",
                                                                                  loadStoryExplorer};
// The project's characters as `characterControllerProvider` lists them
// (database order), named by display name; invalidate that provider to
// read them again.
inline const FutureProviderFamily<ExplorerEntries, QString> characterExplorerProvider{"characterExplorerProvider",
                                                                                      loadCharacterExplorer};
// By name.
inline const FutureProviderFamily<ExplorerEntries, QString> creatureExplorerProvider{"creatureExplorerProvider",
                                                                                     loadCreatureExplorer};
inline const FutureProviderFamily<ExplorerEntries, QString> environmentExplorerProvider{"environmentExplorerProvider",
                                                                                        loadEnvironmentExplorer};
inline const FutureProviderFamily<ExplorerEntries, QString> propExplorerProvider{"propExplorerProvider",
                                                                                 loadPropExplorer};
// As their tables give them.
inline const FutureProviderFamily<ExplorerEntries, QString> weaponExplorerProvider{"weaponExplorerProvider",
                                                                                   loadWeaponExplorer};
inline const FutureProviderFamily<ExplorerEntries, QString> wardrobeExplorerProvider{"wardrobeExplorerProvider",
                                                                                     loadWardrobeExplorer};
// `assets` rows of one type (armor, accessory) by name, ignoring case.
inline const FutureProviderFamily<ExplorerEntries, std::pair<QString, AssetType>> supportingAssetExplorerProvider{
    "supportingAssetExplorerProvider", loadSupportingAssetExplorer};

// The ids of a list value (a previous value while it reloads or after an
// error); none before its first value.
std::optional<QStringList> explorerIds(const AsyncValue<ExplorerEntries>& list);
// The number of items once the list has a value and no error; none while it
// first loads and after an error.
std::optional<int> explorerCount(const AsyncValue<ExplorerEntries>& list);

// The kinds whose workspace re-selects within its list, with that list's
// provider for a project.
std::optional<FutureProvider<ExplorerEntries>> explorerCatalogueOf(AssetType type, const QString& projectId);

// While watched: once the focused workspace's list is known and nothing is
// selected, selects its remembered or first item on the next turn of the
// event loop.
std::monostate recoverExplorerCatalogueWhenIdle(Ref ref);
inline const Provider<std::monostate> explorerCatalogRecoveryProvider{
    "explorerCatalogRecoveryProvider", recoverExplorerCatalogueWhenIdle, {.autoDispose = true}};

}  // namespace zelk
