// The character group's narrative filter: the group applying, resetting and
// (without narrative data) ignoring it while the count stays that of all
// characters.
#include "features/narrative/application/explorer_narrative_filter.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace zelk {
namespace {

using testing::drainEvents;

class ExplorerCharacterFilterTest : public testing::ExplorerTest {
 protected:
  // Texts of the row widgets under the character group. Visibility is not checked, so a character
  // filtered out must have no row there at all, not just a hidden one.
  QStringList shownCharacters() {
    QStringList shown;
    for (auto* row : find(QStringLiteral("explorer-group-character-rows"))->findChildren<ExplorerRow*>()) {
      shown << row->text();
    }
    return shown;
  }

  // Goes through the real dialog: a role name is picked and applied, an empty role presses reset
  // instead. A failed assertion in here leaves this helper but not the calling test.
  void filterBy(const QString& role) {
    find<QToolButton>(QStringLiteral("explorer-character-filter"))->click();
    drainEvents();
    QDialog* form = dialog(QStringLiteral("narrative-filter-dialog"));
    ASSERT_NE(form, nullptr);
    if (role.isEmpty()) {
      form->findChild<QPushButton*>(QStringLiteral("narrative-filter-reset"))->click();
    } else {
      auto* box = form->findChild<QComboBox*>(QStringLiteral("narrative-filter-role"));
      box->setCurrentIndex(box->findText(role));
      form->findChild<QPushButton*>(QStringLiteral("narrative-filter-apply"))->click();
    }
    drainEvents();
  }
};

TEST_F(ExplorerCharacterFilterTest, FiltersByRoleAndResets) {
  const ProjectPackage package = createPackage();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Ayu"));
  addCharacter(package, QStringLiteral("c2"), QStringLiteral("Bima"));
  addCharacter(package, QStringLiteral("c3"), QStringLiteral("Citra"));
  // Bima holds two roles in one comma-separated text, and the one asked for below comes second, so
  // the filter has to look at each role and not at the text as a whole.
  write(package, QStringLiteral("INSERT INTO character_narrative_assignments (project_id, novel_workspace_id, "
                                "character_id, roles, importance, pov) VALUES ('%1', 'n1', 'c2', "
                                "'antagonist, protagonist', 'major', NULL);")
                     .arg(package.projectId()));
  // The rows above went straight into the file, so the project is opened afterwards by a fresh
  // session.
  restart();
  open(package.projectId());
  showExplorer();
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-character-filter")) != nullptr; }));
  EXPECT_FALSE(find(QStringLiteral("explorer-character-filter"))->property("filtering").toBool());

  filterBy(QStringLiteral("Protagonist"));
  EXPECT_EQ(shownCharacters(), QStringList{QStringLiteral("Bima")});
  // Three characters exist and one is shown; the count keeps to the three.
  EXPECT_EQ(find<QLabel>(QStringLiteral("explorer-group-character-count"))->text(), QStringLiteral("3"));
  EXPECT_TRUE(find(QStringLiteral("explorer-character-filter"))->property("filtering").toBool());

  filterBy(QString());
  EXPECT_EQ(shownCharacters(), (QStringList{QStringLiteral("Ayu"), QStringLiteral("Bima"), QStringLiteral("Citra")}));
}

// The co_return is never reached, but it makes this function a coroutine. The error therefore
// travels in the returned task, as from a failed load, and is not thrown at the caller.
QCoro::Task<std::vector<NarrativeAssignment>> brokenAssignments(Ref) {
  throw StateError(QStringLiteral("Unknown narrative role"));
  co_return std::vector<NarrativeAssignment>{};
}

TEST_F(ExplorerCharacterFilterTest, WithoutNarrativeDataTheFilterShowsEveryoneAndWarns) {
  const ProjectPackage package = createPackage();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Ayu"));
  addCharacter(package, QStringLiteral("c2"), QStringLiteral("Bima"));
  // Replaces just the assignments; the characters themselves still come from the package.
  restart({explorerNarrativeAssignmentsProvider.overrideWith(brokenAssignments)});
  open(package.projectId());
  showExplorer();
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-narrative-warning")) != nullptr; }));
  EXPECT_EQ(find<QLabel>(QStringLiteral("explorer-narrative-warning-text"))->text(),
            QStringLiteral("Narrative data unavailable: Unknown narrative role"));
  filterBy(QStringLiteral("Protagonist"));
  EXPECT_EQ(shownCharacters(), (QStringList{QStringLiteral("Ayu"), QStringLiteral("Bima")}));
  // The filter stays marked as on although it hides nobody, so the role is kept while the data is
  // unavailable.
  EXPECT_TRUE(find(QStringLiteral("explorer-character-filter"))->property("filtering").toBool());
}

}  // namespace
}  // namespace zelk
