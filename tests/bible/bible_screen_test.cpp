// The project bible page over an open project: its layout at both sides of
// the compact width, the factions with their dialog, the relationship map
// with its commands, and the era card.
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "design_system/notice_host.h"
#include "features/bible/presentation/project_bible_screen.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "references/reference_test_support.h"
#include "support/async/wait_until.h"
#include "support/fold_write_hold.h"
#include "workspace/inspector_fixture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

namespace zelk::testing {
namespace {

// Puts the bible page into a plain window over the inherited fixture's project and compares its
// labels, buttons and dialogs with the database rows. Each call of show builds a new page, which
// child and texts then read by object name. Rows are seeded by SQL or made through the page's own
// dialogs. Errors that reach the async hook fail the test, unless a test sets a hook of its own.
// Some results arrive after the page is shown, so those checks wait for a text to change and do
// not rely on one drain of events.
class BibleScreenTest : public InspectorProjectTest {
 protected:
  void SetUp() override {
    InspectorProjectTest::SetUp();
    // The hook is shared state outside the fixture, so the previous one is kept and put back in
    // TearDown. Without this hook, an error in background work could pass unseen while the labels
    // still looked right.
    previousHook = async::setUnhandledErrorHook([](std::exception_ptr error) {
      ADD_FAILURE() << async::describeException(error).toStdString();
    });
  }
  void TearDown() override {
    // A test may have set a hook that refers to its own local variables. Those are gone by now, so
    // the hook is put back before the window's destruction can raise anything.
    async::setUnhandledErrorHook(previousHook);
    // The page was built on a reference to the container, so it goes before the base fixture is
    // torn down.
    window.reset();
    InspectorProjectTest::TearDown();
  }

  // Writes the asset and the characters row under one id, which relations then name as their
  // source or target.
  void character(const QString& id, const QString& name) {
    asset(id, name, QStringLiteral("character"));
    session->database().execute(
        QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
        {id, projectId(), name});
  }
  // Adds a faction with no asset row, the same state that creating one through the service leaves.
  void faction(const QString& id, const QString& name) {
    session->database().execute(
        QStringLiteral("INSERT INTO factions (asset_id, project_id, name) VALUES (?, ?, ?)"), {id, projectId(), name});
  }

  // A pageWidth of 0 makes the page as wide as the window; another value lets the two differ. Each
  // call replaces the window and destroys the earlier page with it, so widget pointers fetched
  // before the call must not be used after it.
  ProjectBibleScreen* show(int windowWidth = 1200, int pageWidth = 0,
                           ProjectBibleScreen::FactionLoader loader = {}) {
    window = std::make_unique<QWidget>();
    window->resize(windowWidth, 900);
    // The window owns the host through its parent link. notice() looks for the notice text in this
    // same window.
    new NoticeHost(window.get());
    screen = new ProjectBibleScreen(*container, {}, std::move(loader), window.get());
    screen->setGeometry(0, 0, pageWidth > 0 ? pageWidth : windowWidth, 900);
    window->show();
    drainEvents();
    return screen;
  }
  template <typename T = QWidget>
  T* child(const QString& name) {
    return screen->findChild<T*>(name);
  }
  QStringList texts(const QString& name) {
    QStringList found;
    for (QLabel* label : screen->findChildren<QLabel*>(name)) {
      // isHidden is true only for a label that was itself hidden. A label inside a parent that is
      // not showing still counts, so the result does not depend on which part of the page is in
      // view.
      if (!label->isHidden()) found << label->text();
    }
    return found;
  }
  QString notice() { return noticeText(window.get()); }

  // Presses `button` of the open dialog after `answer` filled it.
  template <typename T = QDialog>
  T* dialog() {
    return openDialog<T>();
  }

