// A user's way through the desktop workspace: open a project, create an
// armor asset from the explorer, find it selected in the explorer and in
// its tab; then restart the app over the same folders and come back to the
// same armor.
#include "features/workspace_contract/application/explorer_list_providers.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;

class ExplorerJourneyTest : public testing::ExplorerTest {};

TEST_F(ExplorerJourneyTest, CreatedArmorIsSelectedShownAndRememberedAcrossARestart) {
  const ProjectPackage package = createPackage();
  const QString projectId = package.projectId();
  addAsset(package, QStringLiteral("a0"), QStringLiteral("armor"), QStringLiteral("aegis"));
  restart();
  open(projectId);
  showDesktop();

  find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
  drainEvents();
  QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
  ASSERT_NE(form, nullptr);
  auto* type = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
  type->setCurrentIndex(type->findText(QStringLiteral("Armor")));
  form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Kulit Naga"));
  form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
  drainEvents();

  const QString id =
      testing::sqliteShell(package.databaseFile(), QStringLiteral("SELECT id FROM assets WHERE name = 'Kulit Naga';"))
          .trimmed();
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(selected(), id + QStringLiteral(":armor"));
  // Listed after "aegis", ignoring case, and marked.
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }));
  auto* rows = find(QStringLiteral("explorer-group-armor-rows"));
  ASSERT_NE(rows, nullptr);
  QStringList order;
  for (auto* row : rows->findChildren<ExplorerRow*>()) order << row->text();
  EXPECT_EQ(order, (QStringList{QStringLiteral("aegis"), QStringLiteral("Kulit Naga")}));
  EXPECT_TRUE(find<ExplorerRow>(QStringLiteral("explorer-row-") + id)->rowStyle().selected);
  // Its tab is open, active and named after it.
  ASSERT_TRUE(testing::waitUntil([&] {
    const WorkspaceTabsState tabs = container->read(workspaceTabsProvider);
    return tabs.activeId == QStringLiteral("armor:") + id && !tabs.tabs.empty() &&
           tabs.tabs.back().title == QStringLiteral("Kulit Naga");
  }));
  EXPECT_NE(find(QStringLiteral("workspace-tab-armor:") + id), nullptr);

  // Restart: a new session and container over the same package. The
  // remembered armor comes back from the package's selection memory when
  // the armor workspace is entered again.
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  restart();
  open(projectId);
  showDesktop();
  const auto selection = container->notifier(selectionProvider);
  ASSERT_TRUE(testing::waitUntil([&] { return selection->remembersWorkspace(projectId, AssetType::armor); }));
  QStringList armor;
  for (const ExplorerEntry& entry :
       blockingWait(container->future(supportingAssetExplorerProvider({projectId, AssetType::armor})))) {
    armor << entry.id;
  }
  ASSERT_EQ(armor.size(), 2);
  selection->selectWorkspace(armor, projectId, AssetType::armor);
  drainEvents();
  EXPECT_EQ(selected(), id + QStringLiteral(":armor"));
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }));
  EXPECT_TRUE(find<ExplorerRow>(QStringLiteral("explorer-row-") + id)->rowStyle().selected);
  EXPECT_NE(find(QStringLiteral("workspace-tab-armor:") + id), nullptr);
}

}  // namespace
}  // namespace zelk
