// The resilience centre's views over a project with backups, a trashed file
// and an orphan (and without a project), the restore prompt, the task
// centre, and the lock and security screens.
#include "core/security/presentation/project_lock_screen.h"
#include "core/security/presentation/security_settings_screen.h"
#include "design_system/zelk_confirm_dialog.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "features/project_resilience/presentation/project_resilience_workspace_screen.h"
#include "features/task_center/presentation/project_task_center_screen.h"
#include "project_store/persistence/project_trash_service.h"
#include "shell/shell_tour_fixture.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>

#include <sqlite3.h>

namespace zelk::testing {
namespace {

// A picture of a centre mid-scan shows "Scanning…" in place of its lines.
const TourLoading kScans("resilience scan", [](QWidget* page) {
  const QList<ProjectResilienceWorkspaceScreen*> screens = page->findChildren<ProjectResilienceWorkspaceScreen*>();
  auto* self = qobject_cast<ProjectResilienceWorkspaceScreen*>(page);
  return (self != nullptr && self->isLoading()) ||
         std::any_of(screens.begin(), screens.end(), [](auto* screen) { return screen->isLoading(); });
});

struct CentreTour : ShellTour {
  // A resilience view (the task centre without one) over the centre's project.
  std::function<QWidget*()> centre(std::optional<ProjectResilienceView> view) {
    return [this, view]() -> QWidget* {
      const std::shared_ptr<ProjectSession> session = open(centreProject());
      if (!view) return new ProjectTaskCenterScreen(*container);
      return new ProjectResilienceWorkspaceScreen(*container, *view);
    };
  }
  // Made on first use: two backups, a trashed file and an orphan.
  QString centreProject() {
    if (!m_centreProject.isEmpty()) return m_centreProject;
    m_centreProject = createPackage().projectId();
    const std::shared_ptr<ProjectSession> session = open(m_centreProject);
    const QString root = session->package().root();
    writeTextFile(root + "/assets/images/stray.png", QByteArray(2048, 's'));
    writeTextFile(root + "/assets/images/kept.png", QByteArray(4096, 'k'));
    blockingWait(ProjectTrashService(session->package()).moveToTrash(root + "/assets/images/kept.png"));
    for (int i = 0; i < 2; ++i) blockingWait(ProjectResilienceController(session).createBackup());
    return m_centreProject;
  }

 private:
  QString m_centreProject;
};

// A database viewer left open on the centre's project, from the scene's
// start to its end: the restore is refused while it reads.
struct Viewer {
  sqlite3* handle = nullptr;
  void open(const QString& database) {
    sqlite3_open_v2(QFile::encodeName(database).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  void close() {
    sqlite3_close_v2(handle);
    handle = nullptr;
  }
};

bool scanned(QWidget* widget) {
  auto* screen = qobject_cast<ProjectResilienceWorkspaceScreen*>(widget);
  return screen != nullptr && screen->snapshot().has_value() && !screen->isBusy();
}

std::vector<TourScene> resilienceScenes(CentreTour& tour) {
  auto restore = std::make_shared<QPointer<ZelkConfirmDialog>>();
  auto viewer = std::make_shared<Viewer>();
  return {
      {"resilience-backups", tour.centre(ProjectResilienceView::backups), scanned},
      {"resilience-diagnostics", tour.centre(ProjectResilienceView::diagnostics), scanned},
      {"resilience-storage", tour.centre(ProjectResilienceView::storage), scanned},
      {"resilience-trash", tour.centre(ProjectResilienceView::trash), scanned},
      // The question "Restore Latest Backup" asks first.
      {"resilience-restore-confirmation", tour.centre(ProjectResilienceView::backups),
       [restore](QWidget* root) {
         if (*restore == nullptr) *restore = root->findChild<ZelkConfirmDialog*>();
         if (*restore != nullptr) return (*restore)->isVisible();
         auto* button = root->findChild<QPushButton*>(QStringLiteral("resilience-action-restore-latest-backup"));
         if (scanned(root) && button != nullptr && button->isEnabled()) button->click();
         return false;
       },
       [restore] {
         if (*restore != nullptr) (*restore)->reject();
       }},
      // "Restore Latest Backup" refused while another program reads the
      // project's database: the project stays open, the line in the
      // danger colour.
      {"resilience-restore-refused",
       [&tour, viewer] {
         QWidget* screen = tour.centre(ProjectResilienceView::backups)();
         viewer->open(tour.open(tour.centreProject())->package().databaseFile());
         return screen;
       },
       [](QWidget* root) {
         auto* screen = qobject_cast<ProjectResilienceWorkspaceScreen*>(root);
         if (screen == nullptr) return false;
         if (screen->notice().has_value() && !screen->isBusy()) return true;
         if (auto* confirm = root->findChild<QPushButton*>(QStringLiteral("restore-backup-dialog-confirm"));
             confirm != nullptr && confirm->isVisible()) {
           confirm->click();
           return false;
         }
         auto* button = root->findChild<QPushButton*>(QStringLiteral("resilience-action-restore-latest-backup"));
         if (scanned(root) && button != nullptr && button->isEnabled()) button->click();
         return false;
       },
       [viewer] { viewer->close(); }},
      {"task-centre", tour.centre(std::nullopt)},
      {"lock-screen-refused",
       [] { return new ProjectLockScreen("Saga", QStringLiteral("Passphrase salah. Coba lagi."), {}); },
       [](QWidget*) { return true; },
       [&tour] { blockingWait(tour.container->notifier(projectSessionProvider)->closeProject()); }},
      {"security-settings", [] { return new SecuritySettingsScreen; }},
      {"resilience-no-project",
       [&tour] { return new ProjectResilienceWorkspaceScreen(*tour.container, ProjectResilienceView::trash); }},
      {"task-centre-no-project", [&tour] { return new ProjectTaskCenterScreen(*tour.container); }},
  };
}

const TourScenes<CentreTour> kResilience("resilience", resilienceScenes);

}  // namespace
}  // namespace zelk::testing
