#pragma once
// The parts of an open session that other subsystems contribute: the
// command types whose stored history the session rebuilds, and the
// narrative-workspace services (novel-character links, projection cache and
// its reader, character deletion). The session manager builds them over the
// open database through these functions, so the store does not depend on
// the features that define them.
#include "core/state/provider.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/project_package/project_package.h"

#include <QString>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class CommandTypeRegistry;
class ProjectDatabase;

// What a contributor builds over: the open database (alive until the
// session closes), the project id, paths rooted at the folder holding the
// package, and the open package itself. Folders of the open project come
// from `package`: `paths.project(id)` is only the default location, which a
// package folder not named after its id is not.
struct ProjectSessionScope {
  ProjectDatabase& database;
  QString projectId;
  ProjectPaths paths;
  ProjectPackage package;
};

// The workspace services of one session. The session owns them and calls
// `clearProjectionCache` as the first step of its close.
class ProjectWorkspaceServices {
 public:
  virtual ~ProjectWorkspaceServices() = default;
  virtual void clearProjectionCache() = 0;
  // Work the services run on their own after the open, such as clean-ups of
  // what a killed operation left. The close first awaits its stop, before
  // anything is closed or the package is handed to anyone else.
  virtual QCoro::Task<void> stopBackgroundWork();
};

// Registers the factories that rebuild stored commands of the session's
// command types. A factory that cannot read its stored record throws, which
// fails the open.
using CommandTypeRegistrar = std::function<void(CommandTypeRegistry&, const ProjectSessionScope&)>;
// Builds the workspace services of a session; null when there are none.
using ProjectWorkspaceServicesFactory =
    std::function<std::unique_ptr<ProjectWorkspaceServices>(const ProjectSessionScope&)>;
// Checks a passphrase against the project's lock and lifts the lock when it
// matches; true when it did.
using ProjectPassphraseUnlocker =
    std::function<QCoro::Task<bool>(ProjectDatabase& database, QString projectId, QString passphrase)>;

// The command types the features define ("relation.create", ...). The app
// overrides this at start; the store names no feature, so by default a
// session rebuilds none and skips their stored rows.
inline const Provider<CommandTypeRegistrar> projectCommandTypesProvider{
    "projectCommandTypesProvider", [](Ref) { return CommandTypeRegistrar{}; }};

// The workspace services of the features. The app overrides this at start;
// by default a session has none.
inline const Provider<ProjectWorkspaceServicesFactory> projectWorkspaceServicesProvider{
    "projectWorkspaceServicesProvider", [](Ref) { return ProjectWorkspaceServicesFactory{}; }};

// The store's own contributions, each defined once beside the session manager.
std::unique_ptr<ProjectWorkspaceServices> createProjectWorkspaceServices(const ProjectSessionScope& scope);
QCoro::Task<bool> unlockProjectPassphrase(ProjectDatabase& database, QString projectId, QString passphrase);

}  // namespace zelk
