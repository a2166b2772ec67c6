// A user's way to the cast of a role: narrative assignments saved in a
// project, one of them stored with a role token the app does not know; in
// the desktop shell "Filter Characters" by a role shows exactly the
// characters holding it, and the unknown token is reported once.
#include "database/project/project_database.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "workspace/explorer_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

namespace zelk {
namespace {

using testing::drainEvents;

// Seeds a project with four characters and their narrative roles, then filters the explorer by
// role through the same button and dialog a user would click. One helper applies the filter,
// another reads back the captions of the character rows, and a Qt message handler gathers the
// narrative category's log lines in a static list. Seeding comes before the restart so that the
// explorer reads finished data, and the handler is installed before the project opens so that no
// line from that reading is missed.
class ExplorerNarrativeJourneyTest : public testing::ExplorerTest {
 protected:
  // Qt takes a plain function pointer here, so this is a static member and its result has to go
  // into static storage. Messages of other categories are dropped while it is installed.
  static void handleNarrativeLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String(narrativeAssignmentsLog().categoryName())) {
      s_narrativeLines << message;
    }
  }
  // Outlives a single test, so a test has to clear it before collecting.
  static inline QStringList s_narrativeLines;

  QStringList charactersShown() {
    QStringList shown;
    for (auto* row : find(QStringLiteral("explorer-group-character-rows"))->findChildren<ExplorerRow*>()) {
      shown << row->text();
    }
    return shown;
  }

  void filterCharactersBy(const QString& role) {
    find<QToolButton>(QStringLiteral("explorer-character-filter"))->click();
    drainEvents();
    QDialog* form = dialog(QStringLiteral("narrative-filter-dialog"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Filter Characters"));
    auto* box = form->findChild<QComboBox*>(QStringLiteral("narrative-filter-role"));
    // The role is the label shown in the box, "Antagonist", not the stored token "antagonist". An
    // unknown label gives index -1, which leaves the box without a choice.
    box->setCurrentIndex(box->findText(role));
    form->findChild<QPushButton*>(QStringLiteral("narrative-filter-apply"))->click();
    drainEvents();
  }
};

TEST_F(ExplorerNarrativeJourneyTest, FilteringByARoleShowsItsHoldersAndReportsAnUnknownTokenOnce) {
  const ProjectPackage package = createPackage();
  addCharacter(package, QStringLiteral("c1"), QStringLiteral("Ayu"));
  addCharacter(package, QStringLiteral("c2"), QStringLiteral("Bima"));
  addCharacter(package, QStringLiteral("c3"), QStringLiteral("Citra"));
  addCharacter(package, QStringLiteral("c4"), QStringLiteral("Dewi"));
  {
    ProjectDatabase database(package.databaseFile());
    NarrativeAssignmentRepository repository(database, package.projectId());
    repository.saveAssignment({QStringLiteral("n1"), QStringLiteral("c1"), {NarrativeRole::protagonist}});
    repository.saveAssignment({QStringLiteral("n1"), QStringLiteral("c2"), {NarrativeRole::antagonist},
                               NarrativeImportance::major});
    repository.saveAssignment({QStringLiteral("n2"), QStringLiteral("c4"), {NarrativeRole::background}});
    // Closed before the raw insert below and before the explorer opens the same file.
    database.close();
  }
  // Written by a newer version of the app, with a role this one lacks.
  write(package, QStringLiteral("INSERT INTO character_narrative_assignments (project_id, novel_workspace_id, "
                                "character_id, roles) VALUES ('%1', 'n2', 'c3', 'mentor,antagonist');")
                     .arg(package.projectId()));

  const QtMessageHandler previous = qInstallMessageHandler(&handleNarrativeLog);
  s_narrativeLines.clear();
  restart();
  open(package.projectId());
  showDesktop();
  ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("explorer-character-filter")) != nullptr; }));

  filterCharactersBy(QStringLiteral("Antagonist"));
  // Citra is stored as "mentor,antagonist": the unknown token is skipped and the known one still
  // counts. Bima's role comes from novel n1 and Citra's from n2, so the filter reaches across
  // novels.
  EXPECT_EQ(charactersShown(), (QStringList{QStringLiteral("Bima"), QStringLiteral("Citra")}));
  filterCharactersBy(QStringLiteral("Protagonist"));
  EXPECT_EQ(charactersShown(), QStringList{QStringLiteral("Ayu")});
  qInstallMessageHandler(previous);

  // Comparing the whole list also fails on a repeated line, although the filter was applied twice.
  EXPECT_EQ(s_narrativeLines, QStringList{QStringLiteral("NarrativeAssignmentRepository: skipping unknown role "
                                                         "token \"mentor\" in assignment (novel=n2, character=c3)")});
}

}  // namespace
}  // namespace zelk
