// Tabs and selection in step over real project sessions: a selection opens
// its tab (type label first, the name once read), tab actions move the
// selection, a deleted asset's tab goes, another project closes all, and
// closing the last tab is not undone by the explorer's catalogue recovery.
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "features/explorer/application/explorer_catalogue_recovery.h"
#include "features/workspace_contract/application/workspace_asset_name_lookup.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "features/workspace_contract/application/workspace_tab_sync.h"
#include "project_store/selection/selection_controller.h"
#include "shell/shell_fixture.h"
#include "workspace/tabs_description.h"

#include <QMap>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

// Lookups that finish when the test says, one per call.
struct HeldLookups {
  QList<std::pair<QString, Completer<std::optional<QString>>>> pending;

  void finish(const QString& assetId, std::optional<QString> name) {
    for (qsizetype i = 0; i < pending.size(); ++i) {
      if (pending[i].first != assetId) continue;
      pending.takeAt(i).second.complete(std::move(name));
      drainEvents();
      return;
    }
    ADD_FAILURE() << "no lookup of " << assetId.toStdString() << " is pending";
  }
};

QCoro::Task<std::optional<QString>> awaitName(Completer<std::optional<QString>> name) {
  co_return co_await name.future();
}

class TabSyncTest : public testing::ShellTest {
 protected:
  // The real lookup unless `held` is given.
  void start(HeldLookups* held = nullptr) {
    std::vector<ProviderOverride> overrides{
        projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
        projectSessionManagerProvider.overrideWithValue(manager),
        openProjectPackageFromSession(),
    };
    if (held != nullptr) {
      overrides.push_back(workspaceAssetNameLookupProvider.overrideWithValue([held](QString assetId) {
        Completer<std::optional<QString>> name;
        held->pending.push_back({assetId, name});
        return awaitName(name);
      }));
    }
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    sync = container->listen(workspaceTabSyncProvider, [](bool) {});
  }

  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    auto session = blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
    drainEvents();
    return session;
  }

  void select(const QString& id, AssetType type = AssetType::character) {
    container->notifier(selectionProvider)->select(SelectionModel{id, type, openProjectId()});
    drainEvents();
  }
  QString tabs() { return testing::describeTabs(container->read(workspaceTabsProvider)); }
  QString selected() {
    const std::optional<SelectionModel> selection = container->read(selectionProvider);
    return selection ? selection->entityId : QStringLiteral("-");
  }
  std::shared_ptr<WorkspaceTabController> controller() { return container->notifier(workspaceTabsProvider); }

  ProviderSubscription sync;
};

TEST_F(TabSyncTest, SelectingOpensTabsTitledByTypeThenByName) {
  HeldLookups lookups;
  start(&lookups);
  open(createPackage().projectId());

  select(QStringLiteral("c1"));
  EXPECT_EQ(tabs(), QStringLiteral("character:c1=Character|character:c1"));
  lookups.finish(QStringLiteral("c1"), QStringLiteral("Ayu Lestari"));
  EXPECT_EQ(tabs(), QStringLiteral("character:c1=Ayu Lestari|character:c1"));

  select(QStringLiteral("e1"), AssetType::environment);
  select(QStringLiteral("p1"), AssetType::powerSystem);
  EXPECT_EQ(tabs(), QStringLiteral("character:c1=Ayu Lestari,environment:e1=Environment,powerSystem:p1=Power System"
                                   "|powerSystem:p1"));

  // Selecting an open asset activates its tab; its title stays.
  select(QStringLiteral("c1"));
  EXPECT_EQ(container->read(workspaceTabsProvider).tabs.size(), 3u);
  EXPECT_EQ(container->read(workspaceTabsProvider).activeId, QStringLiteral("character:c1"));

  // Lookups may finish in any order; one for a closed tab changes nothing,
  // and a failing one leaves the title.
  controller()->close(QStringLiteral("environment:e1"));
  lookups.finish(QStringLiteral("e1"), QStringLiteral("Harbour"));
  lookups.pending.front().second.completeError(std::make_exception_ptr(StateError(QStringLiteral("locked"))));
  lookups.pending.removeFirst();
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("character:c1=Ayu Lestari,powerSystem:p1=Power System|character:c1"));

  lookups.finish(QStringLiteral("c1"), QStringLiteral("Ayu Lestari"));

  // Clearing the selection keeps the tabs, none active; the cleared tab's
  // name is read again, and the later lookup decides its title.
  container->notifier(selectionProvider)->clear();
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("character:c1=Ayu Lestari,powerSystem:p1=Power System|-"));
  lookups.finish(QStringLiteral("c1"), QStringLiteral("Ayu L."));
  EXPECT_EQ(tabs(), QStringLiteral("character:c1=Ayu L.,powerSystem:p1=Power System|-"));
  EXPECT_TRUE(lookups.pending.isEmpty());
}

