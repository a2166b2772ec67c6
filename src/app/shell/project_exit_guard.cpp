#include "app/shell/project_exit_guard.h"

#include "design_system/zelk_titled_dialog.h"
#include "app/shell/unsaved_edits_question.h"
#include "core/async/completer.h"
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/termination_signal_watcher.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_qt_style.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "project_store/persistence/project_session_controller.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// From the second failed close on, each exit request asks.
constexpr int kFailuresBeforeAsking = 2;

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
  const ProjectCloseOutcome outcome =
      co_await closeProjectAsking(&self->m_providers, QPointer<QWidget>(self.data()), ProjectLeaving::quitting);
  if (!self) co_return false;
  if (outcome.kind == ProjectCloseOutcome::Kind::closed) co_return true;
  if (outcome.kind == ProjectCloseOutcome::Kind::stayed) {
    // The user's answer: a signal that asked for this close ends nothing.
    TerminationSignalWatcher::closeDeclined();
    co_return false;
  }
  // Written as a crash file; the project stays as the failed close left it.
  reportToolkitError(outcome.error);
  ++self->m_failedCloses;
  if (self->m_failedCloses < kFailuresBeforeAsking) co_return false;
  const bool quit = co_await askToQuitAnyway(self);
  if (!quit) TerminationSignalWatcher::closeDeclined();
  co_return quit;
}

QCoro::Task<bool> ProjectExitGuard::askToQuitAnyway(QPointer<ProjectExitGuard> self) {
  auto* dialog = new QDialog(self);
  QHBoxLayout* buttons =
      setUpTitledQuestion(*dialog, QStringLiteral("exit-guard-dialog"), QStringLiteral("The project could not be closed"),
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
