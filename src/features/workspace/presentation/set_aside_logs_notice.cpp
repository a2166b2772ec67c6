/*
 * Shows a warning frame about the logs listed beside the open project's database and starts the
 * actions on them. refresh takes the database path from the watched session, draws a new
 * generation and launches readList; the list is read and condensed by Listed::of on the worker,
 * then showListed turns it into the message. The buttons work from m_databaseFile, m_paths and
 * m_fileNames as that read last left them, and hand on copies, so a later refresh does not alter
 * work under way. The coroutines hold the notice by QPointer and test it after their co_await,
 * since it may be deleted while the worker runs.
 */
#include "features/workspace/presentation/set_aside_logs_notice.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/state/provider_watcher.h"
#include "database/sql/database_log.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/workspace/presentation/set_aside_log_texts_dialog.h"
#include "features/workspace/presentation/workspace_notice_band.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zelk {

namespace {

// An unknown or empty value gets the wording for an open, so a log still yields a phrase for the
// message.
QString foundWhen(const QString& by) {
  if (by == QLatin1String("copy")) return QStringLiteral("while a backup or an export was taken");
  if (by == QLatin1String("move")) return QStringLiteral("while the project was moved");
  if (by == QLatin1String("restore")) return QStringLiteral("while a backup was restored");
  return QStringLiteral("when the project was opened");
}

// Qt counts in milliseconds, so the last three digits are dropped: 2500999 becomes 2500. The time
// shown is local.
QString timeText(std::int64_t microseconds) {
  return QDateTime::fromMSecsSinceEpoch(microseconds / 1000).toString(QStringLiteral("d MMM yyyy, HH:mm"));
}

// What the worker found in one log. A non-empty failure means contents was left at its defaults,
// so failure is tested first.
struct Described {
  QString name;
  sql::LogContents contents;
  QString failure;
};

}  // namespace

// The whole list is gone through on the worker that read it: the UI thread
// only takes what it shows, whatever the list's length.
SetAsideLogsNotice::Listed SetAsideLogsNotice::Listed::of(const std::vector<sql::SetAsideLog>& logs) {
  Listed listed;
  listed.paths.reserve(static_cast<qsizetype>(logs.size()));
  listed.fileNames.reserve(static_cast<qsizetype>(logs.size()));
  for (const sql::SetAsideLog& log : logs) {
    listed.paths.push_back(log.path);
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole path;
    // "/a/b.log" gives 2, and mid(3) leaves "b.log".
    listed.fileNames.push_back(log.path.mid(log.path.lastIndexOf(QLatin1Char('/')) + 1));
    // Only the first kNamed logs are quoted, while paths and fileNames take them all; showListed
    // counts the rest from that difference.
    if (listed.named.size() < kNamed) {
      listed.named.push_back(QStringLiteral("“") + unbrokenName(listed.fileNames.back()) + QStringLiteral("”"));
    }
    const QString when = foundWhen(log.by);
    // Each phrase is kept once, in the order first met. foundWhen has four answers, so this search
    // stays short however long the list is.
    if (!listed.whens.contains(when)) listed.whens.push_back(when);
  }
  return listed;
}

