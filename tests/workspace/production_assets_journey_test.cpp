// Creating each production kind from the explorer of the desktop shell at
// "/studio/<id>": the asset is listed, selected, and has its folder tree
// inside the package.
#include "core/platform/file_system.h"
#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zelk {
namespace {

using testing::drainEvents;

// Adds nothing to the explorer fixture; the name only groups the test. The test goes through the
// create dialog for each kind and then checks the database, the explorer row, the selection and
// the folders on disk.
class ProductionAssetsJourneyTest : public testing::ExplorerTest {};

TEST_F(ProductionAssetsJourneyTest, EachKindIsCreatedListedSelectedAndGetsItsFolders) {
  const ProjectPackage package = createPackage();
  ProjectSidebarModulePreferences everything;
  everything.weapons = everything.storyItems = true;
  // Weapons and story items are switched on in the package's preferences file before the restart
  // and the open, so the explorer finds them when it loads the project.
  fs::writeFileSynced(ProjectSidebarModulePreferencesService::fileOf(package), everything.toFileText());
  restart();
  open(package.projectId());
  router->go(QStringLiteral("/studio/") + package.projectId());
  showDesktop();

  // The label is the text in the type list, while type is the value stored in assets, so \"Item /
  // Prop\" is stored as prop. The probe is one nested folder standing for the whole tree: a weapon
  // must have assets/weapons/<id>/references/orthographic.
  const struct {
    const char* label;
    const char* role;
    const char* type;
    const char* folder;
    const char* probe;
  } kinds[] = {{"Weapon", nullptr, "weapon", "weapons", "references/orthographic"},
               {"Wardrobe", nullptr, "wardrobe", "wardrobe", "materials"},
               {"Environment", nullptr, "environment", "environments", "references/weather"},
               {"Creature / Companion", "companion", "creature", "creatures", "references/modes"},
               {"Item / Prop", nullptr, "prop", "props", "references/states"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.type);
    find<QToolButton>(QStringLiteral("explorer-create-asset"))->click();
    drainEvents();
    QDialog* form = dialog(QStringLiteral("create-asset-dialog"));
    ASSERT_NE(form, nullptr);
    auto* type = form->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
    // findText gives -1 for a label that the list lacks, which would leave the combo box without a
    // choice.
    type->setCurrentIndex(type->findText(QLatin1String(kind.label)));
    // Only the creature row sets a role, and it is picked by the item's data, not by its visible
    // text.
    if (kind.role != nullptr) {
      auto* role = form->findChild<QComboBox*>(QStringLiteral("create-asset-creature-role"));
      ASSERT_NE(role, nullptr);
      role->setCurrentIndex(role->findData(QLatin1String(kind.role)));
    }
    // Every kind gets the same name, so the checks below tell the assets apart by type and id.
    form->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Bayu"));
    form->findChild<QPushButton*>(QStringLiteral("create-asset-create"))->click();
    drainEvents();

    // Each type is created once, so the query gives a single id. No row or two rows would fail the
    // length check that follows.
    const QString id = testing::sqliteShell(package.databaseFile(),
                                            QStringLiteral("SELECT id FROM assets WHERE type = '%1';")
                                                .arg(QLatin1String(kind.type)))
                           .trimmed();
    ASSERT_EQ(id.size(), 36);
    ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-row-") + id) != nullptr; }));
    EXPECT_TRUE(find<ExplorerRow>(QStringLiteral("explorer-row-") + id)->rowStyle().selected);
    EXPECT_EQ(selected(), id + QLatin1Char(':') + QLatin1String(kind.type));
    EXPECT_TRUE(QDir(package.assetsDirectory() + QLatin1Char('/') + QLatin1String(kind.folder) + QLatin1Char('/') +
                     id + QLatin1Char('/') + QLatin1String(kind.probe))
                    .exists());
  }
  // The three statements print one line each: the creature's category comes from the companion
  // role chosen in the form, and the environment and the weapon each brought one related row with
  // them.
  EXPECT_EQ(testing::sqliteShell(package.databaseFile(),
                                 QStringLiteral("SELECT category FROM creatures; SELECT COUNT(*) FROM "
                                                "environment_weather_profiles; SELECT COUNT(*) FROM weapon_variants;"))
                .trimmed(),
            QStringLiteral("companion\n1\n1"));
}

}  // namespace
}  // namespace zelk
