// The explorer over a project with one of everything, a character selected,
// and its module and create dialogs.
#include "features/explorer/application/focus_explorer_asset.h"
#include "features/explorer/presentation/create_explorer_asset.h"
#include "features/explorer/presentation/sidebar_modules_dialog.h"
#include "project_store/selection/selection_controller.h"
#include "shell/shell_tour_fixture.h"
#include "support/sqlite_shell.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace zelk::testing {
namespace {

// Supplies the explorer scenes of the tour: a shell over a filled project, the same shell filtered
// by role, and two dialogs on their own. The fixture writes the sample project as plain SQL before
// a shell opens it and returns the project's id. Scenes over a shell carry a function that is
// asked whether the picture is ready; it also performs the next step and answers false until the
// result can be seen. Each of these two scenes gets its own project, so a selection or filter in
// one does not show in the other.
struct ExplorerTour : ShellTour {
  // A project holding an asset of every kind the explorer lists; its id.
  QString sampleProject() {
    const ProjectPackage package = createPackage();
    const QString id = package.projectId();
    // Statements are gathered in order and run in one go at the end.
    QStringList sql;
    const char* const assets[][3] = {
        {"tour-s1", "Lintang Senja", "story"},      {"tour-c1", "Ilse Varn", "character"},
        {"tour-c2", "Wren of the Salt Roads", "character"}, {"tour-c3", "Arlo Penn", "character"},
        {"tour-k1", "Moss Hound", "creature"},      {"tour-k2", "Tamsin", "creature"},
        {"tour-e1", "Harbour of Arrow Reeds", "environment"}, {"tour-e2", "Saltglass Dunes", "environment"},
        {"tour-w1", "Storm Cloak", "wardrobe"},     {"tour-a1", "Drake Scale Mail", "armor"},
        {"tour-x1", "Tide Compass", "accessory"},   {"tour-v1", "Reedblade", "weapon"},
        {"tour-p1", "Sealed Letter", "prop"}};
    // These rows come first because the characters below are copied from them. Armor and accessory
    // get no further row; the other kinds also get one in their own table.
    for (const auto& [asset, name, type] : assets) {
      // The four values are filled in by a single arg call, so a "%" sequence inside a name would
      // not be replaced in turn.
      sql << QStringLiteral("INSERT INTO assets (id, project_id, name, type, created_at, updated_at) "
                            "VALUES ('%1', '%2', '%3', '%4', 0, 0);")
                 .arg(QLatin1String(asset), id, QLatin1String(name), QLatin1String(type));
    }
    sql << QStringLiteral("INSERT INTO stories (asset_id, project_id, title, genre) VALUES ('tour-s1', '%1', "
                          "'Lintang Senja', 'Epic Fantasy');").arg(id);
    for (const char* character : {"tour-c1", "tour-c2", "tour-c3"}) {
      // Takes the name from the asset row, so the two cannot differ. Without that row the
      // statement would insert nothing.
      sql << QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) SELECT id, project_id, name "
                            "FROM assets WHERE id = '%1';").arg(QLatin1String(character));
    }
    // Their parts in the story, and the story's links to two of them.
    sql << QStringLiteral("INSERT INTO character_narrative_assignments (project_id, novel_workspace_id, "
                          "character_id, roles, importance, pov) VALUES ('%1', 'tour-s1', 'tour-c1', 'protagonist', "
                          "'major', 'yes'), ('%1', 'tour-s1', 'tour-c2', 'antagonist', 'major', 'no'), "
                          "('%1', 'tour-s1', 'tour-c3', 'supporting,antagonist', 'minor', NULL);").arg(id);
    sql << QStringLiteral("INSERT INTO novel_character_links (link_id, project_id, novel_workspace_id, "
                          "character_workspace_id, character_id, link_mode, role, visibility, created_at, "
                          "updated_at) VALUES ('tour-l1', '%1', 'tour-s1', 'tour-c1', 'tour-c1', 'reference', "
                          "'Character', 'visible', 0, 0), ('tour-l2', '%1', 'tour-s1', 'tour-c2', 'tour-c2', "
                          "'reference', 'Character', 'visible', 1, 1);").arg(id);
    sql << QStringLiteral("INSERT INTO creatures (asset_id, project_id, name, category) VALUES ('tour-k1', '%1', "
                          "'Moss Hound', 'animal'), ('tour-k2', '%1', 'Tamsin', 'companion');").arg(id);
    sql << QStringLiteral("INSERT INTO environments (asset_id, project_id, name) VALUES ('tour-e1', '%1', "
                          "'Harbour of Arrow Reeds'), ('tour-e2', '%1', 'Saltglass Dunes');").arg(id);
    sql << QStringLiteral("INSERT INTO wardrobes (asset_id, project_id, name) VALUES ('tour-w1', '%1', "
                          "'Storm Cloak');").arg(id);
    sql << QStringLiteral("INSERT INTO weapons (asset_id, project_id, name) VALUES ('tour-v1', '%1', "
                          "'Reedblade');").arg(id);
    sql << QStringLiteral("INSERT INTO props (asset_id, project_id, name, category) VALUES ('tour-p1', '%1', "
                          "'Sealed Letter', 'other');").arg(id);
    sqliteShell(package.databaseFile(), sql.join(QLatin1Char('\n')));
    return id;
  }
};

