#include "database/project/project_database.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/projects/application/project_controller.h"
#include "features/projects/presentation/delete_project_dialog.h"
#include "features/projects/presentation/project_card.h"
#include "features/projects/presentation/project_cover_view.h"
#include "features/projects/presentation/project_empty_state.h"
#include "features/projects/presentation/project_grid.h"
#include "features/projects/presentation/project_list_screen.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/project_package/project_package.h"
#include "projects/project_controller_fixture.h"
#include "projects/screen_window.h"
#include "shared/widgets/themed_label.h"
#include "support/platform_error_capture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QToolButton>

#include <sqlite3.h>
#include <sys/stat.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

// Members are destroyed in reverse order and before the base class, so the window goes before the
// list its navigation callback writes to, and both go before the container the screen was built
// on. Keep that order when adding members.
class ProjectListScreenTest : public testing::ProjectStoreTest {
 protected:
  // The callback records each requested location instead of navigating, so the list stays on
  // screen after a click and the test can go on using it.
  ProjectListScreen* showList() {
    return screen.show(new ProjectListScreen(*container, [this](const QString& location) { locations << location; }));
  }
  // Searches the whole widget tree below the window. Without a name the first widget of type W
  // matches, which suits types that occur once; the result is null when there is none.
  template <class W>
  W* find(const QString& name = {}) {
    return screen.window.findChild<W*>(name);
  }
  // Polls because cards exist only after the list has been read. The card is looked up by project
  // id on each call, so a caller does not hold on to a card the screen may have replaced. If it
  // never appears, the result is null.
  ProjectCard* cardOf(const ProjectModel& project) {
    ProjectCard* card = nullptr;
    waitUntil([&] { return (card = find<ProjectCard>(QStringLiteral("project-card-") + project.id())) != nullptr; });
    return card;
  }
  // Reads the actions in menu order without opening the menu, so a comparison with a list checks
  // the order of the entries as well.
  static QStringList menuEntries(ProjectCard* card) {
    QStringList texts;
    for (QAction* entry : card->menuButton()->menu()->actions()) texts << entry->text();
    return texts;
  }
  // Finds the entry by its data, for example "move", not by its visible text, so rewording a label
  // does not affect the tests that use it. The entry is triggered without popping up the menu. A
  // picker answer has to be queued before this call.
  static void choose(ProjectCard* card, const QString& value) {
    for (QAction* entry : card->menuButton()->menu()->actions()) {
      if (entry->data().toString() == value) entry->trigger();
    }
  }
  // QImage picks the file format from the name's suffix, so the name passed in also decides how
  // the picture is encoded. The save is checked with EXPECT because ASSERT returns without a value
  // and cannot be used in a function that returns one.
  QString image(const QString& name) {
    const QString path = folder(QStringLiteral("Pictures")) + QLatin1Char('/') + name;
    QImage picture(32, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    EXPECT_TRUE(picture.save(path));
    return path;
  }

  // Kept in order and with repeats, so a test can tell two clicks on the same target from one.
  QStringList locations;
  testing::ScreenWindow screen;
};

TEST_F(ProjectListScreenTest, ShowsEveryProjectAsACardInRegistryOrderAndOpensIt) {
  const ProjectModel saga = create(QStringLiteral("Saga"));
  // Made with its other two arguments empty, so the card has to fall back to its own wording for
  // the description.
  const ProjectModel bare = blockingWait(controller()->createProject(QStringLiteral("Bare"), QString(), QString()));
  showList();
  ProjectCard* sagaCard = cardOf(saga);
  ASSERT_NE(sagaCard, nullptr);
  auto* grid = find<ProjectGrid>();
  ASSERT_NE(grid, nullptr);
  // The wait above was for one card only; this asserts that the second came with it, and stops the
  // test before the indexing below could run past the end.
  ASSERT_EQ(grid->cards().size(), 2u);
  EXPECT_EQ(grid->cards()[0], sagaCard);
  EXPECT_EQ(grid->cards()[1], cardOf(bare));

  // Looks inside one card, because the label names are the same in each card and a search from the
  // window would return whichever came first.
  const auto textOf = [](ProjectCard* card, const char* name) {
    return card->findChild<ThemedLabel*>(QString::fromLatin1(name))->fullText();
  };
  EXPECT_EQ(textOf(sagaCard, "project-card-description"), QStringLiteral("About Saga"));
  EXPECT_EQ(textOf(cardOf(bare), "project-card-description"), QStringLiteral("No description"));
  EXPECT_EQ(textOf(cardOf(bare), "project-card-version"), QStringLiteral("Version 0.1.0"));
  EXPECT_EQ(sagaCard->menuButton()->toolTip(), QStringLiteral("Project actions for Saga"));
  EXPECT_EQ(menuEntries(sagaCard), QStringList({"Set cover…", "Move Project…", "Delete Project"}));
  EXPECT_NE(sagaCard->findChild<ProjectCoverView*>(QStringLiteral("project-card-cover-") + saga.id()), nullptr);

  // One click does two things: it makes the project current and asks for the studio location.
  // Neither is waited for, so both have to be done by the time the click returns.
  QTest::mouseClick(sagaCard->findChild<ProjectCoverView*>(), Qt::LeftButton);
  EXPECT_EQ(locations, QStringList{QStringLiteral("/studio/") + saga.id()});
  EXPECT_EQ(container->read(currentProjectProvider), saga);
}

TEST_F(ProjectListScreenTest, EmptyAndFailedListsKeepTheWayToANewProject) {
  showList();
  ASSERT_TRUE(waitUntil([&] { return find<ProjectEmptyState>() != nullptr; }));
  QTest::mouseClick(find<QWidget>(QStringLiteral("empty-create-project-button")), Qt::LeftButton);
  EXPECT_EQ(locations, QStringList{"/projects/create"});

  // The fault is set before the provider is invalidated, so the read that follows is the one that
  // fails. In the other order the list could be read once more without an error.
  faults.failLists = true;
  container->invalidate(projectControllerProvider);
  ThemedLabel* error = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (error = find<ThemedLabel>(QStringLiteral("project-list-error"))) != nullptr; }));
  EXPECT_TRUE(error->fullText().contains(QStringLiteral("list unreadable"))) << error->fullText().toStdString();
  // A list that could not be read must not look like a list with no projects, so the empty state
  // has to be gone while the error shows.
  EXPECT_EQ(find<ProjectEmptyState>(), nullptr);
  QTest::mouseClick(find<QWidget>(QStringLiteral("new-project-button")), Qt::LeftButton);
  // Both buttons lead to the same place, so it is the second entry that proves the later click
  // worked.
  EXPECT_EQ(locations, QStringList({"/projects/create", "/projects/create"}));
}

