#include "features/workspace/presentation/set_aside_log_texts_dialog.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "database/project/set_aside_log_texts.h"
#include "design_system/zelk_qt_style.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

namespace {

QLabel* logTextLabel(QWidget* parent, const QString& text, ZelkTextRole role, const QString& name = {}) {
  auto* label = new QLabel(text, parent);
  if (!name.isEmpty()) label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(label, role);
  return label;
}

QString logTextCount(qsizetype n) { return QLocale(QLocale::English).toString(static_cast<qlonglong>(n)); }

// One side of a change: its caption and the start of its text, or what
// stands there instead of one.
QWidget* logTextSide(QWidget* parent, const QString& caption, const std::optional<QString>& text, const QString& missing,
              const QString& name) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  const bool cut = text && text->size() > SetAsideLogTextsDialog::kPreviewChars;
  column->addWidget(logTextLabel(box,
                            cut ? QStringLiteral("%1 \u00B7 the first %2 of %3 characters")
                                      .arg(caption, logTextCount(SetAsideLogTextsDialog::kPreviewChars),
                                           logTextCount(text->size()))
                                : caption,
                            ZelkTextRole::labelSmall, name + QStringLiteral("-caption")));
  auto* preview = new QPlainTextEdit(box);
  preview->setObjectName(name);
  preview->setReadOnly(true);
  preview->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  preview->setPlainText(!text                ? missing
                        : text->isEmpty()    ? QStringLiteral("(empty)")
                        : cut                ? text->left(SetAsideLogTextsDialog::kPreviewChars) + QStringLiteral("\u2026")
                                             : *text);
  preview->setFixedHeight(preview->fontMetrics().lineSpacing() * 5 + 14);
  column->addWidget(preview);
  return box;
}

QWidget* logTextChangeView(QWidget* parent, const LoggedTextChange& change) {
  auto* frame = new QWidget(parent);
  frame->setObjectName(QStringLiteral("set-aside-log-text"));
  frame->setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(frame, QStringLiteral("surfaceAlt"));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* heading = new QHBoxLayout;
  heading->addWidget(logTextLabel(frame, change.place, ZelkTextRole::titleSmall, QStringLiteral("set-aside-log-text-place")),
                     1);
  auto* copy = new QPushButton(QStringLiteral("Copy text"), frame);
  copy->setObjectName(QStringLiteral("set-aside-log-text-copy"));
  copy->setToolTip(QStringLiteral("Copies the text as the log holds it"));
  copy->setEnabled(change.inLog.has_value());
  const QString text = change.inLog.value_or(QString());
  QObject::connect(copy, &QPushButton::clicked, frame, [text] { QGuiApplication::clipboard()->setText(text); });
  heading->addWidget(copy, 0, Qt::AlignTop);
  column->addLayout(heading);
  auto* texts = new QHBoxLayout;
  texts->setSpacing(12);
  texts->addWidget(logTextSide(frame, QStringLiteral("In the log"), change.inLog, QStringLiteral("(not in the log)"),
                        QStringLiteral("set-aside-log-text-in-log")),
                   1);
  texts->addWidget(logTextSide(frame, QStringLiteral("In the project now"), change.inProject,
                        QStringLiteral("(not in the project)"), QStringLiteral("set-aside-log-text-in-project")),
                   1);
  column->addLayout(texts);
  return frame;
}

QString logHeading(const SetAsideLogTexts& log) {
  const QString name = QStringLiteral("“") + QFileInfo(log.logPath).fileName() + QStringLiteral("”");
  if (!log.failure.isEmpty()) return name + QStringLiteral(": its texts cannot be read (") + log.failure + QStringLiteral(").");
  if (log.otherDatabase) {
    return name + QStringLiteral(": it is another database's log, not this project's. ") +
           (log.changes.size() == 1 ? QStringLiteral("1 text of that database:")
                                    : QStringLiteral("%1 texts of that database:").arg(log.changes.size()));
  }
  if (log.changes.empty()) return name + QStringLiteral(": it changes none of the project's texts.");
  return name + (log.changes.size() == 1 ? QStringLiteral(": 1 text it would change.")
                                         : QStringLiteral(": %1 texts it would change.").arg(log.changes.size()));
}

// As large as asked, within the window it is shown over (or the screen).
QSize fittedSize(const QWidget* parent, QSize wanted) {
  const QWidget* frame = parent != nullptr ? parent->window() : nullptr;
  QSize room = frame != nullptr && frame->isVisible() ? frame->size() : QSize();
  if (!room.isValid()) {
    const QScreen* screen = frame != nullptr ? frame->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) room = screen->availableGeometry().size();
  }
  if (!room.isValid()) return wanted;
  return wanted.boundedTo(room - QSize(32, 32)).expandedTo(QSize(320, 240));
}

}  // namespace

