/*
 * Shows or hides a warning from one piece of state, the open session's logRecordFailure() text,
 * where an empty text means there is nothing to tell. The watcher calls refresh() when the session
 * provider changes; refresh() moves the subscription to the new session's log record, and that
 * subscription calls showFailure(), which weighs the text against the dismissed one. The session
 * is held weakly, so the notice does not keep a project alive, and each use locks it first.
 */
#include "features/workspace/presentation/log_record_notice.h"

#include "core/state/provider_watcher.h"
#include "database/project/project_database.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_unbroken_names.h"
#include "features/workspace/presentation/workspace_notice_band.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

LogRecordNotice::LogRecordNotice(ProviderContainer& providers, QWidget* parent)
    : QFrame(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_message(new QLabel(this)) {
  setObjectName(QStringLiteral("log-record-notice"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  auto* title = new QLabel(QStringLiteral("The project's log cannot be folded into its file"), this);
  title->setObjectName(QStringLiteral("log-record-title"));
  title->setWordWrap(true);
  setTextRole(title, ZelkTextRole::titleSmall);
  auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
  dismiss->setObjectName(QStringLiteral("log-record-dismiss"));
  setButtonVariant(dismiss, QStringLiteral("text"));
  connect(dismiss, &QPushButton::clicked, this, [this] {
    const std::shared_ptr<ProjectSession> session = m_session.lock();
    m_dismissed = session ? session->database().logRecordFailure() : QString();
    hide();
  });
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  heading->addWidget(title, 1);
  heading->addWidget(dismiss, 0, Qt::AlignTop);
  column->addLayout(heading);
  m_message->setObjectName(QStringLiteral("log-record-message"));
  m_message->setWordWrap(true);
  // The text carries a folder path and the system's words; plain text keeps a "<" in them from
  // being read as markup.
  m_message->setTextFormat(Qt::PlainText);
  m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(m_message, ZelkTextRole::bodyMedium);
  copyNamesAsWritten(m_message);
  column->addWidget(m_message);

  paintAsWarningNotice(this);
  // Hidden before the first refresh, since that refresh may already find a failure and show the
  // notice.
  hide();
  m_watcher->refreshNow();
}

void LogRecordNotice::refresh() {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  const std::shared_ptr<ProjectSession> open = session != nullptr ? *session : nullptr;
  // The second test matters when the old session is already gone: the weak pointer then locks to
  // null and equals a null `open`, yet the old subscription and the dismissed text still have to
  // be dropped.
  if (open != m_session.lock() || !open) {
    m_record.cancel();
    m_session = open;
    m_dismissed.clear();
    if (open) m_record = open->database().watchLogRecord([this] { showFailure(); });
  }
  showFailure();
}

void LogRecordNotice::showFailure() {
  const std::shared_ptr<ProjectSession> session = m_session.lock();
  const QString failure = session ? session->database().logRecordFailure() : QString();
  // A success forgets the dismissal: dismiss "disk full", let a write succeed, and a later "disk
  // full" shows again though the text is the same.
  if (failure.isEmpty()) m_dismissed.clear();
  if (failure.isEmpty() || failure == m_dismissed) {
    hide();
    return;
  }
  // The session is not null here: without one the failure is empty and the method has returned.
  const QString folder = QDir::toNativeSeparators(QFileInfo(session->database().path()).absolutePath());
  // The folder is filled in before the reason is appended, so a "%1" inside the system's words
  // stays as written.
  m_message->setText(
      QStringLiteral("The record that ties this project's log of changes to its database file could not be written. "
                     "Every saved change is kept in the log, but the log is not folded into the file, so it grows "
                     "until the record can be written.\n"
                     "Check that the folder %1 can be written to and that its disk has free space (a read-only "
                     "folder or disk, a locked file or a full disk stops it). The app tries again on its own and "
                     "this notice goes once it succeeds; keep working as usual.\n"
                     "The system's reason: ")
          .arg(folder) +
      failure);
  show();
}

}  // namespace zelk