TEST(ProjectGridTest, ColumnsFollowTheWidthAndCardsKeepTheirShape) {
  struct Case {
    int width;
    int columns;
  };
  // Each threshold is tried from both sides: 699 and 700, 1099 and 1100, 1599 and 1600. An
  // off-by-one comparison in columnsFor fails on exactly one of each pair.
  for (const Case c : {Case{699, 1}, Case{700, 2}, Case{1099, 2}, Case{1100, 3}, Case{1599, 3}, Case{1600, 4}}) {
    EXPECT_EQ(ProjectGrid::columnsFor(c.width), c.columns) << c.width;
  }
  ProjectGrid grid;
  // Five cards in four columns: index 3 ends the first row and index 4 starts the second, so both
  // a column offset and a row offset get checked.
  for (int i = 0; i < 5; ++i) grid.addCard(new QWidget);
  grid.show();
  grid.resize(1600, grid.heightForWidth(1600));
  // Four columns of (1600 - 3 * 16) / 4 = 388, rows 388 / 1.55 high.
  EXPECT_EQ(grid.cards()[3]->geometry(), QRect(3 * (388 + 16), 0, 388, 250));
  // 388 / 1.55 is 250.3, giving rows 250 high, and the second row starts one 16 pixel gap below
  // the first, at 266.
  EXPECT_EQ(grid.cards()[4]->geometry(), QRect(0, 250 + 16, 388, 250));
  EXPECT_EQ(grid.heightForWidth(1600), 2 * 250 + 16);
  // One column here, so a card is 699 wide and 699 / 1.55 = 450.97 gives 451. With 250.3 giving
  // 250 above, this shows heights are rounded to the nearest pixel and not cut off.
  EXPECT_EQ(grid.heightForWidth(699), 5 * 451 + 4 * 16);
}