SetAsideLogTextsDialog::SetAsideLogTextsDialog(const QString& databaseFile, const QStringList& logPaths,
                                               QWidget* parent)
    : QDialog(parent), m_databaseFile(databaseFile), m_logPaths(logPaths) {
  setObjectName(QStringLiteral("set-aside-log-texts"));
  const QString title =
      logPaths.size() == 1 ? QStringLiteral("What the set-aside log holds") : QStringLiteral("What the set-aside logs hold");
  setWindowTitle(title);
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("surface"));
  setMinimumSize(fittedSize(parent, QSize(480, 320)));
  m_fitted = fittedSize(parent, QSize(900, 620));
  resize(m_fitted);
  setSizeGripEnabled(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  column->addWidget(logTextLabel(this, title, ZelkTextRole::titleMedium));
  column->addWidget(logTextLabel(this,
                            QStringLiteral("Each text the log would change, beside the text in the project now. "
                                           "Nothing is applied: copy a text you want to keep and paste it where "
                                           "it belongs."),
                            ZelkTextRole::bodyMedium));
  m_status = logTextLabel(this,
                     QStringLiteral("Reading what the log would change\u2026"),
                     ZelkTextRole::bodyMedium, QStringLiteral("set-aside-log-texts-status"));
  column->addWidget(m_status);
  auto* scroll = new QScrollArea(this);
  m_scroll = scroll;
  scroll->setObjectName(QStringLiteral("set-aside-log-texts-list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  m_list = new QVBoxLayout(content);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(10);
  m_list->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("set-aside-log-texts-close"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  column->addLayout(buttons);
  // Scrolled near its end: more is laid out, and read.
  const auto onScroll = [this] {
    showMore();
    readMore();
  };
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, onScroll);
  connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, onScroll);
  readMore();
}

SetAsideLogTextsDialog::~SetAsideLogTextsDialog() { m_stop->store(true); }

void SetAsideLogTextsDialog::done(int result) {
  // Closed: the read under way ends at its next step, and none follows.
  m_stop->store(true);
  m_unshown.clear();
  QDialog::done(result);
}

// Reads the next page of logs unless what was read waits to be shown.
void SetAsideLogTextsDialog::readMore() {
  if (m_reading || m_stop->load() || m_read >= m_logPaths.size()) return;
  if (static_cast<qsizetype>(m_unshown.size()) >= kReadAhead) return;
  m_reading = true;
  sayProgress();
  // Plain launch: a failure is said in the dialog.
  async::launch(readPage(QPointer<SetAsideLogTextsDialog>(this), m_databaseFile, m_logPaths.mid(m_read, kPageLogs),
                         m_stop));
}

QCoro::Task<void> SetAsideLogTextsDialog::readPage(QPointer<SetAsideLogTextsDialog> self, QString databaseFile,
                                                   QStringList logPaths, std::shared_ptr<std::atomic<bool>> stop) {
  // Each log is read whole: on a worker, as many as fit in a page's time
  // or fill what is read ahead, and none once the dialog is closed.
  auto read = [databaseFile, logPaths, stop] {
    std::vector<SetAsideLogTexts> logs;
    QElapsedTimer page;
    page.start();
    std::size_t entries = 0;
    for (const QString& logPath : logPaths) {
      if (stop->load()) break;
      logs.push_back(textsInSetAsideLog(databaseFile, logPath, stop.get()));
      entries += 1 + logs.back().changes.size();
      if (page.elapsed() >= kPageMs || entries >= static_cast<std::size_t>(kReadAhead)) break;
    }
    return logs;
  };
  QString failure;
  std::vector<SetAsideLogTexts> logs;
  try {
    logs = co_await async::runOnWorker(std::move(read));
  } catch (const ZelkException& error) {
    failure = error.userMessage();
  }
  if (!self || stop->load()) co_return;
  self->m_reading = false;
  if (!failure.isEmpty()) {
    self->m_status->setText(QStringLiteral("What the log holds cannot be read: ") + failure);
    self->m_status->show();
    co_return;
  }
  self->take(std::move(logs));
}

void SetAsideLogTextsDialog::take(std::vector<SetAsideLogTexts> logs) {
  m_read += static_cast<qsizetype>(logs.size());
  for (SetAsideLogTexts& read : logs) {
    auto log = std::make_shared<const SetAsideLogTexts>(std::move(read));
    m_unshown.push_back({logHeading(*log), log, 0});
    for (std::size_t i = 0; i < log->changes.size(); ++i) m_unshown.push_back({{}, log, i});
  }
  sayProgress();
  showMore();
  readMore();
}

// Whether the list's end is within a screen of what is in view.
bool SetAsideLogTextsDialog::wantsMore() const {
  const QScrollBar* bar = m_scroll->verticalScrollBar();
  return bar->maximum() - bar->value() <= std::max(m_scroll->viewport()->height(), 200);
}

// A few entries a turn, while the list's end is near: the rest waits for
// the scroll that reaches it.
void SetAsideLogTextsDialog::showMore() {
  if (m_showScheduled) return;
  QWidget* content = m_list->parentWidget();
  for (int i = 0; i < kShownPerTurn && !m_unshown.empty() && wantsMore(); ++i) {
    const Entry entry = std::move(m_unshown.front());
    m_unshown.pop_front();
    m_list->insertWidget(m_shown++, entry.heading.isEmpty()
                                        ? logTextChangeView(content, entry.log->changes[entry.change])
                                        : logTextLabel(content, entry.heading, ZelkTextRole::labelLarge,
                                                       QStringLiteral("set-aside-log-texts-log")));
  }
  if (m_unshown.empty() || !wantsMore()) {
    readMore();
    return;
  }
  // After the layout that places what was just added.
  m_showScheduled = true;
  QTimer::singleShot(0, this, [this] {
    m_showScheduled = false;
    showMore();
  });
}

void SetAsideLogTextsDialog::sayProgress() {
  const qsizetype total = m_logPaths.size();
  if (m_read >= total && !m_reading) {
    // Each log says on its own line what it holds, or why it cannot be read.
    m_status->clear();
    m_status->hide();
    return;
  }
  QString text = m_reading || m_read == 0 ? QStringLiteral("Reading what the log would change\u2026")
                                          : QStringLiteral("More is read as the list is scrolled.");
  if (total > 1) {
    text += QStringLiteral(" %1 of %2 logs read.").arg(logTextCount(m_read), logTextCount(total));
  }
  m_status->setText(text);
  m_status->show();
}

}  // namespace zelk
