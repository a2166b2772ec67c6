/*
 * Loads the project registry below the given root, then takes its projects one by one through
 * open, background work, close and a read of the draft journal. Each step's outcome goes into the
 * returned map as text, so a failing project is recorded and the next one still gets its turn,
 * while a failed registry load ends the run. Every asynchronous call is waited for before the next
 * step starts, and one session manager serves all the projects.
 */
#include "next_start.h"

#include "app/bootstrap/app_workspace_services.h"
#include "core/errors.h"
#include "core/platform/timer_source.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_manager.h"
#include "project_store/project_package/project_package.h"
#include "support/async/blocking_wait.h"

#include <QStringList>

namespace zelk::testing {

namespace {

QString describe(const std::exception& error) {
  if (const auto* known = dynamic_cast<const ZelkException*>(&error)) return known->toString();
  return QString::fromUtf8(error.what());
}

QString readDrafts(const ProjectPackage& package, const Clock& clock) {
  // A journal object of its own reads the folder, independent of the session. Entries "s1" holding
  // "abc" and a corrupt "s2" give "s1: abc | s2 (corrupt)"; no entries give an empty string.
  DurableDraftJournal journal(package.recoveryDirectory() + QStringLiteral("/draft-journal"), clock,
                              TimerSource::system());
  QStringList lines;
  for (const PendingDraftEntry& entry : blockingWait(journal.pendingEntries())) {
    lines.push_back(entry.corrupt ? entry.sceneId + QStringLiteral(" (corrupt)")
                                  : entry.sceneId + QStringLiteral(": ") + entry.content);
  }
  return lines.join(QStringLiteral(" | "));
}

}  // namespace

NextStartReport runNextStart(const QString& projectsRoot, const Clock& clock) {
  NextStartReport report;
  ProjectRegistryService registry(ProjectPaths::withRoot(projectsRoot), clock);
  std::vector<ProjectModel> entries;
  try {
    entries = blockingWait(registry.load());
    report[QStringLiteral("registry")] = QStringLiteral("ok");
  } catch (const std::exception& error) {
    report[QStringLiteral("registry")] = describe(error);
    // The projects to open come from the load, so the report then holds "registry" alone.
    return report;
  }

  ProjectSessionManager::Setup setup;
  setup.clock = &clock;
  // As the app opens a project: with the workspace services, which settle
  // what an interrupted novel import left.
  setup.createWorkspaceServices = createNovelWorkspaceServices;
  ProjectSessionManager manager(std::move(setup));
  for (const ProjectModel& entry : entries) {
    const ProjectPackage package(entry.id(), entry.localPath());
    QString outcome = QStringLiteral("ok");
    try {
      const std::shared_ptr<ProjectSession> session = blockingWait(manager.open(package));
      // The clean-ups the open starts run to their end, as they do while
      // the user works.
      if (NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session)) {
        blockingWait(services->backgroundWorkFinished());
      }
      try {
        blockingWait(session->close());
      } catch (const std::exception& error) {
        // Caught here so that a failed close is told apart from a failed open, which the outer
        // handler reports without the prefix.
        outcome = QStringLiteral("close failed: ") + describe(error);
      }
    } catch (const std::exception& error) {
      outcome = describe(error);
    }
    report[QStringLiteral("open ") + entry.id()] = outcome;
    // Runs even when the open failed, and after the close otherwise, so the drafts are those left
    // on disk.
    try {
      report[QStringLiteral("drafts ") + entry.id()] = readDrafts(package, clock);
    } catch (const std::exception& error) {
      report[QStringLiteral("drafts ") + entry.id()] = describe(error);
    }
  }
  return report;
}

}  // namespace zelk::testing