TEST_F(ProjectListScreenTest, DeleteIsEnabledOnlyForTheExactNameAndCancelChangesNothing) {
  // A name with a capital in each word and a space inside leaves room for near misses in case,
  // inner spacing and outer spacing.
  const ProjectModel saga = create(QStringLiteral("Saga Two"));
  showList();
  choose(cardOf(saga), QStringLiteral("delete"));
  DeleteProjectDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = find<DeleteProjectDialog>()) != nullptr; }));
  EXPECT_EQ(dialog->deleteButton()->objectName(), QStringLiteral("confirm-delete-project-button"));
  EXPECT_TRUE(dialog->findChild<ThemedLabel*>(QStringLiteral("delete-project-warning"))
                  ->fullText()
                  .contains(QStringLiteral("\"Saga Two\" from Zelk Talvenor. Local files at ") + saga.localPath()));
  struct Case {
    const char* typed;
    bool enabled;
  };
  // The match is exact: no trimming and no folding of case. The right name comes last, so the
  // button is seen going from disabled to enabled.
  for (const Case c : {Case{"", false}, Case{"saga two", false}, Case{"Saga Two ", false}, Case{" Saga Two", false},
                       Case{"SagaTwo", false}, Case{"Saga Two", true}}) {
    dialog->nameField()->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog->deleteButton()->isEnabled(), c.enabled) << c.typed;
  }
  // Undoes the match just made, so Return is pressed after the button had been enabled once.
  // Return must follow the text now in the field, not an earlier state.
  dialog->nameField()->setText(QStringLiteral("Saga two"));
  QTest::keyClick(dialog->nameField(), Qt::Key_Return);
  EXPECT_TRUE(dialog->isVisible()) << "Enter does not confirm a name that differs";

  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancel-delete-project-button")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return find<DeleteProjectDialog>() == nullptr; }));
  // Lets work still queued after the dialog closed run first, so a late deletion or notice would
  // be caught by the two checks below.
  testing::drainEvents();
  EXPECT_EQ(registered(), std::vector<ProjectModel>{saga});
  EXPECT_TRUE(screen.notice().isEmpty());
}

TEST_F(ProjectListScreenTest, CancelledPickersChangeNothingAndShowNoNotice) {
  const ProjectModel saga = create(QStringLiteral("Saga"));
  showList();
  choose(cardOf(saga), QStringLiteral("cover"));
  choose(cardOf(saga), QStringLiteral("move"));
  testing::drainEvents();
  // Proves the pickers really were asked; without it the test would also pass if the menu entries
  // did nothing. The size checks guard the indexing that follows.
  ASSERT_EQ(dialogs->fileRequests.size(), 1u);
  ASSERT_EQ(dialogs->fileRequests[0].size(), 1u);
  EXPECT_EQ(dialogs->fileRequests[0][0].label, QStringLiteral("Images"));
  EXPECT_EQ(dialogs->fileRequests[0][0].extensions, QStringList({"png", "jpg", "jpeg", "webp"}));
  EXPECT_EQ(dialogs->folderRequests, 1);
  EXPECT_EQ(registered(), std::vector<ProjectModel>{saga});
  EXPECT_TRUE(screen.notice().isEmpty());
}

