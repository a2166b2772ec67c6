#include "app/shell/project_exit_guard.h"

#include "app/router/titled_dialog.h"
#include "core/async/completer.h"
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_qt_style.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/unsaved_edits_error.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// From the second failed close on, each exit request asks.
constexpr int kFailuresBeforeAsking = 2;

// A question's title and text; its buttons go into the row handed back,
// which is already in the dialog.
QHBoxLayout* setUpQuestion(QDialog& dialog, const QString& key, const QString& title, const QString& body) {
  auto* layout = setUpTitledDialog(dialog, key, title);
  auto* text = new QLabel(body, &dialog);
  text->setWordWrap(true);
  setTextRole(text, ZelkTextRole::bodyMedium);
  layout->addWidget(text);
  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  layout->addLayout(buttons);
  return buttons;
}

}  // namespace

ProjectExitGuard::ProjectExitGuard(ProviderContainer& providers, QWidget* child, QWidget* parent)
    : QWidget(parent), m_providers(providers) {
  setObjectName(QStringLiteral("project-exit-guard"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child != nullptr) layout->addWidget(child);
  watchWindow();
}

ProjectExitGuard::~ProjectExitGuard() {
  if (m_window) m_window->removeEventFilter(this);
}

bool ProjectExitGuard::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchWindow();
  return QWidget::event(event);
}

void ProjectExitGuard::watchWindow() {
  QWidget* top = window();
  if (top == m_window) return;
  if (m_window) m_window->removeEventFilter(this);
  m_window = top;
  m_window->installEventFilter(this);
}

bool ProjectExitGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::Close && !m_exitAllowed) {
    event->ignore();
    async::launchAction(m_window, QStringLiteral("Quit"), exitWhenClosed(QPointer<ProjectExitGuard>(this)));
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> ProjectExitGuard::exitWhenClosed(QPointer<ProjectExitGuard> self) {
  const bool exit = co_await self->requestExit();
  if (!exit || !self) co_return;
  // MCP servers end with the app: all asked at once, killed after one wait.
  ProviderContainer& providers = self->m_providers;
  if (providers.exists(agent::mcpServerRuntimeProvider)) {
    const std::shared_ptr<agent::McpServerRuntime> servers = providers.read(agent::mcpServerRuntimeProvider);
    co_await servers->shutdown();
  }
  if (!self) co_return;
  self->m_exitAllowed = true;
  // On a later turn: the close may have finished inside the close event
  // that asked for it, and a close started from there is ignored.
  if (self->m_window) QMetaObject::invokeMethod(self->m_window, &QWidget::close, Qt::QueuedConnection);
}

QCoro::Task<bool> ProjectExitGuard::requestExit() {
  QPointer<ProjectExitGuard> self(this);
  return m_exit.run([self] { return closeSession(self); });
}

QCoro::Task<bool> ProjectExitGuard::closeSession(QPointer<ProjectExitGuard> self) {
  const std::shared_ptr<ProjectSessionController> sessions = self->m_providers.notifier(projectSessionProvider);
  for (;;) {
    std::optional<QString> unsaved;
    bool kept = true;
    try {
      co_await sessions->closeProject();
      co_return true;
    } catch (const UnkeptEditsError& error) {
      unsaved = error.message();
      kept = false;
    } catch (const UnsavedEditsError& error) {
      // Nothing was closed: the user decides what becomes of the edit.
      unsaved = error.message();
    } catch (...) {
      // Written as a crash file; the project stays as the failed close left it.
      reportToolkitError(std::current_exception());
    }
    if (!self) co_return false;
    if (!unsaved) break;
    const UnsavedEditsAnswer answer = co_await askAboutUnsavedEdits(self, *unsaved, kept);
    if (!self || answer == UnsavedEditsAnswer::stay) co_return false;
    if (answer == UnsavedEditsAnswer::keepForRecovery) {
      const AsyncValue<std::shared_ptr<ProjectSession>> open = self->m_providers.read(projectSessionProvider);
      if (const auto* session = open.valueOrNull(); session != nullptr && *session) {
        (*session)->keepUnsavedEditsOnClose();
      }
    }
  }
  ++self->m_failedCloses;
  if (self->m_failedCloses < kFailuresBeforeAsking) co_return false;
  const bool quit = co_await askToQuitAnyway(self);
  co_return quit;
}

QCoro::Task<ProjectExitGuard::UnsavedEditsAnswer> ProjectExitGuard::askAboutUnsavedEdits(
    QPointer<ProjectExitGuard> self, QString reason, bool kept) {
  auto* dialog = new QDialog(self);
  const QString body =
      kept ? QStringLiteral("The last changes could not be written to the project (%1). They are kept for recovery "
                            "and offered the next time the project opens.")
           : QStringLiteral("The last changes could not be written to the project (%1), nor kept for recovery. If "
                            "you quit now, they are lost.");
  QHBoxLayout* buttons = setUpQuestion(*dialog, QStringLiteral("exit-guard-unsaved-dialog"),
                                       QStringLiteral("Your latest edits could not be saved"), body.arg(reason));
  const Completer<UnsavedEditsAnswer> answered;
  const auto addButton = [&](const QString& label, const QString& key, UnsavedEditsAnswer answer) {
    auto* button = new QPushButton(label, dialog);
    button->setObjectName(key);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answered, answer] {
      if (!answered.isCompleted()) answered.complete(answer);
      dialog->close();
    });
    buttons->addWidget(button);
    return button;
  };
  addButton(kept ? QStringLiteral("Quit and keep for recovery") : QStringLiteral("Quit and lose them"),
            QStringLiteral("exit-guard-keep"), UnsavedEditsAnswer::keepForRecovery);
  addButton(QStringLiteral("Stay open"), QStringLiteral("exit-guard-stay"), UnsavedEditsAnswer::stay);
  QPushButton* retry =
      addButton(QStringLiteral("Save again"), QStringLiteral("exit-guard-save-again"), UnsavedEditsAnswer::saveAgain);
  setButtonVariant(retry, QStringLiteral("filled"));
  retry->setDefault(true);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answered](int) {
    if (!answered.isCompleted()) answered.complete(UnsavedEditsAnswer::stay);
    dialog->deleteLater();
  });
  QObject::connect(dialog, &QObject::destroyed, [answered] {
    if (!answered.isCompleted()) answered.complete(UnsavedEditsAnswer::stay);
  });
  dialog->open();
  const UnsavedEditsAnswer answer = co_await answered.future();
  co_return answer;
}

