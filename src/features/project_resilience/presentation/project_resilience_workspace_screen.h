#pragma once
// The resilience centre for the open project, in one of its views. Scans the
// project when it is shown and whenever another project opens, turns the
// scan into the view's lines and actions, and runs one action at a time:
// while a scan, an action or a restore runs, every button is disabled. The
// outcome of the last action or failure stays above the content.
#include "features/project_resilience/domain/project_resilience_snapshot.h"
#include "features/project_resilience/presentation/project_resilience_center_screen.h"
#include "features/project_resilience/presentation/project_resilience_view.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zelk {

class ProjectSession;
class ProviderContainer;
class ProviderWatcher;

class ProjectResilienceWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  ProjectResilienceWorkspaceScreen(ProviderContainer& providers, ProjectResilienceView view,
                                   QWidget* parent = nullptr);
  ~ProjectResilienceWorkspaceScreen() override;

  ProjectResilienceView view() const { return m_view; }
  bool isBusy() const { return m_busy; }
  // A scan is due or something runs: what the screen shows is about to change.
  bool isLoading() const { return m_busy || m_scanPending; }
  const std::optional<QString>& notice() const { return m_notice; }
  const std::optional<ProjectResilienceSnapshot>& snapshot() const { return m_snapshot; }
  const QString& archivePath() const { return m_archivePath; }
  ProjectResilienceCenterScreen* centre() const { return m_centre; }

 Q_SIGNALS:
  // After every change of what the screen shows.
  void changed();

 private:
  using SessionPtr = std::shared_ptr<ProjectSession>;
  // An action that ends in a notice text.
  using Work = std::function<QCoro::Task<QString>()>;

  static QCoro::Task<void> runScan(QPointer<ProjectResilienceWorkspaceScreen> self, SessionPtr session);
  static QCoro::Task<void> runAction(QPointer<ProjectResilienceWorkspaceScreen> self, SessionPtr session, Work work);
  static QCoro::Task<void> runRestore(QPointer<ProjectResilienceWorkspaceScreen> self, SessionPtr session,
                                      db::ProjectBackup backup);

  void refresh();
  void render();
  void scan(SessionPtr session);
  void runPendingScan();
  bool isShownProject(const ProjectSession& session) const;
  void run(SessionPtr session, Work work);
  void confirmAndRestoreLatest(SessionPtr session, db::ProjectBackup backup);
  void confirmEmptyTrash(SessionPtr session);
  void requestArchivePath();
  void setBusy(bool busy);
  void showFailure(QString text);
  ProjectResilienceCenterScreen::Content content(const SessionPtr& session) const;
  std::vector<ProjectResilienceAction> actions(const SessionPtr& session,
                                               const ProjectResilienceSnapshot& snapshot) const;

  ProviderContainer& m_providers;
  const ProjectResilienceView m_view;
  ProjectResilienceCenterScreen* m_centre;
  ProviderWatcher* m_watcher;
  SessionPtr m_session;
  std::optional<ProjectResilienceSnapshot> m_snapshot;
  std::optional<QString> m_scannedProjectId;
  // Another project opened and has not been scanned yet.
  bool m_scanPending = false;
  std::optional<QString> m_notice;
  bool m_noticeIsFailure = false;
  bool m_busy = false;
  QString m_archivePath;
};

}  // namespace zelk
