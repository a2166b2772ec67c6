#pragma once
// The frame of the project screens. When its route names a project it opens
// that project through the session controller and shows a loading, lock or
// failure page until the project is open; then the desktop shell (1024 wide
// or more) or the mobile shell around the screen; a resize across that width
// moves the screen into the other frame, never builds it anew. Only the
// newest open request may change what it shows.
#include "app/shell/project_open_state.h"
#include "core/async/generation_counter.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zelk {

class AppRouter;
class NavigationHistoryController;
class ProjectLockScreen;
class ProjectSessionController;
class ProviderContainer;
class ProviderWatcher;

class ZelkAppShell final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesktopMinWidth = 1024;
  static constexpr int kDesktopTopBarHeight = 32;

  // Builds the screen shown inside the shell; empty on the routes that show
  // the project workspace.
  using ContentBuilder = std::function<QWidget*()>;

  ZelkAppShell(ProviderContainer& providers, AppRouter& router, ContentBuilder content,
               std::function<void()> signOut, std::optional<QString> projectId,
               NavigationHistoryController* history = nullptr, QWidget* parent = nullptr);
  ~ZelkAppShell() override;

  const ProjectOpenState& state() const { return m_state; }
  const std::optional<QString>& projectId() const { return m_projectId; }
  // The page shown for the current state.
  QWidget* currentPage() const { return m_page; }

  // The route now names `projectId`: a different one (absent and present
  // differ) starts a new open.
  void setProjectId(std::optional<QString> projectId);
  // The lock screen's unlock action: true when the project was unlocked and
  // opened. One unlock runs at a time.
  QCoro::Task<bool> unlockProject(QString passphrase);

 Q_SIGNALS:
  // After the state changed and its page is shown.
  void stateChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static QCoro::Task<void> runOpen(QPointer<ZelkAppShell> self, std::shared_ptr<ProjectSessionController> sessions,
                                   GenerationCounter::Generation generation, QString projectId);
  static QCoro::Task<bool> runUnlock(QPointer<ZelkAppShell> self, std::shared_ptr<ProjectSessionController> sessions,
                                     GenerationCounter::Generation generation, QString projectId,
                                     QString passphrase);
  void openProject(std::optional<QString> projectId);
  void setState(ProjectOpenState state);
  void rebuild();
  void switchFrame();
  // The frame for the width around `body` (taken from the frame before), or
  // around a screen or workspace built anew.
  void showFrame(QWidget* body);
  void refreshLockName();
  void showPage(QWidget* page);
  QWidget* buildOpenPage(bool failed);
  bool wide() const;

  ProviderContainer& m_providers;
  QPointer<AppRouter> m_router;
  ContentBuilder m_content;
  std::function<void()> m_signOut;
  std::optional<QString> m_projectId;
  QPointer<NavigationHistoryController> m_history;
  ProjectOpenState m_state;
  GenerationCounter m_generation;
  bool m_unlocking = false;
  bool m_sized = false;
  std::optional<bool> m_shownWide;
  QWidget* m_page = nullptr;
  ProjectLockScreen* m_lockScreen = nullptr;
  ProviderWatcher* m_watcher;
};

}  // namespace zelk
