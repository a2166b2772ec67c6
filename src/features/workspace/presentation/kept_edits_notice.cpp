#include "features/workspace/presentation/kept_edits_notice.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "project_store/persistence/kept_edits_waiting.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A store that fails shows on its line; a drop that fails leaves the line.
QCoro::Task<void> withFailureOnItsLine(QCoro::Task<void> action) {
  try {
    co_await std::move(action);
  } catch (...) {
  }
}

QPushButton* lineButton(QWidget* parent, const QString& text, const QString& name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

}  // namespace

KeptEditsNotice::KeptEditsNotice(ProviderContainer& providers, QWidget* parent)
    : QFrame(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("kept-edits-notice"));
  setSurfaceRole(this, QStringLiteral("surfaceAlt"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(8);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { m_watcher->refreshNow(); });
  m_watcher->refreshNow();
}

void KeptEditsNotice::refresh() {
  const std::vector<WaitingKeptEdit> waiting = m_watcher->watch(keptEditsWaitingProvider);
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* session = sessions.valueOrNull();
  const QString projectId = session != nullptr && *session ? (*session)->manifest().projectId() : QString();
  while (QLayoutItem* item = layout()->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  int shown = 0;
  for (const WaitingKeptEdit& edit : waiting) {
    if (projectId.isEmpty() || edit.projectId != projectId) continue;
    layout()->addWidget(lineFor(edit));
    ++shown;
  }
  setVisible(shown > 0);
}

QWidget* KeptEditsNotice::lineFor(const WaitingKeptEdit& edit) {
  auto* line = new QWidget(this);
  line->setObjectName(QStringLiteral("kept-edit-") + edit.target);
  auto* column = new QVBoxLayout(line);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  column->addLayout(row);
  auto* message = new QLabel(line);
  message->setObjectName(QStringLiteral("kept-edit-message"));
  message->setWordWrap(true);
  message->setText(edit.gone ? QStringLiteral("An edit kept when the app last ended was for %1, which no longer "
                                              "exists. Its text can still be copied.")
                                   .arg(edit.label)
                             : QStringLiteral("An edit kept when the app last ended waits for %1.").arg(edit.label));
  setTextRole(message, ZelkTextRole::bodyMedium);
  row->addWidget(message, 1);
  ProviderContainer& providers = m_watcher->container();
  const QString target = edit.target;
  if (!edit.gone) {
    QPushButton* open = lineButton(line, QStringLiteral("Open"), QStringLiteral("kept-edit-open"));
    connect(open, &QPushButton::clicked, this, [&providers, target] {
      providers.notifier(keptEditsWaitingProvider)->open(target);
    });
    row->addWidget(open);
    QPushButton* store = lineButton(line, QStringLiteral("Store"), QStringLiteral("kept-edit-store"));
    setButtonVariant(store, QStringLiteral("filled"));
    connect(store, &QPushButton::clicked, this, [&providers, target] {
      // Plain launch: the failure shows on the edit's line.
      async::launch(withFailureOnItsLine(providers.notifier(keptEditsWaitingProvider)->store(target)));
    });
    row->addWidget(store);
  } else {
    QPushButton* copy = lineButton(line, QStringLiteral("Copy text"), QStringLiteral("kept-edit-copy"));
    const QString text = edit.text;
    connect(copy, &QPushButton::clicked, this, [text] { QGuiApplication::clipboard()->setText(text); });
    row->addWidget(copy);
  }
  QPushButton* drop = lineButton(line, QStringLiteral("Drop"), QStringLiteral("kept-edit-drop"));
  connect(drop, &QPushButton::clicked, this, [&providers, target] {
    // Plain launch: a drop that fails leaves the line to try again.
    async::launch(withFailureOnItsLine(providers.notifier(keptEditsWaitingProvider)->drop(target)));
  });
  row->addWidget(drop);
  if (edit.gone) {
    auto* text = new QPlainTextEdit(edit.text, line);
    text->setObjectName(QStringLiteral("kept-edit-text"));
    text->setReadOnly(true);
    text->setMaximumHeight(96);
    column->addWidget(text);
  }
  if (!edit.failure.isEmpty()) {
    auto* failure = new QLabel(QStringLiteral("Could not store the edit: ") + edit.failure, line);
    failure->setObjectName(QStringLiteral("kept-edit-failure"));
    failure->setWordWrap(true);
    setTextRole(failure, ZelkTextRole::bodySmall);
    // Its own sheet: the text role's colour in the app's sheet outranks a
    // palette. The notice is rebuilt when the theme changes.
    failure->setStyleSheet(QStringLiteral("color: %1;").arg(dangerText(ZelkThemeContext::palette()).name()));
    column->addWidget(failure);
  }
  return line;
}

}  // namespace zelk