// The sample projects are created while this list is being built, before any scene is shown.
std::vector<TourScene> explorerScenes(ExplorerTour& tour) {
  return {
      {"explorer-sample-project", tour.shellFor(tour.sampleProject()),
       [&tour](QWidget* root) {
         // Until the row exists the project has not been listed, and there is nothing to select
         // yet.
         if (root->findChild<QWidget*>(QStringLiteral("explorer-row-tour-c2")) == nullptr) return false;
         // The first call with the row present makes the selection and answers false, so that a
         // later call finds the shell with the selection in place. The check also keeps the step
         // from being repeated.
         if (!tour.container->read(selectionProvider)) {
           tour.container->notifier(selectionProvider)
               ->select(SelectionModel{QStringLiteral("tour-c2"), AssetType::character, *tour.openProjectId()});
           focusExplorerAsset(*tour.container, AssetType::character);
           return false;
         }
         return true;
       }},
      // The character group filtered to the story's antagonists.
      {"explorer-characters-filtered-by-role", tour.shellFor(tour.sampleProject()),
       [](QWidget* root) {
         auto* filter = root->findChild<QToolButton*>(QStringLiteral("explorer-character-filter"));
         if (filter == nullptr) return false;
         // The button carries "filtering" once a role is applied, so the dialog is opened just
         // while no filter is active.
         if (!filter->property("filtering").toBool()) {
           filter->click();
           // Gives the dialog the chance to appear before it is looked for.
           QCoreApplication::processEvents();
           // The dialog is a window of its own, so the search covers the application's top-level
           // windows and not the shell's root. Hidden ones are passed over, as a closed dialog may
           // still exist.
           for (QWidget* top : QApplication::topLevelWidgets()) {
             if (top->objectName() != QStringLiteral("narrative-filter-dialog") || !top->isVisible()) continue;
             auto* role = top->findChild<QComboBox*>(QStringLiteral("narrative-filter-role"));
             role->setCurrentIndex(role->findText(QStringLiteral("Antagonist")));
             top->findChild<QPushButton*>(QStringLiteral("narrative-filter-apply"))->click();
           }
           return false;
         }
         // tour-c1 is a protagonist and must be gone; tour-c3 holds "supporting,antagonist" and
         // must stay. Asking for both matters, since a list that is still empty would also lack
         // tour-c1.
         return root->findChild<QWidget*>(QStringLiteral("explorer-row-tour-c1")) == nullptr &&
                root->findChild<QWidget*>(QStringLiteral("explorer-row-tour-c3")) != nullptr;
       }},
      {"explorer-sidebar-modules-dialog",
       [] {
         ProjectSidebarModulePreferences current;
         // Differs from the default preferences, which hide weapons, so the dialog shows a changed
         // choice.
         current.weapons = true;
         return dialogInFrame(new SidebarModulesDialog(current, nullptr));
       }},
      {"explorer-create-asset-dialog",
       [] {
         auto* dialog = new CreateExplorerAssetDialog(std::nullopt, nullptr);
         auto* type = dialog->findChild<QComboBox*>(QStringLiteral("create-asset-type"));
         // Chosen by its visible label, so this text has to match the dialog's entry exactly;
         // otherwise the index is -1 and no type is chosen.
         type->setCurrentIndex(type->findText(QStringLiteral("Creature / Companion")));
         dialog->findChild<QLineEdit*>(QStringLiteral("create-asset-name"))->setText(QStringLiteral("Naga Api"));
         return dialogInFrame(dialog);
       }},
  };
}

// Passes explorerScenes as a function, so no project is made until it is called with a tour.
const TourScenes<ExplorerTour> kExplorer("explorer", explorerScenes);

}  // namespace
}  // namespace zelk::testing
