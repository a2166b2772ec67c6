// The project overview and the empty states the centre pane shows with
// nothing selected: which form shows, the create-novel flow with its
// notices, and the create-first and creature states with their actions.
#include "centre_fixture.h"
#include "database/project/project_database.h"
#include "features/workspace/application/workspace_centre_providers.h"
#include "features/workspace/presentation/create_novel_dialog.h"
#include "features/workspace/presentation/project_overview.h"
#include "features/workspace_contract/application/layout_controller.h"
#include "support/fold_write_hold.h"
#include "support/sqlite_shell.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::waitUntil;

// Stands in for the create action. The title is taken by value so that it lives in the coroutine's
// frame, while both pointers must outlive the task. The flag is read on each call, so a test can
// switch to failure between two creations, and the title is recorded before the throw, so a failed
// call leaves its title too.
QCoro::Task<void> recordTitle(QStringList* titles, const bool* fail, QString title) {
  *titles << title;
  if (*fail) throw StateError(QStringLiteral("disk full"));
  co_return;
}

class OverviewTest : public testing::CentreTest {
 protected:
  // A closed dialog can remain a child of the window until it is deleted, so only a visible one
  // counts. Null means that none is open.
  CreateNovelDialog* dialog() {
    for (auto* shown : window.window.findChildren<CreateNovelDialog*>()) {
      if (shown->isVisible()) return shown;
    }
    return nullptr;
  }
  // Opens the dialog, types the title and presses Create.
  void createNovel(const QString& title) {
    // An overview with its create action must already be on screen. The drain at the end runs the
    // events that are ready but does not wait for a creation that is suspended, which the held
    // fold write test relies on.
    shown<QAbstractButton>(QStringLiteral("project-overview-create-novel"))->click();
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    dialog()->field()->setText(title);
    dialog()->findChild<QPushButton*>(QStringLiteral("create-novel-create"))->click();
    drainEvents();
  }
  // Reads the database file through sqliteShell and not through the session, so a test sees what
  // has really been written. Trimming drops the line end, which allows direct comparison.
  QString query(const QString& sql) { return testing::sqliteShell(session->package().databaseFile(), sql).trimmed(); }
};