QCoro::Task<bool> ProjectExitGuard::askToQuitAnyway(QPointer<ProjectExitGuard> self) {
  auto* dialog = new QDialog(self);
  QHBoxLayout* buttons =
      setUpQuestion(*dialog, QStringLiteral("exit-guard-dialog"), QStringLiteral("The project could not be closed"),
                    QStringLiteral("Closing the open project failed again. If you quit now, changes that have not "
                                   "reached the disk may be lost. The details were written to the crash diagnostics."));
  auto* quit = new QPushButton(QStringLiteral("Quit anyway"), dialog);
  quit->setObjectName(QStringLiteral("exit-guard-quit"));
  QObject::connect(quit, &QPushButton::clicked, dialog, &QDialog::accept);
  buttons->addWidget(quit);
  auto* stay = new QPushButton(QStringLiteral("Stay open"), dialog);
  stay->setObjectName(QStringLiteral("exit-guard-stay"));
  setButtonVariant(stay, QStringLiteral("filled"));
  stay->setDefault(true);
  QObject::connect(stay, &QPushButton::clicked, dialog, &QDialog::reject);
  buttons->addWidget(stay);

  const Completer<bool> answered;
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answered](int result) {
    if (!answered.isCompleted()) answered.complete(result == QDialog::Accepted);
    dialog->deleteLater();
  });
  QObject::connect(dialog, &QObject::destroyed, [answered] {
    if (!answered.isCompleted()) answered.complete(false);
  });
  dialog->open();
  const bool quitAnyway = co_await answered.future();
  co_return quitAnyway;
}

}  // namespace zelk
