#pragma once
// The frame of every screen on a wide window: the top bar, the body (the
// routed screen, or the three-pane workspace when none is given) and, in
// the workspace with a project open, the project status bar. It owns the
// app-wide shortcuts (undo, redo, save, tab closing, pane focus, layout
// menu), the back navigation and the top bar's menu keys. Everything it
// shows comes from providers; the bar is rebuilt when the session, the
// navigation history or the project's mutation state changes.
#include "core/async/event_stream.h"
#include "features/workspace/application/layout_shell_commands.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace zelk {

class AppRouter;
class NavigationHistoryController;
class ProjectLayoutPersistence;
class ProjectSession;
class ProjectStatusBar;
class ProviderContainer;
class ProviderWatcher;
class WorkspaceLayoutActions;
class ZelkTopBar;

class ZelkDesktopShell final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTopBarHeight = 32;

  struct Setup {
    ProviderContainer* providers = nullptr;
    // When none is given, the router of the view the shell is shown in.
    AppRouter* router = nullptr;
    NavigationHistoryController* history = nullptr;
    std::function<void()> signOut;
    int topBarHeight = kTopBarHeight;
    // Workspace mode: the centre pane an earlier frame showed, taken over.
    QWidget* workspaceCentre = nullptr;
  };

  // Without `child` the shell shows the workspace.
  ZelkDesktopShell(Setup setup, QWidget* child, QWidget* parent = nullptr);
  ~ZelkDesktopShell() override;

  bool isWorkspaceMode() const { return m_workspaceMode; }
  ZelkTopBar* topBar() const { return m_topBar; }
  // None outside the workspace or without an open project.
  ProjectStatusBar* statusBar() const { return m_statusBar; }
  // The routed screen, or in workspace mode the centre pane, taken out of
  // the shell for a frame that replaces it; none once taken.
  QWidget* takeBody();

  // What the shortcuts and the bar's buttons do.
  void undo();
  void redo();
  void save();
  void closeActiveTab();
  void closeOtherTabs();
  void sendLayoutCommand(LayoutShellCommandKind kind);
  void navigate(const QString& key);
  void back();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static QCoro::Task<void> runSave(QPointer<ZelkDesktopShell> self, std::shared_ptr<ProjectSession> session);
  void addShortcuts();
  void refresh();
  void scheduleTopBar();
  void rebuildTopBar();
  void updateStatusBar();
  QWidget* buildWorkspace();
  std::shared_ptr<ProjectSession> session() const;
  AppRouter* router() const;

  Setup m_setup;
  bool m_workspaceMode;
  QVBoxLayout* m_layout;
  QPointer<QWidget> m_body;
  ZelkTopBar* m_topBar = nullptr;
  ProjectStatusBar* m_statusBar = nullptr;
  // Workspace mode only: kept for the shell's life.
  ProjectLayoutPersistence* m_layoutPersistence = nullptr;
  WorkspaceLayoutActions* m_layoutActions = nullptr;
  ProviderWatcher* m_watcher;
  std::shared_ptr<ProjectSession> m_session;
  StreamSubscription m_mutationChanges;
  StreamSubscription m_unsavedEditChanges;
  bool m_topBarScheduled = false;
  bool m_topBarDeferred = false;
};

}  // namespace zelk