TEST_F(ProjectListScreenTest, ACoverChosenOnTheCardShowsThereAndFailuresEndInANotice) {
  const ProjectModel saga = create(QStringLiteral("Saga"));
  showList();
  // The upper-case suffix is deliberate: the stored thumbnail path is checked below for a
  // lower-case ".png".
  dialogs->answer(image(QStringLiteral("Sky.PNG")));
  choose(cardOf(saga), QStringLiteral("cover"));
  // The cover is looked up again on every poll, as the card may be rebuilt once the project has
  // its new thumbnail.
  ASSERT_TRUE(waitUntil([&] {
    auto* cover = find<ProjectCoverView>(QStringLiteral("project-card-cover-") + saga.id());
    return cover != nullptr && cover->showsImage();
  }));
  EXPECT_TRUE(registered().at(0).thumbnailPath()->endsWith(QStringLiteral(".png")));
  EXPECT_TRUE(screen.notice().isEmpty());

  // Taken after the cover was set, so it includes the new thumbnail. Both failures below have to
  // leave exactly this state.
  const std::vector<ProjectModel> before = registered();
  dialogs->answer(folder(QStringLiteral("Pictures")) + QStringLiteral("/gone.png"));
  choose(cardOf(saga), QStringLiteral("cover"));
  // The notice was seen to be empty just above, so any text now comes from the failed cover.
  ASSERT_TRUE(waitUntil([&] { return !screen.notice().isEmpty(); }));
  EXPECT_TRUE(screen.notice().startsWith(QStringLiteral("Cover tidak bisa dipasang: ")))
      << screen.notice().toStdString();

  // A file where the destination folder should be: the line says so in the
  // move's language.
  const QString blocked = image(QStringLiteral("not-a-folder.png"));
  dialogs->answer(blocked);
  choose(cardOf(saga), QStringLiteral("move"));
  // Waits for the move's own opening words. The cover notice may still be showing, and a wait for
  // any text would then end at once on the wrong line.
  ASSERT_TRUE(waitUntil([&] { return screen.notice().startsWith(QStringLiteral("Tidak dapat memindah proyek: ")); }))
      << screen.notice().toStdString();
  EXPECT_EQ(screen.notice(), QStringLiteral("Tidak dapat memindah proyek: sudah ada berkas atau folder dengan nama itu: ") + blocked);
  EXPECT_EQ(registered(), before);
  EXPECT_TRUE(QFileInfo(saga.localPath()).isDir());
}

// A destination on another volume that takes no writes: the line says so
// all in the move's language, and nothing moved. A folder holding the write
// probe's name stands in for a read-only volume, which a test run as root
// cannot make.
TEST_F(ProjectListScreenTest, AMoveRefusedForAVolumeThatDoesNotAcceptWritesReadsInOneLanguage) {
  // On Linux this is normally a file system in memory, apart from the one holding the project.
  // QTemporaryDir fills in the X's with a unique name and removes the folder when the test ends.
  QTemporaryDir other(QStringLiteral("/dev/shm/zelk-move-XXXXXX"));
  const ProjectModel saga = create(QStringLiteral("Saga"));
  struct stat here {};
  struct stat there {};
  // Equal device numbers mean both folders are on one volume, where the case under test cannot
  // arise, so the test is skipped and not failed.
  if (!other.isValid() || ::stat(QFile::encodeName(saga.localPath()).constData(), &here) != 0 ||
      ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev) {
    GTEST_SKIP() << "no second volume to move to";
  }
  // A folder cannot be opened as a file for writing, whoever runs the test, so the probe fails
  // here even for root.
  ASSERT_TRUE(QDir().mkpath(other.path() + QStringLiteral("/.zt_move_write_probe")));
  const std::vector<ProjectModel> before = registered();
  showList();
  dialogs->answer(other.path());
  choose(cardOf(saga), QStringLiteral("move"));
  ASSERT_TRUE(waitUntil([&] { return !screen.notice().isEmpty(); }));
  EXPECT_EQ(screen.notice(), QStringLiteral("Tidak dapat memindah proyek: volume tujuan tidak menerima tulisan (izin "
                                            "ditolak): ") +
                                 other.path());
  EXPECT_EQ(registered(), before);
  EXPECT_TRUE(QFileInfo(saga.localPath()).isDir());
  // The probe folder has to be the only thing left, so no half-copied project remains. Its name
  // starts with a dot, and without the Hidden flag the listing would leave it out.
  EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral(".zt_move_write_probe")});
}

