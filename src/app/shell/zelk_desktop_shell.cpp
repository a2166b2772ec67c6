#include "app/shell/zelk_desktop_shell.h"

#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/shell/app_shell_frames.h"
#include "app/shell/shell_navigation.h"
#include "app/shell/zelk_top_bar.h"
#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/errors.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_popup_placement.h"
#include "design_system/zelk_theme_context.h"
#include "features/explorer/presentation/explorer_panel.h"
#include "features/workspace/presentation/inspector_panel.h"
#include "features/workspace/presentation/open_project_search.h"
#include "features/workspace/presentation/panel_shortcuts.h"
#include "features/workspace/presentation/project_layout_persistence.h"
#include "features/workspace/presentation/project_status_bar.h"
#include "features/workspace/presentation/workspace_layout_actions.h"
#include "features/workspace/presentation/workspace_layout_shell.h"
#include "features/workspace/presentation/workspace_tab_bar.h"
#include "features/workspace_contract/application/workspace_tab_controller.h"
#include "features/workspace_contract/application/workspace_tab_sync.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session_controller.h"

#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace zelk {

namespace {

QKeySequence keys(Qt::KeyboardModifiers modifiers, Qt::Key key) {
  return QKeySequence(QKeyCombination(modifiers, key));
}

// The strip of open tabs above the workspace centre; it takes no room while
// no tab is open.
class WorkspaceTabStrip final : public QWidget {
 public:
  explicit WorkspaceTabStrip(ProviderContainer& providers)
      : m_bar(new WorkspaceTabBar([&providers](const QString& id) { tabs(providers)->activate(id); },
                                  [&providers](const QString& id) { tabs(providers)->close(id); },
                                  [&providers](const QString& id) { tabs(providers)->closeOthers(id); }, this)),
        m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
    setObjectName(QStringLiteral("workspace-tab-strip"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_watcher->refreshNow();
  }

 private:
  static std::shared_ptr<WorkspaceTabController> tabs(ProviderContainer& providers) {
    return providers.notifier(workspaceTabsProvider);
  }
  void refresh() {
    const WorkspaceTabsState state = m_watcher->watch(workspaceTabsProvider);
    m_bar->setTabs(state);
    setVisible(!state.tabs.empty());
  }

  WorkspaceTabBar* m_bar;
  ProviderWatcher* m_watcher;
};

}  // namespace

ZelkDesktopShell::ZelkDesktopShell(Setup setup, QWidget* child, QWidget* parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_workspaceMode(child == nullptr),
      m_layout(new QVBoxLayout(this)),
      m_watcher(new ProviderWatcher(*m_setup.providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("desktop-shell"));
  // The shell takes the keyboard focus when nothing inside it has it, so
  // its shortcuts work from the start.
  setFocusPolicy(Qt::StrongFocus);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_layout->addWidget(new QWidget(this));  // the top bar's place
  if (!m_workspaceMode) m_body = child;
  QWidget* body = m_workspaceMode ? buildWorkspace() : child;
  body->setParent(this);
  m_layout->addWidget(body, 1);
  addShortcuts();

  if (m_setup.history != nullptr) {
    connect(m_setup.history, &NavigationHistoryController::entriesChanged, this, [this] { scheduleTopBar(); });
  }
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { scheduleTopBar(); });
  m_watcher->refreshNow();
}

ZelkDesktopShell::~ZelkDesktopShell() = default;

QWidget* ZelkDesktopShell::buildWorkspace() {
  auto* centre = new QWidget;
  centre->setObjectName(QStringLiteral("workspace-centre"));
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Added first, so the pane's focus key reaches the workspace before the
  // tab strip above it.
  m_body = m_setup.workspaceCentre != nullptr ? m_setup.workspaceCentre
                                              : buildWorkspaceCentre(*m_setup.providers, m_setup.router);
  m_setup.workspaceCentre = nullptr;
  column->addWidget(m_body, 1);
  column->insertWidget(0, new WorkspaceTabStrip(*m_setup.providers));
  auto* shell = new WorkspaceLayoutShell(*m_setup.providers, new ExplorerPanel(*m_setup.providers), centre,
                                         new InspectorPanel(*m_setup.providers));
  m_layoutPersistence = new ProjectLayoutPersistence(*m_setup.providers, std::nullopt, shell);
  m_layoutActions = new WorkspaceLayoutActions(*m_setup.providers, this);
  return new PanelShortcuts(*m_setup.providers, m_layoutPersistence);
}

void ZelkDesktopShell::addShortcuts() {
  const auto bind = [this](const QKeySequence& sequence, bool repeats, std::function<void()> action) {
    auto* shortcut = new QShortcut(sequence, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(repeats);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
  };
  // Qt reports the Command key of macOS as Ctrl and its Control key as
  // Meta; the bindings mean the physical keys.
#ifdef Q_OS_MACOS
  const Qt::KeyboardModifiers ctrl = Qt::MetaModifier;
  const Qt::KeyboardModifiers meta = Qt::ControlModifier;
#else
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
  const Qt::KeyboardModifiers meta = Qt::MetaModifier;
#endif
  const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
  bind(keys(ctrl, Qt::Key_Z), false, [this] { undo(); });
  bind(keys(ctrl | shift, Qt::Key_Z), false, [this] { redo(); });
  bind(keys(ctrl, Qt::Key_Y), false, [this] { redo(); });
  bind(keys(ctrl, Qt::Key_S), false, [this] { save(); });
  bind(keys(meta, Qt::Key_Z), false, [this] { undo(); });
  bind(keys(meta | shift, Qt::Key_Z), false, [this] { redo(); });
  bind(keys(meta, Qt::Key_S), false, [this] { save(); });
  if (!m_workspaceMode) return;
  bind(keys(ctrl, Qt::Key_W), true, [this] { closeActiveTab(); });
  bind(keys(ctrl | shift, Qt::Key_W), true, [this] { closeOtherTabs(); });
  bind(keys(ctrl, Qt::Key_1), true, [this] { sendLayoutCommand(LayoutShellCommandKind::focusExplorer); });
  bind(keys(ctrl, Qt::Key_2), true, [this] { sendLayoutCommand(LayoutShellCommandKind::focusWorkspace); });
  bind(keys(ctrl, Qt::Key_3), true, [this] { sendLayoutCommand(LayoutShellCommandKind::focusInspector); });
  bind(keys(ctrl | shift, Qt::Key_L), true, [this] { sendLayoutCommand(LayoutShellCommandKind::openLayoutMenu); });
}

std::shared_ptr<ProjectSession> ZelkDesktopShell::session() const { return m_session; }

AppRouter* ZelkDesktopShell::router() const {
  return m_setup.router != nullptr ? m_setup.router : routerAbove(this);
}

QWidget* ZelkDesktopShell::takeBody() {
  QWidget* body = m_body;
  m_body = nullptr;
  if (body != nullptr) {
    if (QWidget* holder = body->parentWidget(); holder != nullptr && holder->layout() != nullptr) {
      holder->layout()->removeWidget(body);
    }
  }
  return body;
}

void ZelkDesktopShell::refresh() {
  m_watcher->watch(workspaceTabSyncProvider);
  const auto value = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* open = value.valueOrNull();
  std::shared_ptr<ProjectSession> session = open != nullptr ? *open : nullptr;
  if (session != m_session) {
    m_session = std::move(session);
    m_mutationChanges = {};
    m_unsavedEditChanges = {};
    if (m_session) {
      // Told inside the change's transaction and again once it is
      // published; one rebuild on a later turn covers both.
      QPointer<ZelkDesktopShell> self(this);
      m_mutationChanges = m_session->mutationRuntime().observableState().listen([self](const auto&) {
        if (self) self->scheduleTopBar();
      });
      // Editors' unsaved edits count as unsaved as much as commands do.
      m_unsavedEditChanges = m_session->onUnsavedEditsChanged([self] {
        if (self) self->scheduleTopBar();
      });
    }
    updateStatusBar();
    if (m_layoutPersistence != nullptr) {
      const std::optional<QString> projectId =
          m_session ? std::optional<QString>(m_session->manifest().projectId()) : std::nullopt;
      m_layoutPersistence->setProjectId(projectId);
      m_layoutActions->setProjectId(projectId);
    }
  }
  rebuildTopBar();
}

void ZelkDesktopShell::scheduleTopBar() {
  if (m_topBarScheduled) return;
  m_topBarScheduled = true;
  QTimer::singleShot(0, this, [this] {
    m_topBarScheduled = false;
    rebuildTopBar();
  });
}

void ZelkDesktopShell::rebuildTopBar() {
  // An open menu of the bar stays until it closes: one rebuild then covers
  // whatever changed meanwhile.
  if (m_topBarDeferred) return;
  if (deferWhilePopupOpen(m_topBar, [this] {
        m_topBarDeferred = false;
        rebuildTopBar();
      })) {
    m_topBarDeferred = true;
    return;
  }
  ZelkTopBarInputs inputs;
  inputs.height = m_setup.topBarHeight;
  inputs.logOut = m_setup.signOut;
  inputs.navigate = [this](const QString& key) { navigate(key); };
  const std::optional<QString> previous = m_setup.history != nullptr ? m_setup.history->previous() : std::nullopt;
  if (previous && m_setup.topBarHeight == kTopBarHeight) {
    inputs.back = [this] { back(); };
    inputs.backLabel = navigationLabelFor(*previous);
  }
  if (m_session) {
    inputs.project = ProjectContextSummary{m_session->manifest().name()};
    ProjectMutationRuntime& runtime = m_session->mutationRuntime();
    inputs.mutationState = runtime.state();
    inputs.unsavedEdits = m_session->hasUnsavedEdits();
    inputs.canUndo = runtime.canUndo();
    inputs.canRedo = runtime.canRedo();
    inputs.undo = [this] { undo(); };
    inputs.redo = [this] { redo(); };
    inputs.save = [this] { save(); };
    inputs.search = [this] { openProjectSearch(this, *m_setup.providers, m_session); };
  }
  inputs.layoutActions = m_layoutActions;
  auto* bar = new ZelkTopBar(std::move(inputs), this);
  if (m_topBar != nullptr) {
    delete m_layout->replaceWidget(m_topBar, bar);
    m_topBar->hide();
    // The old bar may be the one whose menu asked for this.
    m_topBar->deleteLater();
  } else {
    QLayoutItem* placeholder = m_layout->itemAt(0);
    QWidget* old = placeholder->widget();
    delete m_layout->replaceWidget(old, bar);
    delete old;
  }
  m_topBar = bar;
  bar->show();
}

void ZelkDesktopShell::updateStatusBar() {
  if (m_statusBar != nullptr) {
    m_layout->removeWidget(m_statusBar);
    m_statusBar->deleteLater();
    m_statusBar = nullptr;
  }
  if (!m_workspaceMode || !m_session) return;
  const ProjectManifest& manifest = m_session->manifest();
  m_statusBar = new ProjectStatusBar(*m_setup.providers, manifest.projectId(), manifest.name(), this);
  m_layout->addWidget(m_statusBar);
}

void ZelkDesktopShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (focusWidget() == nullptr || !isAncestorOf(focusWidget())) setFocus(Qt::OtherFocusReason);
}

void ZelkDesktopShell::undo() {
  if (m_session) async::launchAction(this, QStringLiteral("Undo"), m_session->mutationRuntime().bus().undo());
}

void ZelkDesktopShell::redo() {
  if (m_session) async::launchAction(this, QStringLiteral("Redo"), m_session->mutationRuntime().bus().redo());
}

void ZelkDesktopShell::save() {
  // Plain launch: it shows its own failure notice before passing the error on.
  if (m_session) async::launch(runSave(QPointer<ZelkDesktopShell>(this), m_session));
}

QCoro::Task<void> ZelkDesktopShell::runSave(QPointer<ZelkDesktopShell> self, std::shared_ptr<ProjectSession> session) {
  std::exception_ptr error;
  try {
    co_await session->save();
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  if (self) {
    NoticeHost* notices = NoticeHost::of(self);
    if (notices != nullptr) notices->show(QStringLiteral("Save failed: ") + userErrorText(error));
  }
  // Crash diagnostics still hear of it.
  std::rethrow_exception(error);
}

void ZelkDesktopShell::closeActiveTab() {
  auto tabs = m_setup.providers->notifier(workspaceTabsProvider);
  if (const std::optional<QString> active = tabs->state().activeId) tabs->close(*active);
}

void ZelkDesktopShell::closeOtherTabs() {
  auto tabs = m_setup.providers->notifier(workspaceTabsProvider);
  if (const std::optional<QString> active = tabs->state().activeId) tabs->closeOthers(*active);
}

void ZelkDesktopShell::sendLayoutCommand(LayoutShellCommandKind kind) {
  m_setup.providers->notifier(layoutShellCommandsProvider)->send(kind);
}

void ZelkDesktopShell::navigate(const QString& key) {
  const std::optional<QString> location = desktopNavigationLocation(key, m_session != nullptr);
  AppRouter* target = router();
  if (location && target != nullptr) pushDistinctRoute(*target, *location);
}

void ZelkDesktopShell::back() {
  AppRouter* target = router();
  if (m_setup.history != nullptr && target != nullptr) goBack(*m_setup.history, *target);
}

}  // namespace zelk
