// The workspace tells of a log set aside beside the open project's database
// until the user dismisses it: the folder named, what the log holds, the
// folder shown, and after a dismissal the file is still there but the
// notice is gone, also at the next open.
#include "database/sql/database_log.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/workspace/presentation/set_aside_log_texts_dialog.h"
#include "features/workspace/presentation/set_aside_logs_notice.h"
#include "shell/set_aside_log_arrangement.h"
#include "shell/shell_fixture.h"
#include "core/async/worker.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"

#include <QClipboard>
#include <QAbstractItemModel>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

// Arranges set-aside logs beside a project's database, opens the project and checks what
// SetAsideLogsNotice makes of them. A log comes from a killed copy and is set aside by the open
// itself, or stands in a list file written by hand; both are laid down while the project is
// closed, and one test lists two more through sql once it is open. The notice is built last. It
// reads the list on a worker, so the tests wait until it is shown or has stopped reading before
// they look at its contents.
class SetAsideLogsNoticeTest : public ShellTest {
 protected:
  std::shared_ptr<ProjectSession> open(const QString& projectId) {
    return blockingWait(container->notifier(projectSessionProvider)->openProject(projectId));
  }
  void close() { blockingWait(container->notifier(projectSessionProvider)->closeProject()); }
};

TEST_F(SetAsideLogsNoticeTest, TellsOfTheSetAsideLogUntilDismissed) {
  const ProjectPackage package = createPackage();
  const QString databaseFile = package.databaseFile();
  {
    // Nothing listed: nothing shown.
    open(package.projectId());
    SetAsideLogsNotice notice(*container);
    // Waits for the read to end, not for the notice to be hidden: it is hidden before the read as
    // well, so such a wait would pass at once and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !notice.isReading(); }));
    EXPECT_TRUE(notice.isHidden());
    close();
  }
  QTemporaryDir scratch;
  bringInACopysLog(databaseFile, scratch.path());
  open(package.projectId());
  // Kept from before the dismissal, because the path is needed again once the list no longer has
  // it.
  const std::vector<sql::SetAsideLog> listed = sql::setAsideLogs(databaseFile);
  ASSERT_EQ(listed.size(), 1u);

  SetAsideLogsNotice notice(*container);
  QStringList shownFolders;
  notice.setShowFolder([&shownFolders](const QString& folder) { shownFolders << folder; });
  ASSERT_TRUE(waitUntil([&] { return !notice.isHidden(); }));
  // File names in the label carry joiners that keep them unbroken. They are taken out first, or a
  // search for the plain name could miss.
  const QString message =
      withoutJoiners(notice.findChild<QLabel*>(QStringLiteral("set-aside-logs-message"))->text());
  const QString folder = QFileInfo(databaseFile).absolutePath();
  EXPECT_TRUE(message.contains(QStringLiteral("when the project was opened"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("not applied"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QFileInfo(listed.front().path).fileName())) << message.toStdString();
  EXPECT_TRUE(message.contains(folder)) << message.toStdString();

  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-show-folder"))->click();
  EXPECT_EQ(shownFolders, QStringList{folder});

  auto* details = notice.findChild<QLabel*>(QStringLiteral("set-aside-logs-details"));
  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-what"))->click();
  waitUntil([&] { return !details->isHidden(); });
  // Three, from the three INSERT statements that bringInACopysLog() runs by default.
  EXPECT_TRUE(details->text().contains(QStringLiteral("3 saved changes"))) << details->text().toStdString();
  EXPECT_TRUE(details->text().contains(QStringLiteral("last written "))) << details->text().toStdString();
  // The texts it holds are read from copies; done before the close.
  auto* texts = notice.findChild<SetAsideLogTextsDialog*>();
  ASSERT_NE(texts, nullptr);
  EXPECT_TRUE(waitUntil([&] { return texts->findChild<QLabel*>(QStringLiteral("set-aside-log-texts-log")) != nullptr; }));

  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-dismiss"))->click();
  EXPECT_TRUE(waitUntil([&] { return notice.isHidden(); }));
  EXPECT_TRUE(QFileInfo::exists(listed.front().path)) << "dismissed, never deleted";
  close();
  open(package.projectId());
  SetAsideLogsNotice reopened(*container);
  ASSERT_TRUE(waitUntil([&] { return !reopened.isReading(); }));
  EXPECT_TRUE(reopened.isHidden());
  close();
}

// Counts the lists written in place of `name` in `folder` (each write of
// the list is a rename into place), as the kernel reports them. The moves
// out of the temporary name are watched too: the kernel folds a note into
// the one before it when both are the same.
class ListWrites {
 public:
  // Non-blocking, so that count() can read until nothing is left instead of hanging on an empty
  // queue. Only moves made after the watch is set are reported, so this has to be built after the
  // arranging writes and before the one to be counted.
  ListWrites(const QString& folder, QString name)
      : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(std::move(name)) {
    inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_MOVED_TO);
  }
  ~ListWrites() { ::close(m_fd); }
  // Empties the queue and answers the total since construction, not since the last call. A read
  // that gives nothing, -1 on an empty queue, ends the loop.
  int count() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
      if (got <= 0) return m_count;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The name is there only when len is above 0. It is padded with zero bytes, so it is read
        // up to the first of them and not for len bytes.
        if ((event->mask & IN_MOVED_TO) != 0 && event->len > 0 && QString::fromUtf8(event->name) == m_name) ++m_count;
        // Records differ in length: the header is 16 bytes and len counts the padded name, so a
        // name held in 32 bytes puts the next record 48 bytes further on.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int m_fd;
  QString m_name;
  int m_count = 0;
};

TEST_F(SetAsideLogsNoticeTest, DismissTakesEveryListedLogOffInOneWriteOfTheList) {
  const ProjectPackage package = createPackage();
  const QString databaseFile = package.databaseFile();
  open(package.projectId());
  // Closed before the copy is made: bringInACopysLog() copies the database and its .log-owner but
  // no live -wal, so commits still in that log would be missing from the copy.
  close();
  QTemporaryDir scratch;
  bringInACopysLog(databaseFile, scratch.path());
  open(package.projectId());
  ASSERT_EQ(sql::setAsideLogs(databaseFile).size(), 1U);
  // Two more, listed as the open lists them.
  for (const char* stamp : {"2", "3"}) {
    // Both rounds use the one incoming name, and QFile::copy() does not overwrite, so the second
    // copy needs the name to be free again after the first log was set aside.
    const QString log = databaseFile + QStringLiteral("-wal.incoming");
    QFile::copy(sql::setAsideLogs(databaseFile).front().path, log);
    sql::setLogAsideListed(databaseFile, log, databaseFile + QStringLiteral("-wal.unfitting-") + QLatin1String(stamp),
                           QStringLiteral("open"));
  }
  ASSERT_EQ(sql::setAsideLogs(databaseFile).size(), 3U);

  SetAsideLogsNotice notice(*container);
  ASSERT_TRUE(waitUntil([&] { return !notice.isHidden(); }));
  // Set up after the three logs are listed, so that the writes which listed them are not counted
  // with the dismissal's.
  ListWrites writes(QFileInfo(databaseFile).absolutePath(), QFileInfo(databaseFile).fileName() +
                                                               QStringLiteral(".set-aside-logs"));
  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-dismiss"))->click();
  EXPECT_TRUE(waitUntil([&] { return notice.isHidden(); }));
  EXPECT_EQ(writes.count(), 1);
  // One write could also have taken a single log off; the empty list shows that it took all three.
  EXPECT_TRUE(sql::setAsideLogs(databaseFile).empty());
  close();
}

// A list as a shared archive may carry, one entry for each file, each file
// there; answers the files.
QStringList listLogsBeside(const QString& databaseFile, int count) {
  const QString folder = QFileInfo(databaseFile).absolutePath();
  QStringList files;
  QByteArray list = "[";
  for (int i = 0; i < count; ++i) {
    // The numbers follow one another and have the same count of digits: 3001 files end in 0000 to
    // 3000, so no name repeats and none is part of another.
    const QString name = QFileInfo(databaseFile).fileName() + QStringLiteral("-wal.unfitting-%1").arg(1700000000000000LL + i);
    QFile log(folder + QLatin1Char('/') + name);
    if (log.open(QIODevice::WriteOnly)) log.write("log");
    files << log.fileName();
    // The comma goes before every entry but the first, so the list stays valid JSON, and a count
    // of 0 gives []. Names are put in unescaped, which suits names without quotes or backslashes.
    list += (i > 0 ? "," : "") + QByteArray(R"({"file":")") + name.toUtf8() + R"(","setAsideAt":1,"by":"open"})";
  }
  QFile file(databaseFile + QStringLiteral(".set-aside-logs"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(list + "]");
  return files;
}

// However many logs are listed, the UI thread reads none of the list and
// lays out a few names with a count; "Show all" lists every one in a view
// that makes only the lines it shows.
TEST_F(SetAsideLogsNoticeTest, AListOfAnyLengthIsReadOffTheUiThreadAndNamedInBrief) {
  const ProjectPackage package = createPackage();
  const QString databaseFile = package.databaseFile();
  open(package.projectId());
  close();
  constexpr int kListed = 3001;
  const QStringList files = listLogsBeside(databaseFile, kListed);
  open(package.projectId());
  std::unique_ptr<SetAsideLogsNotice> notice;
  {
    // Every worker held: the list is read by none.
    const std::size_t workers = async::workerThreadLimit();
    // One job for each worker thread, all confirmed running, leaves no thread free, so a read
    // posted by the notice has to queue. The notice is built inside this block but owned outside
    // it, since it is shown only after the workers are free again.
    HeldWorkers held(workers, [](std::function<void()> job) { async::postToWorker(std::move(job)); });
    ASSERT_TRUE(held.waitUntilRunning(workers));
    notice = std::make_unique<SetAsideLogsNotice>(*container);
    EXPECT_TRUE(notice->isHidden()) << "the list was read on the UI thread";
  }
  ASSERT_TRUE(waitUntil([&] { return !notice->isHidden(); }));
  notice->resize(900, notice->heightForWidth(900));
  const QString message =
      withoutJoiners(notice->findChild<QLabel*>(QStringLiteral("set-aside-logs-message"))->text());
  EXPECT_TRUE(message.startsWith(QStringLiteral("3001 logs of changes"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral(" and %1 more in the folder ").arg(kListed - SetAsideLogsNotice::kNamed)))
      << message.toStdString();
  int named = 0;
  // Each file adds one at most, and the sum must be exactly kNamed, so neither a longer message
  // nor a missing name passes.
  for (const QString& file : files) named += message.contains(QFileInfo(file).fileName()) ? 1 : 0;
  EXPECT_EQ(named, SetAsideLogsNotice::kNamed);

  auto* all = notice->findChild<QPushButton*>(QStringLiteral("set-aside-logs-all"));
  ASSERT_FALSE(all->isHidden());
  all->click();
  auto* dialog = notice->window()->findChild<QDialog*>(QStringLiteral("set-aside-logs-all-dialog"));
  ASSERT_NE(dialog, nullptr);
  auto* list = dialog->findChild<QListView*>(QStringLiteral("set-aside-logs-all-list"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->uniformItemSizes()) << "lines laid out one by one";
  ASSERT_EQ(list->model()->rowCount(), kListed);
  // Row 3000 is the last of 3001. That it carries the last file's name shows that the view keeps
  // the list's order and cuts nothing off.
  EXPECT_EQ(list->model()->index(kListed - 1, 0).data().toString(), QFileInfo(files.last()).fileName());
  dialog->close();
  notice.reset();
  close();
}

TEST_F(SetAsideLogsNoticeTest, WhatItHoldsShowsTheLogsDraftBesideTheProjectsAndCopiesIt) {
  const ProjectPackage package = createPackage();
  const QString databaseFile = package.databaseFile();
  open(package.projectId());
  close();
  const QString saved = QStringLiteral("The lamps were lit.");
  const QString later = QStringLiteral("The lamps were lit. Nobody came — not even the ferryman’s dog.");
  // Written into the project before it is copied, so that the row is in both and the log's UPDATE
  // has a draft to change.
  runClosedSession(databaseFile,
                   {QStringLiteral("INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, "
                                   "created_at, updated_at) VALUES ('s1', 'st1', 'c1', 'Arrival', 1, 0, 0)"),
                    QStringLiteral("INSERT INTO scene_beats (id, scene_id, beat_type, content) "
                                   "VALUES ('s1_draft', 's1', 'draft', '%1')")
                        .arg(saved)});
  QTemporaryDir scratch;
  bringInACopysLog(databaseFile, scratch.path(),
                   {QStringLiteral("UPDATE scene_beats SET content = '%1' WHERE id = 's1_draft'").arg(later)});
  open(package.projectId());
  SetAsideLogsNotice notice(*container);
  ASSERT_TRUE(waitUntil([&] { return !notice.isHidden(); }));

  notice.findChild<QPushButton*>(QStringLiteral("set-aside-logs-what"))->click();
  auto* dialog = notice.findChild<SetAsideLogTextsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  auto* status = dialog->findChild<QLabel*>(QStringLiteral("set-aside-log-texts-status"));
  EXPECT_TRUE(status->text().startsWith(QStringLiteral("Reading"))) << status->text().toStdString();
  QPushButton* copy = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    copy = dialog->findChild<QPushButton*>(QStringLiteral("set-aside-log-text-copy"));
    return copy != nullptr;
  }));
  EXPECT_TRUE(status->isHidden());
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("set-aside-log-text-place"))->text(),
            QStringLiteral("Scene beat of Story scene “Arrival” · Content"));
  EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QStringLiteral("set-aside-log-text-in-log"))->toPlainText(), later);
  EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QStringLiteral("set-aside-log-text-in-project"))->toPlainText(),
            saved);
  // A known other value, so that text already on the clipboard cannot pass for the copy.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), later);
  close();
}

}  // namespace
}  // namespace zelk::testing