// A move that failed and a project that then would not open again: both
// reasons in the move's language, in one line.
TEST_F(ProjectListScreenTest, AMoveThatFailedAndAReopenThatFailedReadInOneLanguage) {
  // The errors are built by hand and nothing is moved or opened, so the paths need not exist. Only
  // the wording made from them is checked.
  const auto moveFailure = std::make_exception_ptr(
      FileSystemException(FileSystemErrorKind::AlreadyExists, QStringLiteral("Move destination already exists"),
                          QStringLiteral("/media/disk/Saga"), QStringLiteral("File exists")));
  const auto reopenFailure = std::make_exception_ptr(
      FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("Open project database"),
                          QStringLiteral("/home/u/Saga/database/project.db"), QStringLiteral("Permission denied")));
  const MoveNotReopenedError both(moveFailure, reopenFailure);
  // The message diagnostics read keeps both reasons too.
  EXPECT_TRUE(both.message().contains(QStringLiteral("could not be opened again")));
  // Each reason is worded from its error's kind and followed by its own path: AlreadyExists first,
  // then AccessDenied for the reopening. The English operation and the system's text, such as
  // "File exists", stay out of the line.
  EXPECT_EQ(ProjectListScreen::moveRefusalLine(std::make_exception_ptr(both)),
            QStringLiteral("Tidak dapat memindah proyek: di tujuan sudah ada folder dengan nama yang sama: "
                           "/media/disk/Saga. Proyek tidak dapat dibuka lagi: izin ditolak: "
                           "/home/u/Saga/database/project.db"));
}

// A database viewer the user left open on the project: the move is refused
// before anything moved, the project is open again as it was, and the line
// says why in the move's own language.
TEST_F(ProjectListScreenTest, AMoveRefusedWhileAnotherProgramReadsLeavesTheProjectOpenAndSaysWhyInIndonesian) {
  const ProjectModel saga = create(QStringLiteral("Saga"));
  container->notifier(currentProjectProvider)->set(saga);
  const auto sessions = container->notifier(projectSessionProvider);
  ASSERT_TRUE(blockingWait(sessions->openProject(saga.id())));
  const QString database = ProjectPackage(saga.id(), saga.localPath()).databaseFile();
  sqlite3* viewer = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database).constData(), &viewer, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  // SQLite puts off reading the file until the first statement, so opening alone would not make
  // the viewer a reader. This query does.
  ASSERT_EQ(sqlite3_exec(viewer, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::vector<ProjectModel> before = registered();
  showList();
  // The close before the move cannot fold the log while the viewer reads,
  // and tells the diagnostics so.
  const testing::PlatformErrorCapture diagnostics;

  dialogs->answer(folder(QStringLiteral("Elsewhere")));
  choose(cardOf(saga), QStringLiteral("move"));
  ASSERT_TRUE(waitUntil([&] { return !screen.notice().isEmpty(); }));
  EXPECT_EQ(screen.notice(), QStringLiteral("Tidak dapat memindah proyek: program lain sedang membaca basis data "
                                            "proyek ini; tutup program itu lalu coba lagi"));
  EXPECT_EQ(screen.noticeColour(), dangerText(ZelkThemeContext::palette()));
  // The notice alone does not show that the project is back, so its id is waited for before the
  // session is inspected.
  ASSERT_TRUE(waitUntil([&] { return container->read(currentProjectIdProvider) == saga.id(); }));
  EXPECT_EQ(registered(), before);
  const std::shared_ptr<ProjectSession>* open = container->read(projectSessionProvider).valueOrNull();
  // Two separate cases: the outer pointer is null when the provider holds no value, the inner one
  // when it holds a value but no session.
  ASSERT_TRUE(open != nullptr && *open != nullptr);
  EXPECT_FALSE((*open)->database().isClosed());
  EXPECT_EQ(container->read(currentProjectProvider), saga);
  ASSERT_EQ(diagnostics.texts().size(), 1);
  EXPECT_TRUE(diagnostics.texts().front().contains(QStringLiteral("The database's log stays beside it after the close")))
      << diagnostics.texts().front().toStdString();

  // Once the viewer is closed the same move goes through, and says so in
  // a plain line.
  sqlite3_close_v2(viewer);
  dialogs->answer(folder(QStringLiteral("Elsewhere")));
  choose(cardOf(saga), QStringLiteral("move"));
  // The refusal may still be on screen, so the wait is for the success wording and not just for
  // some text.
  ASSERT_TRUE(waitUntil([&] { return screen.notice().startsWith(QStringLiteral("Proyek dipindah ke ")); }));
  EXPECT_NE(screen.noticeColour(), dangerText(ZelkThemeContext::palette()));
  // The model was read before the move, so its path is still the old place, which must be gone
  // now.
  EXPECT_FALSE(QFileInfo(saga.localPath()).exists());
}

}  // namespace
}  // namespace zelk
