// The resilience centre as a user meets it: what each view says, which
// actions it offers when, and what pressing them does.
#include "features/project_resilience/presentation/project_resilience_view.h"
#include "project_store/persistence/project_trash_service.h"
#include "resilience/centre_screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;
using testing::writeTextFile;

using CentreScreen = testing::CentreScreenTest;

// Checks the resilience centre as it appears on screen: first the size text and the column layout
// by themselves, then the whole workspace screen over projects the fixture opens. The screen tests
// share one path: show a view, wait for the first scan to settle, press buttons found by object
// name, answer the dialog, then read the lines, icons and notice back. Scans and actions end on
// later turns of the event loop, so results are read after a wait. Settling needs a snapshot as
// well as an idle screen, while after a press the tests wait for idleness or for a notice.
TEST(ResilienceSizeText, UsesOneDecimalFromAKilobyteOn) {
  // The unit is chosen before rounding: 1048575 bytes are still below a megabyte, and 1023.999 KB
  // rounds to "1024.0 KB". The last value is two and a half times 1073741824; the LL suffix keeps
  // the product from overflowing a 32-bit int.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 B"},           {1023, "1023 B"},          {1024, "1.0 KB"},
      {1536, "1.5 KB"},     {1048575, "1024.0 KB"},    {1048576, "1.0 MB"},
      {1073741823, "1024.0 MB"}, {1073741824, "1.0 GB"}, {5LL * 1073741824 / 2, "2.5 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatResilienceBytes(bytes), text) << bytes;
}

TEST(ResilienceCentreLayout, LinesTakeThreeColumnsFrom900AvailablePixels) {
  ProjectResilienceCenterScreen screen;
  screen.setContent({"Project Storage", {{"a"}, {"b"}, {"c"}, {"d"}}, {}, {}, false, std::nullopt});
  screen.show();
  // The column keeps 24 pixels of padding on either side.
  for (const auto& [width, columns] : {std::pair{947, 1}, std::pair{948, 3}, std::pair{600, 1}, std::pair{1280, 3}}) {
    // A width of 947 leaves 899 pixels after the padding and gives one column; 948 leaves 900 and
    // gives three. Shrinking to 600 after that checks that the columns fold back as well.
    screen.resize(width, 600);
    testing::drainEvents();
    EXPECT_EQ(screen.columnCount(), columns) << width;
  }
}

TEST_F(CentreScreen, WithoutAProjectEveryViewAsksForOneAndCannotScan) {
  for (const ProjectResilienceView view : kProjectResilienceViews) {
    SCOPED_TRACE(resilienceViewRoute(view).toStdString());
    auto screen = show(view);
    // Waiting with settle would not do here: it needs a snapshot, and there is no project to scan.
    testing::drainEvents();
    const ProjectResilienceCenterScreen::Content& content = screen->centre()->content();
    // The general title replaces each view's own one while no project is open.
    EXPECT_EQ(content.title, "Project Resilience");
    EXPECT_EQ(content.lineTexts(), QStringList{"No active project"});
    EXPECT_EQ(shownStates(*screen), QStringLiteral("n"));
    EXPECT_EQ(content.message, QStringLiteral("Open a project before using diagnostics and recovery tools."));
    EXPECT_TRUE(content.actions.empty());
    EXPECT_FALSE(enabled(*screen, "resilience-scan-again"));
  }
}

TEST_F(CentreScreen, EachViewDrawsItsLinesAndActionsFromTheScan) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString root = session->package().root();
  // 1536 bytes are 1.5 KB, the figure expected both in the cache view and in the cache category of
  // the storage view.
  writeTextFile(root + "/cache/preview.bin", QByteArray(1536, 'c'));
  writeTextFile(root + "/assets/images/orphan.png", "orphan");

  struct Case {
    ProjectResilienceView view;
    QString title;
    QStringList lines;  // a line ending in "*" is compared up to the star
    // The icon beside each line: g(ood, a check), a(ttention, a warning),
    // n(eutral, a plain mark).
    QString states;
    QStringList actions;  // labels, "!" first when enabled
  };
  // The states string holds one letter per line, in the same order: "ggan" is a check for the
  // manifest and the database, a warning for portability and a plain mark for storage. An action
  // without "!" is shown but disabled, such as Restore Latest Backup while there is no backup.
  const Case cases[] = {
      {ProjectResilienceView::diagnostics,
       "Project Diagnostics",
       {"Manifest: valid", "Database: healthy", "Portable: needs attention", "Storage: *"},
       "ggan",
       {}},
      {ProjectResilienceView::repair,
       "Project Repair",
       {"Missing files: 0", "Orphan files: 1", "External dependencies: 0"},
       "gag",
       {"!Move Orphans to Trash"}},
      {ProjectResilienceView::backups,
       "Project Backups",
       {"Available backups: 0", "Database: *B"},
       "an",
       {"!Create Backup", "Restore Latest Backup"}},
      {ProjectResilienceView::exportPackage,
       "Project Export",
       {"Manifest", "Database", "Managed assets", "Cache excluded"},
       "gggg",
       {"!Export Portable Package"}},
      {ProjectResilienceView::importPackage,
       "Project Import",
       {"Archive path: not selected", "Import mode: copy with a new project ID"},
       "nn",
       {"!Enter Archive Path", "Import as Copy"}},
      {ProjectResilienceView::cache,
       "Project Cache",
       {"Cache size: 1.5 KB", "Safe to regenerate after deletion"},
       "nn",
       {"!Clear Cache"}},
      {ProjectResilienceView::trash, "Project Trash", {"Trash items: 0"}, "n", {"Restore Latest", "Empty Trash"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    // Each case gets a screen of its own, so its lines come from that screen's scan and not from a
    // view shown before.
    auto screen = show(c.view);
    ASSERT_TRUE(settle(*screen));
    const ProjectResilienceCenterScreen::Content& content = screen->centre()->content();
    EXPECT_EQ(content.title, c.title);
    const QStringList shown = content.lineTexts();
    // Has to stop the test on a mismatch, because the loop below indexes shown by the expected
    // lines.
    ASSERT_EQ(shown.size(), c.lines.size()) << shown.join(" | ").toStdString();
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
      const QString& expected = c.lines[i];
      if (expected.contains('*')) {
        // The star splits a line into a required start and end. "Database: *B" must end in B,
        // whatever the size, while "Storage: *" leaves an empty end that matches anything.
        const QStringList parts = expected.split('*');
        EXPECT_TRUE(shown[i].startsWith(parts[0]) && shown[i].endsWith(parts[1])) << shown[i].toStdString();
      } else {
        EXPECT_EQ(shown[i], expected);
      }
    }
    EXPECT_EQ(shownStates(*screen), c.states);
    QStringList actions;
    for (const ProjectResilienceAction& action : content.actions) {
      // An action without a handler is a disabled one.
      actions << (action.onPressed ? "!" : "") + action.label;
    }
    EXPECT_EQ(actions, c.actions);
    EXPECT_TRUE(enabled(*screen, "resilience-scan-again"));
  }

  // Storage: the total, the ten categories in their order, then the largest
  // files (fewer than five here would still be listed).
  auto storage = show(ProjectResilienceView::storage);
  ASSERT_TRUE(settle(*storage));
  const QStringList lines = CentreScreen::lines(*storage);
  // Twelve is the total, ten categories and at least one file; the upper bound of 16 at the end
  // allows five files. Stopping here keeps the fixed indexes below in range.
  ASSERT_GE(lines.size(), 12);
  EXPECT_TRUE(lines[0].startsWith("Total: "));
  QStringList categories;
  for (qsizetype i = 1; i <= 10; ++i) categories << lines[i].section(':', 0, 0);
  EXPECT_EQ(categories, QStringList({"database", "reference", "image", "video", "audio", "generated", "export",
                                     "backup", "cache", "other"}));
  // Cache is the ninth category and the total takes index 0, so it stands at index 9. The files
  // begin at index 11, the largest first.
  EXPECT_EQ(lines[9], "cache: 1.5 KB");
  EXPECT_EQ(lines[11].section(':', 0, 0), "database/project.db");
  EXPECT_LE(lines.size(), 16);
}

TEST_F(CentreScreen, EmptyingTheTrashAsksFirstAndReportsTheCount) {
  const std::shared_ptr<ProjectSession> session = openNew();
  const QString file = session->package().root() + "/assets/images/old.png";
  writeTextFile(file, "old");
  // Goes through the trash service, so a proper record exists before the screen makes its first
  // scan.
  blockingWait(ProjectTrashService(session->package()).moveToTrash(file));

  auto screen = show(ProjectResilienceView::trash);
  ASSERT_TRUE(settle(*screen));
  EXPECT_EQ(lines(*screen), QStringList{"Trash items: 1"});
  ASSERT_TRUE(enabled(*screen, "resilience-action-empty-trash"));

  button(*screen, "resilience-action-empty-trash")->click();
  ASSERT_TRUE(answer(*screen, "empty-trash-dialog", "-cancel"));
  ASSERT_TRUE(idle(*screen));
  EXPECT_EQ(lines(*screen), QStringList{"Trash items: 1"});
  // Cancelling leaves no notice, which is why the wait after confirming can rely on one appearing.
  EXPECT_EQ(screen->notice(), std::nullopt);

  button(*screen, "resilience-action-empty-trash")->click();
  ASSERT_TRUE(answer(*screen, "empty-trash-dialog", "-confirm"));
  // Waiting for idleness alone could be satisfied before the confirmed action has begun; the
  // notice shows that it has run.
  ASSERT_TRUE(waitUntil([&] { return screen->notice().has_value() && !screen->isBusy(); }));
  EXPECT_EQ(screen->notice(), QStringLiteral("Permanently removed 1 trash items."));
  EXPECT_EQ(lines(*screen), QStringList{"Trash items: 0"});
  EXPECT_FALSE(enabled(*screen, "resilience-action-empty-trash"));
  EXPECT_FALSE(enabled(*screen, "resilience-action-restore-latest"));
}

TEST_F(CentreScreen, ABackupMadeHereEnablesItsRestore) {
  openNew();
  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));
  EXPECT_FALSE(enabled(*screen, "resilience-action-restore-latest-backup"));

  button(*screen, "resilience-action-create-backup")->click();
  // Checked straight after the click with no events run in between: the press itself has to mark
  // the screen busy and disable the buttons, or a second press could start another action.
  EXPECT_TRUE(screen->isBusy());
  EXPECT_FALSE(enabled(*screen, "resilience-action-create-backup"));
  EXPECT_FALSE(enabled(*screen, "resilience-scan-again"));
  ASSERT_TRUE(idle(*screen));
  ASSERT_TRUE(screen->notice().has_value());
  EXPECT_TRUE(screen->notice()->startsWith("Backup created: ")) << screen->notice()->toStdString();
  // The new count appears without pressing Scan Again. value(0) gives an empty string if there are
  // no lines, so the check fails instead of reading out of range.
  EXPECT_EQ(lines(*screen).value(0), "Available backups: 1");
  EXPECT_TRUE(enabled(*screen, "resilience-action-restore-latest-backup"));
}