SetAsideLogsNotice::SetAsideLogsNotice(ProviderContainer& providers, QWidget* parent)
    : QFrame(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_showFolder([](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }) {
  setObjectName(QStringLiteral("set-aside-logs-notice"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("Changes kept aside, not applied"), this);
  title->setObjectName(QStringLiteral("set-aside-logs-title"));
  title->setWordWrap(true);
  setTextRole(title, ZelkTextRole::titleSmall);
  m_fold = new QPushButton(QStringLiteral("Hide"), this);
  m_fold->setObjectName(QStringLiteral("set-aside-logs-fold"));
  setButtonVariant(m_fold, QStringLiteral("text"));
  connect(m_fold, &QPushButton::clicked, this, [this] { setFolded(!m_folded); });
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  heading->addWidget(title, 1);
  heading->addWidget(m_fold);
  column->addLayout(heading);
  m_message = new QLabel(this);
  m_message->setObjectName(QStringLiteral("set-aside-logs-message"));
  m_message->setWordWrap(true);
  m_message->setTextFormat(Qt::PlainText);
  m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(m_message, ZelkTextRole::bodyMedium);
  copyNamesAsWritten(m_message);
  column->addWidget(m_message);
  m_details = new QLabel(this);
  m_details->setObjectName(QStringLiteral("set-aside-logs-details"));
  m_details->setWordWrap(true);
  m_details->setTextFormat(Qt::PlainText);
  m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(m_details, ZelkTextRole::bodySmall);
  m_details->hide();
  column->addWidget(m_details);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  auto* show = new QPushButton(QStringLiteral("Show folder"), this);
  show->setObjectName(QStringLiteral("set-aside-logs-show-folder"));
  connect(show, &QPushButton::clicked, this, [this] {
    // setShowFolder may have stored an empty function, and calling one would throw.
    if (!m_databaseFile.isEmpty() && m_showFolder) m_showFolder(QFileInfo(m_databaseFile).absolutePath());
  });
  m_all = new QPushButton(QStringLiteral("Show all"), this);
  m_all->setObjectName(QStringLiteral("set-aside-logs-all"));
  m_all->hide();
  connect(m_all, &QPushButton::clicked, this, [this] { showAll(); });
  auto* what = new QPushButton(QStringLiteral("What it holds"), this);
  what->setObjectName(QStringLiteral("set-aside-logs-what"));
  connect(what, &QPushButton::clicked, this, [this] {
    // Plain launch: a log that cannot be read is said so on its line.
    async::launch(describe(QPointer<SetAsideLogsNotice>(this), m_paths));
    // Over the window, not inside the notice, whose colours are its own;
    // closed with it.
    auto* texts = new SetAsideLogTextsDialog(m_databaseFile, m_paths, window());
    // The dialog's parent is the window, which outlives the notice, so it needs both its own
    // deletion on close and the connection to the notice's destroyed signal.
    texts->setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QObject::destroyed, texts, &QWidget::close);
    // open returns at once, so the dialog and describe run side by side, each reading the logs for
    // itself.
    texts->open();
  });
  auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
  dismiss->setObjectName(QStringLiteral("set-aside-logs-dismiss"));
  // The local button hides the method of the same name inside this lambda, hence the explicit
  // this.
  connect(dismiss, &QPushButton::clicked, this, [this] { this->dismiss(); });
  row->addWidget(show);
  row->addWidget(m_all);
  row->addWidget(what);
  // Index 1 lies between the title, at 0, and the fold button, which moves to the end of the line.
  row->addWidget(dismiss);
  // On the title's line: the notice shares a band with others, and folded
  // it keeps what can be done.
  heading->insertLayout(1, row);

  paintAsWarningNotice(this);
  // Comes last because the read it sets off ends by writing to m_message and m_all, which must
  // exist by then.
  m_watcher->refreshNow();
}

// Folded to its title and buttons: the message goes, and what it holds
// comes back as it was.
void SetAsideLogsNotice::setFolded(bool folded) {
  // A second fold in a row must stop here: the details are hidden already, so m_detailsFolded
  // would be overwritten with false and unfolding would not bring them back.
  if (folded == m_folded) return;
  m_folded = folded;
  m_message->setVisible(!folded);
  if (folded) {
    // isHidden tells whether the label itself was hidden. isVisible would also be false when only
    // a parent is out of sight, and the details would be lost on unfolding.
    m_detailsFolded = !m_details->isHidden();
    m_details->hide();
  } else if (m_detailsFolded) {
    m_details->show();
  }
  m_fold->setText(folded ? QStringLiteral("Show") : QStringLiteral("Hide"));
}

void SetAsideLogsNotice::refresh() {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  const QString databaseFile = session != nullptr && *session ? (*session)->package().databaseFile() : QString();
  // Drawn before the early return below, so that closing the project also outdates a read still
  // under way.
  const GenerationCounter::Generation generation = m_reads.next();
  // Another project's logs are not shown while this one's are read.
  if (databaseFile != m_databaseFile) {
    // The buttons act on these lists, so they are emptied along with the message. When the path is
    // unchanged the old list stays up until the new one arrives, without a flicker.
    m_paths.clear();
    m_fileNames.clear();
    hide();
  }
  m_databaseFile = databaseFile;
  m_reading = !m_databaseFile.isEmpty();
  if (!m_reading) return;
  // Plain launch: a list that cannot be read is said so on the notice.
  async::launch(readList(QPointer<SetAsideLogsNotice>(this), m_databaseFile, generation));
}

// Static, with its arguments by value: the coroutine may outlive the notice, and its frame must
// own what it uses after the co_await.
QCoro::Task<void> SetAsideLogsNotice::readList(QPointer<SetAsideLogsNotice> self, QString databaseFile,
                                               GenerationCounter::Generation generation) {
  // The list may be long (its bound is 64 MiB) and each entry's file is
  // looked at: off the UI thread.
  auto read = [databaseFile] { return Listed::of(sql::setAsideLogs(databaseFile)); };
  Listed listed;
  // Carries the outcome out of the catch block; empty means the list was read.
  QString failure;
  try {
    listed = co_await async::runOnWorker(std::move(read));
  } catch (const ZelkException& error) {
    failure = error.userMessage();
  }
  // An outdated read leaves everything alone, m_reading included, since that flag now belongs to
  // the newer refresh. If A's read ends after a switch to B, its generation is no longer current
  // and A's logs are not shown.
  if (!self || !self->m_reads.isCurrent(generation)) co_return;
  self->m_reading = false;
  if (!failure.isEmpty()) {
    // An older list must not stay behind a message saying that none can be named, or the buttons
    // would still act on it.
    self->m_paths.clear();
    self->m_fileNames.clear();
    self->m_all->hide();
    self->m_message->setText(QStringLiteral("The list of logs set aside beside this project's database cannot be "
                                            "read, so they cannot be named here: ") +
                             failure);
    self->show();
    co_return;
  }
  self->showListed(std::move(listed));
}

// Runs on the UI thread with the result of the current read. An empty list hides the notice;
// otherwise the message is built anew and the notice shown, as refresh may have hidden it.
void SetAsideLogsNotice::showListed(Listed listed) {
  m_paths = std::move(listed.paths);
  m_fileNames = std::move(listed.fileNames);
  const QStringList& names = listed.named;
  const QStringList& whens = listed.whens;
  if (m_paths.isEmpty()) {
    hide();
    return;
  }
  // With 7 logs and kNamed at 5 this is 2, so the names end in "and 2 more" and "Show all"
  // appears; with 5 or fewer it is 0 and the button is hidden.
  const qsizetype unnamed = m_paths.size() - names.size();
  QString named = names.join(QStringLiteral(", "));
  if (unnamed > 0) named += QStringLiteral(" and %1 more").arg(unnamed);
  m_all->setVisible(unnamed > 0);
  const QString folder = unbrokenName(QDir::toNativeSeparators(QFileInfo(m_databaseFile).absolutePath()));
  const QString what = m_paths.size() == 1
                           ? QStringLiteral("A log of changes was found beside this project's database %1, but it "
                                            "was written for another copy of the database (a copy of the project, "
                                            "or a file put back by hand), so it was not applied. Nothing was "
                                            "deleted: it is kept as %2 in the folder %3.")
                           : QStringLiteral("%4 logs of changes were found beside this project's database %1, but "
                                            "they were written for other copies of the database (a copy of the "
                                            "project, or a file put back by hand), so they were not applied. "
                                            "Nothing was deleted: they are kept as %2 in the folder %3.");
  // The three-string arg fills its markers in one pass. With chained calls, a "%1" inside a file
  // name or folder could be taken for a marker by the next call.
  m_message->setText(what.arg(whens.join(QStringLiteral(" and ")), named, folder)
                         .replace(QStringLiteral("%4"), QString::number(m_paths.size())));
  show();
}

// Every listed name in a view that makes only the lines it shows.
void SetAsideLogsNotice::showAll() {
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("set-aside-logs-all-dialog"));
  dialog->setWindowTitle(QStringLiteral("Logs kept aside"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(this, &QObject::destroyed, dialog, &QWidget::close);
  auto* column = new QVBoxLayout(dialog);
  auto* heading = new QLabel(QStringLiteral("%1 logs kept aside in the folder of this project's database:")
                                 .arg(m_paths.size()),
                             dialog);
  heading->setWordWrap(true);
  setTextRole(heading, ZelkTextRole::bodyMedium);
  column->addWidget(heading);
  auto* list = new QListView(dialog);
  list->setObjectName(QStringLiteral("set-aside-logs-all-list"));
  // Lets the view measure one row and use that height for the others, instead of asking each row
  // of a long list for its size.
  list->setUniformItemSizes(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The model holds the names as they are now, so a later refresh does not change an open dialog.
  // Its parent is the list, which deletes it.
  list->setModel(new QStringListModel(m_fileNames, list));
  column->addWidget(list, 1);
  auto* close = new QPushButton(QStringLiteral("Close"), dialog);
  close->setObjectName(QStringLiteral("set-aside-logs-all-close"));
  connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  column->addWidget(close, 0, Qt::AlignRight);
  dialog->resize(560, 420);
  dialog->open();
}

QCoro::Task<void> SetAsideLogsNotice::describe(QPointer<SetAsideLogsNotice> self, QStringList paths) {
  // Each log is read to its end, which grows with it: off the UI thread.
  // The named ones are described; the others are counted.
  const qsizetype unnamed = std::max<qsizetype>(0, paths.size() - kNamed);
  auto read = [paths] {
    std::vector<Described> found;
    // mid stops at the end of a shorter list. These are the same logs the message names, as both
    // take the first kNamed in list order.
    for (const QString& path : paths.mid(0, kNamed)) {
      Described described{QFileInfo(path).fileName(), {}, {}};
      // Caught for each log, so one that cannot be read gets its own line and the others are still
      // described.
      try {
        described.contents = sql::describeLog(path);
      } catch (const ZelkException& error) {
        described.failure = error.message();
      }
      found.push_back(std::move(described));
    }
    return found;
  };
  const std::vector<Described> found = co_await async::runOnWorker(std::move(read));
  if (!self) co_return;
  QStringList lines;
  for (const Described& log : found) {
    if (!log.failure.isEmpty()) {
      lines.push_back(log.name + QStringLiteral(": cannot be read (") + log.failure + QStringLiteral(")"));
      continue;
    }
    lines.push_back(log.name + QStringLiteral(": last written ") + timeText(log.contents.writtenAt) +
                    QStringLiteral(", ") +
                    (log.contents.commits == 1 ? QStringLiteral("1 saved change")
                                               : QStringLiteral("%1 saved changes").arg(log.contents.commits)) +
                    QStringLiteral(" in it."));
  }
  if (unnamed > 0) lines.push_back(QStringLiteral("And %1 more, listed under “Show all”.").arg(unnamed));
  self->m_details->setText(lines.join(QLatin1Char('\n')));
  self->m_details->show();
}

void SetAsideLogsNotice::dismiss() {
  // Plain launch: a failure is said on the notice's details line.
  async::launch(dismissListed(QPointer<SetAsideLogsNotice>(this), m_databaseFile, m_paths));
}

// Passes on the paths that were listed when the button was pressed, not those of a later read.
QCoro::Task<void> SetAsideLogsNotice::dismissListed(QPointer<SetAsideLogsNotice> self, QString databaseFile,
                                                    QStringList paths) {
  // One read and one flushed write of the list, however long: off the UI
  // thread.
  QString failure;
  // Captures copies, because the worker may still be running after the notice is gone.
  auto dismissAll = [databaseFile, paths] { sql::dismissSetAsideLogs(databaseFile, paths); };
  try {
    co_await async::runOnWorker(std::move(dismissAll));
  } catch (const ZelkException& error) {
    failure = error.userMessage();
  }
  if (!self) co_return;
  // On failure the list is not read again: message and paths stay as they were, so the user can
  // press "Dismiss" once more.
  if (!failure.isEmpty()) {
    self->m_details->setText(QStringLiteral("Could not dismiss the notice: ") + failure);
    self->m_details->show();
    co_return;
  }
  // Hidden first: a change of the details while the notice is shown lays
  // out its message again, which names every log.
  self->m_watcher->refreshNow();
  self->m_details->hide();
  self->m_details->clear();
}

}  // namespace zelk