  async::UnhandledErrorHook previousHook;
  std::unique_ptr<QWidget> window;
  // Owned by the window as its child, so it is valid only until the next show or TearDown.
  ProjectBibleScreen* screen = nullptr;
};

TEST_F(BibleScreenTest, TheCompactWidthSwapsTheSelectorAndTheGridAndTheFactionsFollowTheWindow) {
  // The limit lies between the two widths: 759 is compact with two columns of cards, 760 is wide
  // with four.
  for (const auto& [width, compact, columns] : {std::tuple{759, true, 2}, std::tuple{760, false, 4}}) {
    SCOPED_TRACE(width);
    show(width);
    EXPECT_EQ(screen->isCompact(), compact);
    EXPECT_EQ(child<QStackedWidget>("bible-selector")->currentIndex(), compact ? 1 : 0);
    const auto* grid = static_cast<QGridLayout*>(child("bible-overview")->layout());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Looks up the fourth card. With two columns it sits in row 1, column 1, and 1 * 2 + 1 = 3;
    // with four it sits in row 0, column 3, which also gives 3.
    grid->getItemPosition(3, &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row * columns + column, 3);
    EXPECT_EQ(row, compact ? 1 : 0);
  }
  // A compact page in a wide window: the factions button stays at the right.
  show(900, 700);
  // The page, 700 wide, is below the limit although its window is not. The button's place depends
  // on the window's width, so it must still start in the right half of its card.
  EXPECT_TRUE(screen->isCompact());
  auto* add = child<QPushButton>("bible-faction-add");
  const QWidget* card = add->parentWidget();
  EXPECT_GT(add->mapTo(card, QPoint(0, 0)).x(), card->width() / 2);

  // Choosing a section changes only the highlight.
  show(1200);
  const QStringList before = texts("bible-factions-message") + texts("bible-metric-value");
  const QList<QPushButton*> chips = screen->findChildren<QPushButton*>("bible-section-chip");
  ASSERT_EQ(chips.size(), 6);
  // The last of the six chips is chosen, so neither the default selection nor an index off by one
  // could pass.
  chips[5]->click();
  EXPECT_EQ(screen->selectedSection(), 5);
  EXPECT_TRUE(chips[5]->isChecked());
  EXPECT_FALSE(chips[0]->isChecked());
  EXPECT_EQ(texts("bible-factions-message") + texts("bible-metric-value"), before);
  // Narrowing the same page swaps the chips for the dropdown, which must take over the section
  // chosen before, index 5.
  screen->setGeometry(0, 0, 600, 900);
  drainEvents();
  EXPECT_EQ(child<QComboBox>("bible-section-dropdown")->currentText(), "Canon Conflicts");
}

TEST_F(BibleScreenTest, TheFactionDialogRefusesBadNamesAndCreatesOneFactionWithANotice) {
  faction("f1", "The Guild");
  show();
  EXPECT_EQ(texts("bible-faction-name"), QStringList{"The Guild"});
  child<QPushButton>("bible-faction-add")->click();
  QDialog* form = dialog();
  ASSERT_NE(form, nullptr);
  auto* name = form->findChild<QLineEdit*>("create-faction-name");
  auto* save = form->findChild<QPushButton*>("create-faction-save");
  auto* error = form->findChild<QLabel*>("create-faction-error");
  // A refused name leaves the dialog open with its save button enabled, so the same form serves
  // every attempt. The second message shows the stored spelling although the typed name was in
  // lower case.
  for (const auto& [typed, message] : {std::pair{"   ", "Nama tidak boleh kosong."},
                                       std::pair{"the guild", "Faction already exists: The Guild"}}) {
    name->setText(QString::fromUtf8(typed));
    save->click();
    EXPECT_EQ(error->text(), message);
    EXPECT_TRUE(save->isEnabled());
  }
  // The trigger makes the insert itself fail after the name has passed its checks. The dialog then
  // shows a general message without the database's own words, and must accept another try once the
  // trigger is dropped.
  session->database().execute(QStringLiteral(
      "CREATE TRIGGER refuse_factions BEFORE INSERT ON factions BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  name->setText(QStringLiteral("Nova"));
  save->click();
  EXPECT_EQ(error->text(), "Gagal membuat faksi.");
  session->database().execute(QStringLiteral("DROP TRIGGER refuse_factions"));
  name->setText(QStringLiteral("  Nova "));
  save->click();
  // The second click comes before any events are drained and must not add a second faction. The
  // name typed with spaces around it is stored as "Nova".
  save->click();
  drainEvents();
  EXPECT_EQ(count("factions", "name = 'Nova'"), "1");
  // The new faction is listed ahead of the older one, so the list is not in order of creation.
  EXPECT_EQ(texts("bible-faction-name"), (QStringList{"Nova", "The Guild"}));
  EXPECT_EQ(notice(), "Faksi \"Nova\" dibuat");
}

// "Simpan" waits for a fold write holding the gate as a coroutine does: the
// dialog stays, busy and not to be dismissed, until the faction is made.
TEST_F(BibleScreenTest, TheFactionDialogWaitsForAHeldFoldWriteWithoutHoldingTheWindow) {
  show();
  child<QPushButton>("bible-faction-add")->click();
  // QPointer turns null when its object is deleted. The check after the drain can therefore tell a
  // dialog that stayed from one that closed, without touching freed memory.
  const QPointer<QDialog> form = dialog();
  ASSERT_NE(form, nullptr);
  form->findChild<QLineEdit*>("create-faction-name")->setText(QStringLiteral("Nova"));
  const QPointer<QPushButton> save = form->findChild<QPushButton*>("create-faction-save");
  // The write is held from before the click until release, so the save has to wait in between.
  FoldWriteHold fold(session->database());
  save->click();
  drainEvents();
  EXPECT_TRUE(fold.holding()) << "the save held the window until the fold's write ended";
  ASSERT_TRUE(form && save);
  EXPECT_FALSE(save->isEnabled());
  // The Escape key takes this same path in a QDialog, so calling reject stands for a user trying
  // to leave.
  form->reject();
  EXPECT_TRUE(form->isVisible()) << "no dismissal while the faction is being made";
  EXPECT_EQ(count("factions", "name = 'Nova'"), "0");
  fold.release();
  // The faction is made only after the release, so the test waits for the notice, which tells that
  // the save has finished.
  ASSERT_TRUE(waitUntil([&] { return notice() == QStringLiteral("Faksi \"Nova\" dibuat"); }));
  EXPECT_EQ(count("factions", "name = 'Nova'"), "1");
  EXPECT_EQ(texts("bible-faction-name"), QStringList{"Nova"});
}

TEST_F(BibleScreenTest, ASlowFactionLoadOfAClosedProjectNeverReplacesTheNextProjectsList) {
  faction("f1", "Old Order");
  Completer<void> release;
  int loads = 0;
  // Stands in for the page's loader. The first call reads its rows and then pauses, so it carries
  // the old project's "Old Order" until released; later calls return at once.
  ProjectBibleScreen::FactionLoader loader = [&](ProjectDatabase& database,
                                                 QString projectId) -> QCoro::Task<std::vector<FactionModel>> {
    const bool first = ++loads == 1;
    // The rows are read before the pause because the database will be closed by the time the first
    // load goes on. After the pause only this local list is used.
    std::vector<FactionModel> factions = FactionRepository(database).listForProject(projectId);
    if (first) co_await release.future();
    co_return factions;
  };
  show(1200, 0, loader);
  // The first load is paused, so the page shows its loading text. Closing the project leaves that
  // text in place.
  EXPECT_EQ(texts("bible-factions-message"), QStringList{"Memuat faksi..."});
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  EXPECT_EQ(texts("bible-factions-message"), QStringList{"Memuat faksi..."});
  auto other = std::make_unique<ProjectPackage>(createPackage());
  // The new project has no factions, and its load does not pause, so the empty message appears
  // while the first load is still waiting.
  session = open(other->projectId());
  drainEvents();
  EXPECT_EQ(texts("bible-factions-message"), QStringList{"Belum ada faksi"});
  // Now the old load finishes with one faction in hand. The page must drop that result, or "Old
  // Order" would appear under the new project.
  release.complete();
  drainEvents();
  drainEvents();
  EXPECT_EQ(texts("bible-factions-message"), QStringList{"Belum ada faksi"});
  EXPECT_TRUE(texts("bible-faction-name").isEmpty());
}

TEST_F(BibleScreenTest, RelationsAreAddedAndDeletedThroughUndoableCommands) {
  character("c1", "Aria");
  character("c2", "Bren");
  show();
  EXPECT_EQ(texts("bible-relations-message"), QStringList{"Belum ada relasi karakter"});
  child<QPushButton>("bible-relation-add")->click();
  QDialog* form = dialog();
  ASSERT_NE(form, nullptr);
  auto* source = form->findChild<QComboBox*>("relationship-source");
  auto* target = form->findChild<QComboBox*>("relationship-target");
  auto* create = form->findChild<QPushButton*>("relationship-create");
  EXPECT_EQ(form->findChild<QComboBox*>("relationship-type")->currentText(), "related_to");
  EXPECT_FALSE(create->isEnabled());
  // Choosing index 0 on both sides names Aria twice and keeps the button disabled. Only the move
  // of the target to index 1 makes a valid pair.
  source->setCurrentIndex(0);
  target->setCurrentIndex(0);
  EXPECT_FALSE(create->isEnabled()) << "the same character on both ends";
  target->setCurrentIndex(1);
  EXPECT_TRUE(create->isEnabled());
  // A type other than the preselected one is chosen, so the stored row proves that the choice was
  // used.
  form->findChild<QComboBox*>("relationship-type")->setCurrentText(QStringLiteral("ally_of"));
  create->click();
  drainEvents();
  EXPECT_EQ(count("asset_relations", "source_asset_id = 'c1' AND target_asset_id = 'c2' AND relation_type = 'ally_of'"),
            "1");
  EXPECT_EQ(texts("bible-relation-source") + texts("bible-relation-type") + texts("bible-relation-target"),
            (QStringList{"Aria", "ally_of", "Bren"}));

  // Deleted elsewhere meanwhile: confirming changes nothing.
  const QString relationId =
      query(*package, QStringLiteral("SELECT id FROM asset_relations;"));
  child<QPushButton>("bible-relation-delete")->click();
  QDialog* question = dialog();
  ASSERT_NE(question, nullptr);
  QStringList questionTexts;
  for (QLabel* label : question->findChildren<QLabel*>()) questionTexts << label->text();
  EXPECT_TRUE(questionTexts.contains(
      "This removes only the relation between Aria and Bren. The characters will not be deleted."))
      << questionTexts.join('|').toStdString();
  // Dismissing the question must leave the row alone. The deletion is then asked for again and
  // confirmed.
  question->reject();
  drainEvents();
  EXPECT_EQ(count("asset_relations"), "1");

  child<QPushButton>("bible-relation-delete")->click();
  question = dialog();
  ASSERT_NE(question, nullptr);
  question->accept();
  drainEvents();
  EXPECT_EQ(count("asset_relations"), "0");
  EXPECT_EQ(texts("bible-relations-message"), QStringList{"Belum ada relasi karakter"});
  // The confirmed deletion is recorded as one command in the history, and that entry is what the
  // undo below works from.
  EXPECT_EQ(count("command_history_entries", "command_type = 'relation.delete'"), "1");
  blockingWait(session->mutationRuntime().bus().undo());
  // The relation must return under its former id, not as a new row with the same ends.
  EXPECT_EQ(count("asset_relations", QStringLiteral("id = '%1'").arg(relationId)), "1");
}

TEST_F(BibleScreenTest, ARelationRemovedMeanwhileIsLeftAloneAndARefusedOneShowsANotice) {
  character("c1", "Aria");
  character("c2", "Bren");
  // Inserted by SQL and not through a command, so the history starts empty and any entry found
  // later would come from the page.
  session->database().execute(QStringLiteral(
      "INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, relation_type, created_at) "
      "VALUES ('r1', ?, 'c1', 'c2', 'enemy_of', 0)"),
      {projectId()});
  show();
  // The row disappears after the page has read it, so the delete button still stands for a
  // relation that no longer exists.
  session->database().execute(QStringLiteral("DELETE FROM asset_relations"));
  child<QPushButton>("bible-relation-delete")->click();
  QDialog* question = dialog();
  ASSERT_NE(question, nullptr);
  question->accept();
  drainEvents();
  // Confirming finds no row to delete, so no command is recorded; an entry here would give undo a
  // change that never took place. It is no failure either, so no notice appears.
  EXPECT_EQ(count("command_history_entries"), "0");
  EXPECT_EQ(notice(), "");
  EXPECT_EQ(texts("bible-relation-type"), QStringList{"enemy_of"}) << "the list stays until it loads again";

  // From here on the database refuses each new relation, so the create command fails while it is
  // being carried out.
  session->database().execute(QStringLiteral(
      "CREATE TRIGGER refuse_relations BEFORE INSERT ON asset_relations BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  child<QPushButton>("bible-relation-add")->click();
  QDialog* form = dialog();
  ASSERT_NE(form, nullptr);
  form->findChild<QComboBox*>("relationship-source")->setCurrentIndex(0);
  form->findChild<QComboBox*>("relationship-target")->setCurrentIndex(1);
  form->findChild<QPushButton*>("relationship-create")->click();
  drainEvents();
  EXPECT_TRUE(notice().startsWith("Relation update failed: ")) << notice().toStdString();
  // A failed command leaves neither a relation nor a history entry. The page does not reload its
  // list either, which is why the removed "enemy_of" is still shown.
  EXPECT_EQ(count("asset_relations"), "0");
  EXPECT_EQ(count("command_history_entries"), "0");
  EXPECT_EQ(texts("bible-relation-type"), QStringList{"enemy_of"});
}

TEST_F(BibleScreenTest, WithoutCharactersTheRelationDialogCannotCreate) {
  show();
  child<QPushButton>("bible-relation-add")->click();
  QDialog* form = dialog();
  ASSERT_NE(form, nullptr);
  // With no characters there is nothing to choose at either end, so no valid pair can exist.
  // Cancelling must leave the history empty.
  EXPECT_EQ(form->findChild<QComboBox*>("relationship-source")->count(), 0);
  EXPECT_FALSE(form->findChild<QPushButton*>("relationship-create")->isEnabled());
  form->findChild<QPushButton*>("relationship-cancel")->click();
  drainEvents();
  EXPECT_EQ(count("command_history_entries"), "0");
}

TEST_F(BibleScreenTest, TheEraCardListsFiveErasAndCountsAllAndKnowsWhenNoProjectIsOpen) {
  // Seven eras exceed the five that the card lists, so the list and the count can be told apart.
  // Only the first has a start label; the null QString leaves the others without one.
  for (int index = 0; index < 7; ++index) {
    session->database().execute(
        QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, description, order_index, start_label, "
                       "end_label, image_path) VALUES (?, ?, ?, '', ?, ?, ?, '')"),
        {QStringLiteral("e%1").arg(index), projectId(), QStringLiteral("Era %1").arg(index), index,
         index == 0 ? QStringLiteral("Year 0") : QString(), QStringLiteral("Year %1").arg(index + 1)});
  }
  show();
  EXPECT_EQ(texts("bible-era-name"), (QStringList{"Era 0", "Era 1", "Era 2", "Era 3", "Era 4"}));
  // With both labels present they are joined by a dash. The second era has only its end label,
  // "Year 2", and must show no stray dash.
  EXPECT_EQ(texts("bible-era-labels").value(0), "Year 0 - Year 1");
  EXPECT_EQ(texts("bible-era-labels").value(1), "Year 2");
  EXPECT_EQ(texts("bible-era-count"), QStringList{"7 era(s)"});
  // The page stays open while its project is closed, so the card has to change by itself and not
  // through a new show.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  EXPECT_EQ(texts("bible-timeline-note-title"), QStringList{"No project session"});
}

TEST_F(BibleScreenTest, TheOverviewAndCanonCardsCountTheOpenProjectsOwnRows) {
  // Joins the labels in a fixed order: four overview values, the health value, its line and the
  // conflict count, seven texts in all.
  const auto figures = [this] {
    return texts("bible-metric-value") + texts("bible-health-value") + texts("bible-health-line") +
           texts("bible-conflict-count");
  };
  show();
  // Counted on a worker: the figures arrive after the page is shown.
  ASSERT_TRUE(waitUntil([&] { return texts("bible-metric-value").value(1) != QStringLiteral("\u2014"); }));
  // With no conflicts recorded the health value is a dash and not 0% or 100%, as there is nothing
  // to take a share of. The bar stays at 0.
  EXPECT_EQ(figures(), (QStringList{"Zelk Universe", "0", "0 entities", "0", "\u2014", "No conflicts recorded",
                                    "0 unresolved"}));
  EXPECT_EQ(child<QProgressBar>("bible-health-bar")->value(), 0);

  ProjectDatabase& database = session->database();
  // The same rows are written for a second project, with a suffix to keep the ids apart. A count
  // that ignored the project would come out too high.
  for (const QString& project : {projectId(), QStringLiteral("other-project")}) {
    const QString suffix = project == projectId() ? QString() : QStringLiteral("-other");
    database.execute(QStringLiteral("INSERT INTO canon_rules (id, project_id, title, rule_text) VALUES (?, ?, 'r', 't')"),
                     {QStringLiteral("rule") + suffix, project});
    database.execute(QStringLiteral("INSERT INTO historical_events (id, project_id, title, order_index) "
                                    "VALUES (?, ?, 'e', 0)"),
                     {QStringLiteral("event") + suffix, project});
    database.execute(QStringLiteral("INSERT INTO species (asset_id, project_id, name) VALUES (?, ?, 's')"),
                     {QStringLiteral("species") + suffix, project});
  }
  // A second rule for the open project only, which makes the expected rule count 2. The species,
  // lore, technology and power system rows together make the 4 entities.
  database.execute(QStringLiteral("INSERT INTO canon_rules (id, project_id, title, rule_text) VALUES ('rule2', ?, 'r', 't')"),
                   {projectId()});
  database.execute(QStringLiteral("INSERT INTO bible_entries (id, project_id, type, title, created_at, updated_at) "
                                  "VALUES ('lore', ?, 'lore', 'Lore', 0, 0)"),
                   {projectId()});
  database.execute(QStringLiteral("INSERT INTO technologies (asset_id, project_id, name) VALUES ('tech', ?, 't')"),
                   {projectId()});
  database.execute(QStringLiteral("INSERT INTO power_systems (asset_id, project_id, name) VALUES ('power', ?, 'p')"),
                   {projectId()});
  // Only the conflict with index 0 is unresolved. Three of four are resolved, which gives 75% and
  // one unresolved.
  for (int index = 0; index < 4; ++index) {
    database.execute(QStringLiteral("INSERT INTO canon_conflicts (id, project_id, rule_id, target_id, message, "
                                    "severity, resolved, detected_at) VALUES (?, ?, 'rule', 't', 'm', 'hard', ?, 0)"),
                     {QStringLiteral("conflict%1").arg(index), projectId(), index == 0 ? 0 : 1});
  }
  // An unresolved conflict of the other project. If it were counted, the result would be three of
  // five, 60%, with two unresolved.
  database.execute(QStringLiteral("INSERT INTO canon_conflicts (id, project_id, rule_id, target_id, message, "
                                  "severity, resolved, detected_at) VALUES ('c-other', 'other-project', 'r', 't', "
                                  "'m', 'hard', 0, 0)"));
  // A new page is built because the figures are to be counted afresh from the rows just added.
  show();
  ASSERT_TRUE(waitUntil([&] { return texts("bible-metric-value").value(1) != QStringLiteral("\u2014"); }));
  EXPECT_EQ(figures(), (QStringList{"Zelk Universe", "2", "4 entities", "1", "75%", "1 unresolved conflict(s)",
                                    "1 unresolved"}));
  EXPECT_EQ(child<QProgressBar>("bible-health-bar")->value(), 75);

  // Resolving the last open conflict makes it four of four. The line now says that none is
  // unresolved, which differs from the wording for none recorded.
  database.execute(QStringLiteral("UPDATE canon_conflicts SET resolved = 1 WHERE id = 'conflict0'"));
  show();
  ASSERT_TRUE(waitUntil([&] { return texts("bible-metric-value").value(1) != QStringLiteral("\u2014"); }));
  EXPECT_EQ(texts("bible-health-value") + texts("bible-health-line") + texts("bible-conflict-count"),
            (QStringList{"100%", "No unresolved conflicts", "0 unresolved"}));

  // Without a project there is nothing to count.
  session.reset();
  blockingWait(container->notifier(projectSessionProvider)->closeProject());
  drainEvents();
  // The first value is there without a project as well; the three counted ones fall back to the
  // dash.
  EXPECT_EQ(texts("bible-metric-value"), (QStringList{"Zelk Universe", "\u2014", "\u2014", "\u2014"}));
  EXPECT_EQ(texts("bible-health-line"), QStringList{"No project session"});
}

// The UI thread's connection holds the file while the page is shown: the
// page still shows at once, with no figure until the count, made on a
// worker through a connection of its own, can read.
TEST_F(BibleScreenTest, TheFiguresAreCountedOffTheUiThreadAndNoneIsShownUntilThen) {
  ProjectDatabase& database = session->database();
  database.execute(QStringLiteral("INSERT INTO canon_rules (id, project_id, title, rule_text) VALUES ('r', ?, 'r', 't')"),
                   {projectId()});
  // The open database lets readers through while it is written; the count's
  // reader is held back by this connection taking the file for itself.
  database.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
  // Takes the lock at once, without waiting for a first write, so it is already held when the page
  // starts its count.
  database.execute(QStringLiteral("BEGIN EXCLUSIVE"));
  show();
  drainEvents();
  // This connection could still read its own file, so a count made through it on this thread would
  // already show 1. The dashes show that the page did not wait for the figures.
  EXPECT_EQ(texts("bible-metric-value"), (QStringList{"Zelk Universe", "\u2014", "\u2014", "\u2014"}));
  EXPECT_EQ(texts("bible-health-value") + texts("bible-conflict-count"),
            (QStringList{"\u2014", "\u2014 unresolved"}));
  // One empty label is expected: while the count is pending, the line claims neither a missing
  // project nor an absence of conflicts.
  EXPECT_EQ(texts("bible-health-line"), QStringList{QString()});
  database.execute(QStringLiteral("COMMIT"));
  // Normal locking takes effect, and the lock goes, at the next read.
  database.execute(QStringLiteral("PRAGMA locking_mode = NORMAL"));
  database.query(QStringLiteral("SELECT count(*) FROM canon_rules"));
  ASSERT_TRUE(waitUntil([&] { return texts("bible-metric-value").value(1) != QStringLiteral("\u2014"); }));
  EXPECT_EQ(texts("bible-metric-value"), (QStringList{"Zelk Universe", "1", "0 entities", "0"}));
  // Waiting for the lock is not a failure, so the delay must not leave a notice behind.
  EXPECT_EQ(notice(), QString());
}

TEST_F(BibleScreenTest, AFailedEraReadIsShownAsAFailureAndReportedNotAsAnEmptyTimeline) {
  std::vector<QString> reported;
  // This failure is expected, so the hook from SetUp, which would fail the test, gives way to one
  // that collects the errors. TearDown puts the earlier hook back.
  async::setUnhandledErrorHook([&reported](std::exception_ptr error) {
    reported.push_back(async::describeException(error));
  });
  // An empty table would read without error as no eras; removing the table makes the read itself
  // fail.
  session->database().execute(QStringLiteral("DROP TABLE timeline_eras"));
  show();
  EXPECT_EQ(texts("bible-timeline-note-title"), QStringList{"Eras could not be loaded"});
  // No count is shown at all, since "0 era(s)" would pass the failure off as an empty timeline.
  EXPECT_TRUE(texts("bible-era-count").isEmpty());
  EXPECT_TRUE(notice().startsWith("Load eras failed: ")) << notice().toStdString();
  // The error must reach the hook exactly once, in addition to the notice shown to the user.
  EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace zelk::testing