TEST_F(OverviewTest, FullOverviewOnlyWithAProjectACreateActionAndNoPlanningSection) {
  // The lambda is a coroutine without captures, so its task cannot be left pointing at a lambda
  // object that is gone.
  const auto create = [](QString) -> QCoro::Task<void> { co_return; };
  const auto search = [](QWidget*) {};
  const struct {
    const char* name;
    std::optional<QString> section;
    bool projectOpen;
    bool withActions;
    // The poster needs an open project, actions and a section other than Planning or Outline. The
    // \"no project\" row has actions and Manuscript but still gets no poster, and Planning and
    // Outline show the structure instead.
    bool poster, structure, title;
  } table[] = {
      {"manuscript", QStringLiteral("Manuscript"), true, true, true, false, false},
      {"planning", QStringLiteral("Planning"), true, true, false, true, true},
      {"outline", QStringLiteral("Outline"), true, true, false, true, true},
      {"export", QStringLiteral("Export"), true, true, true, false, false},
      {"no project", QStringLiteral("Manuscript"), false, true, false, false, true},
      {"selected scene", std::nullopt, false, false, false, false, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    ProjectOverview::Actions actions;
    // With the default Actions both callbacks are empty, and then neither button is expected.
    if (row.withActions) actions = {create, search};
    auto* overview = window.show(new ProjectOverview(*container, row.section, row.projectOpen, actions));
    EXPECT_EQ(overview->showsPoster(), row.poster);
    EXPECT_EQ(text("project-overview-hint"), QStringLiteral("Select an asset from Explorer to open its workspace."));
    EXPECT_EQ(shown(QStringLiteral("project-overview-structure")) != nullptr, row.structure);
    // The column says whether the title reads exactly \"Novel Workspace\"; false covers a hidden
    // title as well as another text.
    EXPECT_EQ(text("project-overview-title") == QStringLiteral("Novel Workspace"), row.title);
    EXPECT_EQ(shown(QStringLiteral("project-overview-create-novel")) != nullptr, row.withActions);
    EXPECT_EQ(shown(QStringLiteral("project-overview-search")) != nullptr, row.withActions);
    // The lookups go by object name, so this row's overview must be gone before the next one is
    // shown.
    delete overview;
  }
}

TEST_F(OverviewTest, CreateNovelTakesATrimmedTitleAndReportsTheOutcome) {
  QStringList titles;
  bool fail = false;
  ProjectOverview::Actions actions;
  // This lambda only forwards to recordTitle, so the running task depends on the two locals and
  // not on the lambda's captures.
  actions.createNovel = [&](QString title) { return recordTitle(&titles, &fail, std::move(title)); };
  window.show(new ProjectOverview(*container, QStringLiteral("Manuscript"), true, actions));

  shown<QAbstractButton>(QStringLiteral("project-overview-create-novel"))->click();
  ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
  EXPECT_EQ(dialog()->focusWidget(), dialog()->field()) << "the title field takes the focus";
  // Three spaces trim to nothing, so Create must neither close the dialog nor call the action.
  dialog()->field()->setText(QStringLiteral("   "));
  dialog()->findChild<QPushButton*>(QStringLiteral("create-novel-create"))->click();
  drainEvents();
  ASSERT_NE(dialog(), nullptr) << "a blank title keeps the dialog open";
  dialog()->findChild<QPushButton*>(QStringLiteral("create-novel-cancel"))->click();
  drainEvents();
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(titles.isEmpty());
  // Neither the refused blank title nor the cancel raises a notice.
  EXPECT_EQ(window.notice(), QString());

  createNovel(QStringLiteral("  Kabut di Lembah \t"));
  // Only the outer blanks go: the two leading spaces and the trailing space and tab are cut, while
  // the spaces between the words stay.
  EXPECT_EQ(titles, QStringList({"Kabut di Lembah"}));
  EXPECT_EQ(window.notice(), QStringLiteral("Novel created."));

  // The action already handed to the overview sees this change through its pointer, so no new
  // overview is needed.
  fail = true;
  createNovel(QStringLiteral("Second"));
  EXPECT_EQ(window.notice(), QStringLiteral("Novel gagal dibuat. Coba lagi."));
}

TEST_F(OverviewTest, CreatingANovelWritesItsFirstChapterAndSceneAndSelectsIt) {
  openProject();
  showPanel();
  createNovel(QStringLiteral(" Lanterns Under Ice "));
  EXPECT_EQ(window.notice(), QStringLiteral("Novel created."));
  const std::optional<SelectionModel> selection = container->read(selectionProvider);
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->type, AssetType::story);
  // The selection carries the project's id as its workspace key and the story's id as its entity,
  // and the queries below use that entity id.
  EXPECT_EQ(selection->workspaceKey, projectId);
  const QString story = selection->entityId;
  // There is no WHERE clause, so a second asset would add a line and break the comparison.
  EXPECT_EQ(query("SELECT name || '|' || type || '|' || project_id FROM assets;"),
            QStringLiteral("Lanterns Under Ice|story|") + projectId);
  EXPECT_EQ(query("SELECT title FROM stories WHERE asset_id = '" + story + "';"), QStringLiteral("Lanterns Under Ice"));
  // The join returns a row only if the scene belongs to the chapter and both belong to this story,
  // so one line proves the links as well as the titles and numbers.
  EXPECT_EQ(query("SELECT c.title || '|' || c.chapter_number || '|' || s.title || '|' || s.scene_number "
                  "FROM story_chapters c JOIN story_scenes s ON s.chapter_id = c.id WHERE c.story_id = '" +
                  story + "' AND s.story_id = '" + story + "';"),
            QStringLiteral("Chapter 1|1|Scene 1|1"));
  // The entries are sorted by name, so the expected list has to stay in alphabetical order.
  EXPECT_EQ(QDir(session->package().root() + QStringLiteral("/assets/stories/") + story)
                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"attachments", "exports", "references", "scene_art", "storyboards"}));
  EXPECT_TRUE(container->read(layoutProvider).leftCollapsed) << "the explorer makes room for the novel";
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built.back().screen, QStringLiteral("StoryWorkspaceScreen"));
  EXPECT_EQ(built.back().assetId, story);
}

// Created while the fold's write that begins the log's next round holds the
// owner's gate: the novel waits as a coroutine does, the window goes on, and
// the novel is written and selected once that write has ended.
TEST_F(OverviewTest, ANovelCreatedBesideAHeldFoldWriteWaitsWithoutHoldingTheWindow) {
  openProject();
  showPanel();
  // The hold starts after the project is open and the panel is shown, so only the creation of the
  // novel meets it.
  testing::FoldWriteHold hold(session->database());
  createNovel(QStringLiteral("Kabut"));
  // createNovel() has returned and the write is still held, so the click did not block the thread
  // until the hold ended.
  EXPECT_TRUE(hold.holding()) << "the novel held the window's thread until the fold's write ended";
  EXPECT_EQ(query("SELECT count(*) FROM stories;"), QStringLiteral("0"));
  hold.release();
  // The creation resumes through the event loop after the release, so its notice has to be waited
  // for.
  ASSERT_TRUE(waitUntil([&] { return window.notice() == QStringLiteral("Novel created."); }));
  EXPECT_EQ(query("SELECT title FROM stories;"), QStringLiteral("Kabut"));
  const std::optional<SelectionModel> selection = container->read(selectionProvider);
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->type, AssetType::story);
}