TEST_F(CentreScreen, ABackupLeavesOutALinkLeadingOutOfTheProjectAndSaysSo) {
  const std::shared_ptr<ProjectSession> session = openNew();
  QTemporaryDir outside;
  writeTextFile(outside.filePath("notes.txt"), "elsewhere");
  // The link lies inside the package but its target is in another temporary folder. The backup is
  // still made; the link is left out and named in the notice.
  ASSERT_TRUE(QFile::link(outside.filePath("notes.txt"), session->package().root() + "/assets/notes.txt"));
  auto screen = show(ProjectResilienceView::backups);
  ASSERT_TRUE(settle(*screen));

  button(*screen, "resilience-action-create-backup")->click();
  ASSERT_TRUE(idle(*screen));
  // The folder's name is made by the backup, so it is read from the disk to build the expected
  // notice.
  const QStringList folders =
      QDir(session->package().backupDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(folders.size(), 1);
  EXPECT_EQ(screen->notice(), "Backup created: " + session->package().backupDirectory() + "/" + folders[0] +
                                  " (links left out: assets/notes.txt)");
  EXPECT_EQ(lines(*screen).value(0), "Available backups: 1");
}

TEST_F(CentreScreen, AnotherProjectIsScannedAndTheSameOneIsNot) {
  const QString first = createPackage().projectId();
  const QString second = createPackage().projectId();
  open(first);
  auto screen = show(ProjectResilienceView::trash);
  ASSERT_TRUE(settle(*screen));
  int scans = 0;
  // Counts change signals sent while the screen is busy, and one scan may send several. The number
  // is therefore only compared with zero, never taken as an exact number of scans.
  QObject::connect(screen.get(), &ProjectResilienceWorkspaceScreen::changed, screen.get(), [&] {
    if (screen->isBusy()) ++scans;
  });

  // Closed and opened again: the same id keeps the snapshot.
  closeProject();
  testing::drainEvents();
  EXPECT_EQ(lines(*screen), QStringList{"No active project"});
  open(first);
  testing::drainEvents();
  ASSERT_TRUE(idle(*screen));
  // No scan ran, so the trash line shown next comes from the snapshot kept for this project id.
  EXPECT_EQ(scans, 0);
  EXPECT_EQ(lines(*screen), QStringList{"Trash items: 0"});

  const QString file = root() + "/" + second + ".zelkproject/assets/a.png";
  writeTextFile(file, "a");
  // Fills the second project's trash while that project is closed. The first has no trash items,
  // so a count of 1 can only come from scanning the second.
  blockingWait(ProjectTrashService(ProjectPackage(second, root() + "/" + second + ".zelkproject")).moveToTrash(file));
  open(second);
  // The screen may still be idle just after opening, so the wait also needs to have seen a scan
  // begin.
  ASSERT_TRUE(waitUntil([&] { return scans > 0 && !screen->isBusy(); }));
  EXPECT_EQ(lines(*screen), QStringList{"Trash items: 1"});
}

TEST_F(CentreScreen, TheArchivePathIsChosenInADialogAndAFailedImportIsReported) {
  openNew();
  auto screen = show(ProjectResilienceView::importPackage);
  ASSERT_TRUE(settle(*screen));
  EXPECT_FALSE(enabled(*screen, "resilience-action-import-as-copy"));

  button(*screen, "resilience-action-enter-archive-path")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLineEdit*>("archive-path-dialog-field") != nullptr; }));
  // Blanks are trimmed away, so confirming them leaves the archive path empty.
  screen->findChild<QLineEdit*>("archive-path-dialog-field")->setText("   ");
  ASSERT_TRUE(answer(*screen, "archive-path-dialog", "-use"));
  EXPECT_EQ(screen->archivePath(), "");

  // No such file is made, so the import is bound to fail. The button is enabled all the same,
  // because it depends on a path having been entered and not on the file existing.
  const QString archive = root() + "/missing.zelkproject";
  button(*screen, "resilience-action-enter-archive-path")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QLineEdit*>("archive-path-dialog-field") != nullptr; }));
  // The spaces on either side must be gone from the path shown afterwards.
  screen->findChild<QLineEdit*>("archive-path-dialog-field")->setText("  " + archive + " ");
  ASSERT_TRUE(answer(*screen, "archive-path-dialog", "-use"));
  EXPECT_EQ(lines(*screen).value(0), "Archive path: " + archive);
  ASSERT_TRUE(enabled(*screen, "resilience-action-import-as-copy"));

  button(*screen, "resilience-action-import-as-copy")->click();
  ASSERT_TRUE(idle(*screen));
  ASSERT_TRUE(screen->notice().has_value());
  // The failure ends as a notice on an idle screen, and the chosen path stays so that it can be
  // corrected or tried again.
  EXPECT_TRUE(screen->notice()->startsWith("Operation failed: ")) << screen->notice()->toStdString();
  EXPECT_EQ(lines(*screen).value(0), "Archive path: " + archive);
}

}  // namespace
}  // namespace zelk
