#pragma once
// The one owner of the open project in the running app, behind
// `projectSessionProvider` (the open session, or null). Opens run one at a
// time per project, an open read-write session of the requested project is
// handed back as it is, a selection of another project is dropped, and the
// previous session is closed before the next one opens. Only this
// controller closes a session.
#include "core/async/completer.h"
#include "core/state/async_notifier.h"
#include "core/state/provider.h"
#include "project_store/persistence/project_session.h"

#include <memory>
#include <optional>

namespace zelk {

class ProjectSessionManager;

std::shared_ptr<ProjectSessionManager> buildProjectSessionManager(Ref ref);

// The manager the controller opens through, made once with the controller
// over one ProjectDatabaseService.
inline const Provider<std::shared_ptr<ProjectSessionManager>> projectSessionManagerProvider{
    "projectSessionManagerProvider", buildProjectSessionManager};

class ProjectSessionController final : public AsyncNotifier<std::shared_ptr<ProjectSession>> {
 public:
  using SessionPtr = std::shared_ptr<ProjectSession>;

  // No session at first; disposing the provider starts the close of the
  // open session without waiting for it.
  QCoro::Task<SessionPtr> build() override;

  // The open session of `projectId`. A second call for the project being
  // opened shares that open; a call for another project waits for it to
  // end, whatever its outcome, and then opens its own.
  QCoro::Task<SessionPtr> openProject(QString projectId);
  // Waits for a pending open, closes the session, clears the selection and
  // leaves no session. Once the close is past its final saves the state is
  // loading, so that no screen writes into the session while its database
  // closes. A failed close reaches the caller with the selection and the
  // state unchanged.
  QCoro::Task<void> closeProject();
  // False when the passphrase is refused; then nothing else happens.
  QCoro::Task<bool> unlockAndOpen(QString projectId, QString passphrase);
  // The registry's path for the project, else the default package folder.
  // Registry failures are not reported.
  QCoro::Task<QString> resolvePackageRoot(QString projectId);

 private:
  QCoro::Task<SessionPtr> openProjectOnce(QString projectId);
  static QCoro::Task<void> drivePendingOpen(std::shared_ptr<ProjectSessionController> self, QString projectId,
                                            Completer<SessionPtr> completer);
  QCoro::Task<void> closeOpenSession();
  QCoro::Task<void> recordOpened(QString projectId);
  void releaseForeignSelection(const QString& projectId);
  std::shared_ptr<ProjectSessionController> self();

  SessionPtr m_session;
  std::optional<SharedFuture<SessionPtr>> m_pendingOpen;
  std::optional<QString> m_pendingProjectId;
  std::shared_ptr<ProjectSessionManager> m_manager;
};

inline const AsyncNotifierProvider<ProjectSessionController> projectSessionProvider{"projectSessionProvider"};

std::optional<QString> currentProjectIdOf(Ref ref);

// The manifest's project id of the open session; none without a session
// value.
inline const Provider<std::optional<QString>> currentProjectIdProvider{"currentProjectIdProvider",
                                                                       currentProjectIdOf};

// Makes `openProjectPackageProvider` (selection memory) follow the open
// session; the app adds it to its container.
ProviderOverride openProjectPackageFromSession();

}  // namespace zelk
