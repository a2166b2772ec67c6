#include "features/workspace/presentation/set_aside_log_texts_dialog.h"

#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "database/project/set_aside_log_texts.h"
#include "design_system/zelk_qt_style.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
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
  heading->addWidget(logTextLabel(frame, change.kind + QStringLiteral(" \u00B7 ") + change.place, ZelkTextRole::titleSmall,
                             QStringLiteral("set-aside-log-text-place")),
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

}  // namespace

SetAsideLogTextsDialog::SetAsideLogTextsDialog(const QString& databaseFile, const QStringList& logPaths,
                                               QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("set-aside-log-texts"));
  const QString title =
      logPaths.size() == 1 ? QStringLiteral("What the set-aside log holds") : QStringLiteral("What the set-aside logs hold");
  setWindowTitle(title);
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("surface"));
  setMinimumSize(720, 480);
  resize(900, 620);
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
  scroll->setObjectName(QStringLiteral("set-aside-log-texts-list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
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
  // Plain launch: a failure is said in the dialog.
  async::launch(load(QPointer<SetAsideLogTextsDialog>(this), databaseFile, logPaths));
}

QCoro::Task<void> SetAsideLogTextsDialog::load(QPointer<SetAsideLogTextsDialog> self, QString databaseFile,
                                               QStringList logPaths) {
  // Reads each log whole: on a worker.
  QString failure;
  std::vector<SetAsideLogTexts> logs;
  // Named, not a temporary of the await: the frame keeps it whole.
  auto read = [databaseFile, logPaths] { return textsInSetAsideLogs(databaseFile, logPaths); };
  try {
    logs = co_await async::runOnWorker(std::move(read));
  } catch (const ZelkException& error) {
    failure = error.userMessage();
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    self->m_status->setText(QStringLiteral("What the log holds cannot be read: ") + failure);
    co_return;
  }
  self->showTexts(logs);
}

void SetAsideLogTextsDialog::showTexts(const std::vector<SetAsideLogTexts>& logs) {
  QWidget* content = m_list->parentWidget();
  int at = 0;
  for (const SetAsideLogTexts& log : logs) {
    const QString name = QStringLiteral("“") + QFileInfo(log.logPath).fileName() + QStringLiteral("”");
    QString heading;
    if (!log.failure.isEmpty()) {
      heading = name + QStringLiteral(": its texts cannot be read (") + log.failure + QStringLiteral(").");
    } else if (log.otherDatabase) {
      heading = name + QStringLiteral(": it is another database's log, not this project's. ") +
                (log.changes.size() == 1 ? QStringLiteral("1 text of that database:")
                                         : QStringLiteral("%1 texts of that database:").arg(log.changes.size()));
    } else if (log.changes.empty()) {
      heading = name + QStringLiteral(": it changes no scene draft, poster text or note.");
    } else {
      heading = name + (log.changes.size() == 1 ? QStringLiteral(": 1 text it would change.")
                                                : QStringLiteral(": %1 texts it would change.").arg(log.changes.size()));
    }
    m_list->insertWidget(at++, logTextLabel(content, heading, ZelkTextRole::labelLarge, QStringLiteral("set-aside-log-texts-log")));
    for (const LoggedTextChange& change : log.changes) m_list->insertWidget(at++, logTextChangeView(content, change));
  }
  // Each log says on its own line what it holds, or why it cannot be read.
  m_status->clear();
  m_status->hide();
}

}  // namespace zelk