TEST_F(TabSyncTest, TabActionsMoveTheSelection) {
  const struct {
    const char* active;
    const char* closed;
    const char* activeAfter;
    const char* selectedAfter;
  } cases[] = {
      {"b", "b", "c", "c"},  // the tab to its right
      {"c", "c", "b", "b"},  // the new last one
      {"a", "c", "a", "a"},  // an inactive tab: nothing else moves
      {"b", "zz", "b", "b"},
  };
  start();
  const QString projectId = createPackage().projectId();
  open(projectId);
  for (const auto& c : cases) {
    controller()->closeAll();
    for (const char* id : {"a", "b", "c"}) select(QString::fromUtf8(id));
    select(QString::fromUtf8(c.active));
    controller()->close(QStringLiteral("character:") + QString::fromUtf8(c.closed));
    drainEvents();
    EXPECT_EQ(container->read(workspaceTabsProvider).activeId, QStringLiteral("character:") + c.activeAfter)
        << "active " << c.active << ", closed " << c.closed;
    EXPECT_EQ(selected(), QString::fromUtf8(c.selectedAfter)) << "active " << c.active << ", closed " << c.closed;
  }

  // Activating a tab selects its asset in the open project.
  controller()->activate(QStringLiteral("character:c"));
  drainEvents();
  EXPECT_EQ(container->read(selectionProvider), (SelectionModel{QStringLiteral("c"), AssetType::character, projectId}));

  // Close others keeps the active one; closing it clears the selection.
  controller()->closeOthers(QStringLiteral("character:c"));
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("character:c=Character|character:c"));
  controller()->close(QStringLiteral("character:c"));
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("|-"));
  EXPECT_EQ(selected(), QStringLiteral("-"));
}

TEST_F(TabSyncTest, ClosingTheLastTabIsNotReopenedByCatalogueRecovery) {
  start();
  const QString projectId = createPackage().projectId();
  open(projectId);
  const auto selection = container->notifier(selectionProvider);
  const QStringList list{QStringLiteral("c1"), QStringLiteral("c2")};
  selection->selectWorkspace(list, projectId, AssetType::character);
  select(QStringLiteral("c2"));
  ASSERT_EQ(tabs(), QStringLiteral("character:c1=Character,character:c2=Character|character:c2"));

  controller()->closeOthers(QStringLiteral("character:c2"));
  controller()->close(QStringLiteral("character:c2"));
  drainEvents();
  ASSERT_EQ(selected(), QStringLiteral("-"));
  EXPECT_FALSE(recoverExplorerCatalogue(*container, AssetType::character, list));
  drainEvents();
  EXPECT_EQ(selected(), QStringLiteral("-")) << "the closed tab stays closed";
  EXPECT_EQ(tabs(), QStringLiteral("|-"));

  // Another kind of the same project recovers as before.
  selection->focusWorkspace(projectId, AssetType::environment);
  EXPECT_TRUE(recoverExplorerCatalogue(*container, AssetType::environment, {QStringLiteral("e1")}));
  drainEvents();
  EXPECT_EQ(selected(), QStringLiteral("e1"));

  // After a selection, a clear that no tab made is recovered again: the
  // remembered character comes back.
  selection->focusWorkspace(projectId, AssetType::character);
  drainEvents();
  ASSERT_EQ(selected(), QStringLiteral("-"));
  EXPECT_TRUE(recoverExplorerCatalogue(*container, AssetType::character, list));
  drainEvents();
  EXPECT_EQ(selected(), QStringLiteral("c2"));
  EXPECT_EQ(container->read(workspaceTabsProvider).activeId, QStringLiteral("character:c2"));
}

TEST_F(TabSyncTest, DeletedAssetsLoseTheirTabOnlyOnceNamed) {
  start();
  const auto session = open(createPackage().projectId());
  const QString projectId = session->manifest().projectId();
  const DateTime now = DateTime::utcFromFields(2026, 1, 2, 3, 4, 5, 0);
  session->database().insert(
      db::AssetsCompanion::insert(QStringLiteral("w1"), projectId, QStringLiteral("Cloak"), "wardrobe", now, now));

  select(QStringLiteral("w1"), AssetType::wardrobe);
  select(QStringLiteral("ghost"), AssetType::faction);
  EXPECT_EQ(tabs(), QStringLiteral("wardrobe:w1=Cloak,faction:ghost=Faction|faction:ghost"));

  // An entity without an `assets` row keeps its type label and its tab.
  container->notifier(selectionProvider)->clear();
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("wardrobe:w1=Cloak,faction:ghost=Faction|-"));

  select(QStringLiteral("w1"), AssetType::wardrobe);
  session->database().execute(QStringLiteral("DELETE FROM \"assets\" WHERE \"id\" = 'w1'"));
  container->notifier(selectionProvider)->clear();
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("faction:ghost=Faction|-"));
}

TEST_F(TabSyncTest, AnotherProjectClosesEveryTab) {
  start();
  const QString first = createPackage().projectId();
  const QString second = createPackage().projectId();
  open(first);
  select(QStringLiteral("c1"));
  select(QStringLiteral("c2"));
  ASSERT_EQ(container->read(workspaceTabsProvider).tabs.size(), 2u);

  open(second);
  EXPECT_EQ(tabs(), QStringLiteral("|-"));
  EXPECT_EQ(selected(), QStringLiteral("-"));
}

TEST_F(TabSyncTest, ASelectionMadeBeforeTheSyncStartsGetsItsTab) {
  std::vector<ProviderOverride> overrides{
      projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
      projectSessionManagerProvider.overrideWithValue(manager),
  };
  container = std::make_unique<ProviderContainer>(std::move(overrides));
  container->notifier(selectionProvider)->select(SelectionModel{QStringLiteral("s1"), AssetType::story, std::nullopt});
  sync = container->listen(workspaceTabSyncProvider, [](bool) {});
  EXPECT_EQ(tabs(), QStringLiteral("|-")) << "handled on a later turn";
  drainEvents();
  EXPECT_EQ(tabs(), QStringLiteral("story:s1=Story|story:s1"));
}

}  // namespace
}  // namespace zelk