TEST_F(OverviewTest, AFailedNovelLeavesNoRowsAndNoSelection) {
  openProject();
  showPanel();
  // The last of the four writes fails: the first three must not stay.
  session->database().execute(QStringLiteral("DROP TABLE \"story_scenes\""));
  createNovel(QStringLiteral("Torn"));
  EXPECT_EQ(window.notice(), QStringLiteral("Novel gagal dibuat. Coba lagi."));
  EXPECT_FALSE(container->read(selectionProvider).has_value());
  // The three counts are joined as text, so \"000\" means that assets, stories and chapters are
  // all empty; one leftover asset would give \"100\".
  EXPECT_EQ(query("SELECT COUNT(*) FROM assets;") + query("SELECT COUNT(*) FROM stories;") +
                query("SELECT COUNT(*) FROM story_chapters;"),
            QStringLiteral("000"));
  // The list is empty both when the folder has no entries and when it does not exist, so either
  // outcome passes.
  EXPECT_EQ(QDir(session->package().root() + QStringLiteral("/assets/stories")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{});
  EXPECT_FALSE(container->read(layoutProvider).leftCollapsed);
}

TEST_F(OverviewTest, CreateFirstStatesStartTheCreationOfTheirType) {
  openProject();
  showPanel();
  const struct {
    AssetType type;
    const char* title;
    const char* hint;
    const char* button;
  } table[] = {
      {AssetType::character, "Character Workspace", "Pilih karakter dari Explorer atau buat karakter pertama.",
       "Buat Karakter"},
      {AssetType::environment, "Worldbuilding Workspace", "Pilih lokasi dari Explorer atau buat lokasi pertama.",
       "Buat Lokasi"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.title);
    focus(row.type);
    EXPECT_EQ(text("create-first-title"), QString::fromUtf8(row.title));
    EXPECT_EQ(text("create-first-hint"), QString::fromUtf8(row.hint));
    auto* button = shown<QAbstractButton>(QStringLiteral("create-first-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8(row.button));
    // Requests from the previous row are dropped, so the comparison below sees only what this
    // click asked for.
    createRequests.clear();
    button->click();
    EXPECT_EQ(createRequests, std::vector<AssetType>{row.type});
  }
}

TEST_F(OverviewTest, CreatureStateFollowsTheCreatureListAndRetriesAfterAFailure) {
  openProject();
  showPanel();
  const QString hint = QStringLiteral(
      "Belum ada creature di proyek ini. Buat creature pertama dari Explorer atau tombol di bawah.");
  const auto createButton = [&] { return shown<QAbstractButton>(QStringLiteral("creature-empty-create")); };

  // The list cannot be read: the failure with its retry, no create button.
  const QString schema = query("SELECT sql FROM sqlite_master WHERE name = 'creatures';");
  session->database().execute(QStringLiteral("DROP TABLE \"creatures\""));
  focus(AssetType::creature);
  // text() gives \"<hidden>\" for a label that is not showing, so any other value means that the
  // failure has appeared.
  ASSERT_TRUE(waitUntil([&] { return text("creature-empty-failure") != QLatin1String("<hidden>"); }));
  EXPECT_EQ(text("creature-empty-title"), QStringLiteral("Creature Workspace"));
  EXPECT_EQ(text("creature-empty-failure"), QStringLiteral("Katalog creature gagal dimuat."));
  EXPECT_EQ(createButton(), nullptr);

  session->database().execute(schema);
  // The restored table is noticed only when the list is read again, which the retry button starts.
  shown<QPushButton>(QStringLiteral("creature-empty-retry"))->click();
  ASSERT_TRUE(waitUntil([&] { return createButton() != nullptr; }));
  EXPECT_EQ(text("creature-empty-hint"), hint);
  EXPECT_EQ(shown(QStringLiteral("creature-empty-retry")), nullptr);
  createButton()->click();
  // The list is not cleared in this test, so equality also shows that the failure and the retry
  // asked for no creation.
  EXPECT_EQ(createRequests, std::vector<AssetType>{AssetType::creature});

  // With creatures only the button remains.
  session->database().execute(
      QStringLiteral("INSERT INTO \"creatures\" (asset_id, project_id, name, category) VALUES ('k1', ?, 'Fen', 'animal')"),
      {projectId});
  // The row was inserted directly into the database, so the count is invalidated by hand to have
  // it read again.
  container->invalidate(workspaceCreatureCountProvider(projectId));
  // Both conditions are polled together, so the wait ends only in the final state: hint gone,
  // button present.
  ASSERT_TRUE(waitUntil([&] { return text("creature-empty-hint") == QLatin1String("<hidden>") && createButton(); }));
  EXPECT_EQ(text("creature-empty-failure"), QStringLiteral("<hidden>"));
}

}  // namespace
}  // namespace zelk
