/*
 * Connects the open project session to the centre screen for one view. refresh() follows the
 * session provider and queues a scan when the project ID changes; scans, actions and restores then
 * run as coroutines, one at a time behind m_busy. Their results land in m_snapshot and m_notice,
 * and render() builds the whole content anew from those fields. Coroutines hold the screen through
 * a QPointer and test it after waiting, because the screen may be closed while they run.
 */
#include "features/project_resilience/presentation/project_resilience_workspace_screen.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/paths.h"
#include "core/state/provider_watcher.h"
#include "database/sql/database_log.h"
#include "design_system/zelk_confirm_dialog.h"
#include "features/project_resilience/application/portable_project_import_coordinator.h"
#include "features/project_resilience/application/project_backup_restore_flow.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/presentation/archive_path_dialog.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

// Stands in for the lines while a project is open but has no snapshot yet.
const QString kScanning = QStringLiteral("Scanning…");

// Like the other tasks here, takes the session by value, so the coroutine's own copy keeps it
// alive while it is suspended. The returned text becomes the notice that runAction() shows.
QCoro::Task<QString> moveOrphans(std::shared_ptr<ProjectSession> session) {
  const int moved = co_await ProjectResilienceController(session).moveOrphansToTrash();
  co_return QStringLiteral("Moved %1 orphan files to trash.").arg(moved);
}

// The notice of a copy, naming the links it left out.
// A refusal names what it refused: the project is open as it was, and only
// the restore did not happen.
QString restoreFailureText(const std::exception_ptr& failure) {
  // Throwing the stored exception again is what lets the catch clauses tell its type. The text
  // starts in lower case because runRestore() puts "Operation failed: " before it.
  try {
    std::rethrow_exception(failure);
  } catch (const sql::DatabaseInUseException& refused) {
    return QStringLiteral("the backup was not restored, because ") + refused.userMessage();
  } catch (...) {
    return userErrorText(failure);
  }
}

// With the links "a" and "b" the ending is " (links left out: a, b)"; without skipped links the
// text is returned unchanged.
QString copyNotice(const QString& done, const QStringList& skippedLinks) {
  if (skippedLinks.isEmpty()) return done;
  return done + QStringLiteral(" (links left out: ") + skippedLinks.join(QStringLiteral(", ")) +
         QLatin1Char(')');
}

QCoro::Task<QString> createBackup(std::shared_ptr<ProjectSession> session) {
  const ProjectBackupService::CreatedBackup created = co_await ProjectResilienceController(session).createBackup();
  co_return copyNotice(QStringLiteral("Backup created: ") + created.folder, created.skippedLinks);
}

QCoro::Task<QString> exportPackage(std::shared_ptr<ProjectSession> session) {
  const PortableProjectExporter::Exported exported = co_await ProjectResilienceController(session).exportPortable();
  co_return copyNotice(QStringLiteral("Portable package exported: ") + exported.archive, exported.skippedLinks);
}

QCoro::Task<QString> importCopy(std::shared_ptr<ProjectRegistryService> registry, QString archive,
                                QString projectsFolder) {
  // The registry is dereferenced just below, so null is turned into an exception first, which
  // runAction() shows as a failure notice.
  if (!registry) throw StateError(QStringLiteral("No project registry"));
  const ProjectPackage package =
      co_await PortableProjectImportCoordinator(*registry, PortableProjectImporter())
          .importAndRegister(archive, projectsFolder);
  co_return QStringLiteral("Imported project: ") + package.root();
}

QCoro::Task<QString> clearCache(std::shared_ptr<ProjectSession> session) {
  co_await ProjectResilienceController(session).clearCache();
  co_return QStringLiteral("Project cache cleared.");
}

QCoro::Task<QString> restoreLatestTrash(std::shared_ptr<ProjectSession> session) {
  const bool restored = co_await ProjectResilienceController(session).restoreLatestTrash();
  // False is an ordinary outcome with its own notice, not a failure.
  co_return restored ? QStringLiteral("Latest item restored.") : QStringLiteral("No item restored.");
}

QCoro::Task<QString> emptyTrash(std::shared_ptr<ProjectSession> session) {
  const int removed = co_await ProjectResilienceController(session).emptyTrash();
  co_return QStringLiteral("Permanently removed %1 trash items.").arg(removed);
}

// Wraps openProject() in a task without a result, the form the restore flow's step is given. The
// shared pointer parameter keeps the controller alive until the project is open.
QCoro::Task<void> reopen(std::shared_ptr<ProjectSessionController> sessions, QString projectId) {
  co_await sessions->openProject(projectId);
}

ResilienceLine good(QString text) { return {std::move(text), ResilienceLineState::good}; }
ResilienceLine neutral(QString text) { return {std::move(text), ResilienceLineState::neutral}; }
// A check when the state is what a healthy project shows, else a warning.
ResilienceLine judged(QString text, bool healthy) {
  return {std::move(text), healthy ? ResilienceLineState::good : ResilienceLineState::attention};
}
// For counts that should be zero: "Missing files: 0" gets a check, "Missing files: 2" a warning.
ResilienceLine noneFound(const QString& what, int count) {
  return judged(what + QString::number(count), count == 0);
}

// Depends on its arguments alone, so the same snapshot and path give the same lines. The archive
// path matters just for the import view.
std::vector<ResilienceLine> linesOf(ProjectResilienceView view, const ProjectResilienceSnapshot& snapshot,
                                    const QString& archivePath) {
  const ProjectIntegrityReport& integrity = snapshot.integrity;
  const ProjectStorageReport& storage = snapshot.storage;
  switch (view) {
    case ProjectResilienceView::diagnostics: {
      // All five conditions must hold. A single orphan file is enough for "needs attention", even
      // with a valid manifest and a healthy database.
      const bool portable = integrity.manifestValid && integrity.databaseHealthy && integrity.missingFileCount == 0 &&
                            integrity.externalDependencyCount == 0 && integrity.orphanFileCount == 0;
      return {judged(QStringLiteral("Manifest: ") + (integrity.manifestValid ? "valid" : "invalid"),
                     integrity.manifestValid),
              judged(QStringLiteral("Database: ") + (integrity.databaseHealthy ? "healthy" : "damaged"),
                     integrity.databaseHealthy),
              judged(QStringLiteral("Portable: ") + (portable ? "yes" : "needs attention"), portable),
              neutral(QStringLiteral("Storage: ") + formatResilienceBytes(storage.totalBytes()))};
    }
    case ProjectResilienceView::repair:
      return {noneFound(QStringLiteral("Missing files: "), integrity.missingFileCount),
              noneFound(QStringLiteral("Orphan files: "), integrity.orphanFileCount),
              noneFound(QStringLiteral("External dependencies: "), integrity.externalDependencyCount)};
    case ProjectResilienceView::backups:
      // Here zero is the bad case, the reverse of noneFound(): a project without a backup gets a
      // warning.
      return {judged(QStringLiteral("Available backups: ") + QString::number(snapshot.availableBackupCount),
                     snapshot.availableBackupCount > 0),
              neutral(QStringLiteral("Database: ") +
                      formatResilienceBytes(storage.bytesFor(ProjectStorageCategory::database)))};
    case ProjectResilienceView::exportPackage:
      // What the package holds, and that the cache stays out of it.
      return {good(QStringLiteral("Manifest")), good(QStringLiteral("Database")),
              good(QStringLiteral("Managed assets")), good(QStringLiteral("Cache excluded"))};
    case ProjectResilienceView::importPackage:
      return {neutral(QStringLiteral("Archive path: ") +
                      (archivePath.isEmpty() ? QStringLiteral("not selected") : archivePath)),
              neutral(QStringLiteral("Import mode: copy with a new project ID"))};
    case ProjectResilienceView::storage: {
      std::vector<ResilienceLine> lines{
          neutral(QStringLiteral("Total: ") + formatResilienceBytes(storage.totalBytes()))};
      // Walks the enum by number from 0, so the categories must be consecutive and `other` must
      // stay the last one; a category placed after it would not be listed.
      for (int index = 0; index <= static_cast<int>(ProjectStorageCategory::other); ++index) {
        const auto category = static_cast<ProjectStorageCategory>(index);
        lines.push_back(neutral(storageCategoryName(category) + QStringLiteral(": ") +
                                formatResilienceBytes(storage.bytesFor(category))));
      }
      const std::vector<ProjectStorageFile> largest = storage.largestFiles();
      // Takes at most five entries in the order largestFiles() returns them; three files give
      // three lines and none gives none. The explicit size type is needed because 5 is an int.
      for (std::size_t index = 0; index < std::min<std::size_t>(5, largest.size()); ++index) {
        lines.push_back(neutral(largest[index].relativePath + QStringLiteral(": ") +
                                formatResilienceBytes(largest[index].sizeBytes)));
      }
      return lines;
    }
    case ProjectResilienceView::cache:
      return {neutral(QStringLiteral("Cache size: ") +
                      formatResilienceBytes(storage.bytesFor(ProjectStorageCategory::cache))),
              neutral(QStringLiteral("Safe to regenerate after deletion"))};
    case ProjectResilienceView::trash:
      return {neutral(QStringLiteral("Trash items: ") + QString::number(snapshot.trashItemCount))};
  }
  return {};
}

}  // namespace

ProjectResilienceWorkspaceScreen::ProjectResilienceWorkspaceScreen(ProviderContainer& providers,
                                                                   ProjectResilienceView view, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_view(view),
      m_centre(new ProjectResilienceCenterScreen(this)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("project-resilience-workspace"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_centre);
  // Comes after the centre screen is in place, since refresh() draws into it.
  m_watcher->refreshNow();
}

ProjectResilienceWorkspaceScreen::~ProjectResilienceWorkspaceScreen() = default;

// A provider without a value, for instance while it is loading, counts as no session, and render()
// then shows the "No active project" page.
void ProjectResilienceWorkspaceScreen::refresh() {
  const AsyncValue<SessionPtr> sessions = m_watcher->watch(projectSessionProvider);
  const SessionPtr* session = sessions.valueOrNull();
  m_session = session != nullptr ? *session : nullptr;
  if (m_session) {
    const QString projectId = m_session->package().projectId();
    // Compares IDs, not session objects. Closing leaves the stored ID alone, so opening the same
    // project again, as a restore does, queues no scan, while a different project does.
    if (projectId != m_scannedProjectId) {
      m_scannedProjectId = projectId;
      m_scanPending = true;
      // Waits for the next turn of the event loop, so the scan and its redraw do not start inside
      // the provider callback. With `this` as context, the call is dropped if the screen is gone.
      QTimer::singleShot(0, this, [this] { runPendingScan(); });
    }
  }
  render();
}

// Changes to the session, notice, snapshot, path or busy flag become visible through here.
// changed() follows the new content, so listeners find the screen up to date.
void ProjectResilienceWorkspaceScreen::render() {
  m_centre->setContent(content(m_session));
  Q_EMIT changed();
}

// Has three stages: without a session there is a message but no callback, which disables "Scan
// Again"; without a snapshot there is the scanning line and no actions; otherwise the lines and
// actions of the view are filled in.
ProjectResilienceCenterScreen::Content ProjectResilienceWorkspaceScreen::content(const SessionPtr& session) const {
  ProjectResilienceCenterScreen::Content content;
  if (!session) {
    content.title = QStringLiteral("Project Resilience");
    content.lines = {neutral(QStringLiteral("No active project"))};
    // A restore that could not open the project again says why here.
    content.message = m_notice.value_or(QStringLiteral("Open a project before using diagnostics and recovery tools."));
    content.messageIsFailure = m_notice.has_value() && m_noticeIsFailure;
    return content;
  }
  content.title = resilienceViewTitle(m_view);
  content.busy = m_busy;
  content.message = m_notice;
  content.messageIsFailure = m_notice.has_value() && m_noticeIsFailure;
  // The centre screen stores these callbacks, so they check a QPointer and do not rely on `this`.
  // The const_cast is needed because they call non-const methods later; nothing is changed while
  // the content is built.
  QPointer<ProjectResilienceWorkspaceScreen> self(const_cast<ProjectResilienceWorkspaceScreen*>(this));
  // Holds the session that was drawn, so the click scans what the user sees. The copy also keeps
  // that session alive until new content replaces the callback.
  content.onScan = [self, session] {
    if (self) self->scan(session);
  };
  if (!m_snapshot) {
    content.lines = {neutral(kScanning)};
    return content;
  }
  content.lines = linesOf(m_view, *m_snapshot, m_archivePath);
  content.actions = actions(session, *m_snapshot);
  return content;
}

// Builds the buttons for the current view from the snapshot. An empty function is how a button is
// disabled, so conditions such as "no orphans" are expressed by leaving the callback out.
std::vector<ProjectResilienceAction> ProjectResilienceWorkspaceScreen::actions(
    const SessionPtr& session, const ProjectResilienceSnapshot& snapshot) const {
  QPointer<ProjectResilienceWorkspaceScreen> self(const_cast<ProjectResilienceWorkspaceScreen*>(this));
  // Wraps a task so that a click goes through run(), which adds the busy flag, the error notice
  // and the scan afterwards. Work called directly would have none of these.
  const auto running = [self, session](Work work) -> std::function<void()> {
    return [self, session, work] {
      if (self) self->run(session, work);
    };
  };
  switch (m_view) {
    case ProjectResilienceView::diagnostics:
    case ProjectResilienceView::storage:
      return {};
    case ProjectResilienceView::repair:
      return {{QStringLiteral("Move Orphans to Trash"), QStringLiteral("auto_fix"),
               snapshot.integrity.orphanFileCount > 0 ? running([session] { return moveOrphans(session); })
                                                      : std::function<void()>(),
               false}};
    case ProjectResilienceView::backups: {
      std::function<void()> restore;
      // front() on an empty list is undefined, so the callback stays empty without backups and the
      // button is disabled. The first entry is the one offered as the latest, which relies on the
      // list being sorted newest first.
      if (!snapshot.backups.empty()) {
        restore = [self, session, backup = snapshot.backups.front()] {
          if (self) self->confirmAndRestoreLatest(session, backup);
        };
      }
      return {{QStringLiteral("Create Backup"), QStringLiteral("backup"),
               running([session] { return createBackup(session); }), false},
              {QStringLiteral("Restore Latest Backup"), QStringLiteral("restore"), restore, false}};
    }
    case ProjectResilienceView::exportPackage:
      return {{QStringLiteral("Export Portable Package"), QStringLiteral("archive"),
               running([session] { return exportPackage(session); }), false}};
    case ProjectResilienceView::importPackage: {
      std::function<void()> import;
      if (!m_archivePath.isEmpty()) {
        const std::shared_ptr<ProjectRegistryService> registry = m_providers.read(projectRegistryServiceProvider);
        // The copy goes into the folder that holds the open project's root, so it ends up beside
        // that project. Folder, registry and path are fixed when the buttons are built, and a new
        // path takes effect through render().
        const QString projectsFolder = paths::dirName(session->package().root());
        import = running([registry, archive = m_archivePath, projectsFolder] {
          return importCopy(registry, archive, projectsFolder);
        });
      }
      return {{QStringLiteral("Enter Archive Path"), QStringLiteral("edit"),
               [self] {
                 // Does not go through run(): it just asks for text and needs neither the busy
                 // state nor a new scan.
                 if (self) self->requestArchivePath();
               },
               false},
              {QStringLiteral("Import as Copy"), QStringLiteral("unarchive"), import, false}};
    }
    case ProjectResilienceView::cache:
      return {{QStringLiteral("Clear Cache"), QStringLiteral("cleaning"),
               running([session] { return clearCache(session); }), false}};
    case ProjectResilienceView::trash: {
      // One flag governs both buttons, so with no items in the trash neither can be pressed.
      const bool any = snapshot.trashItemCount > 0;
      return {{QStringLiteral("Restore Latest"), QStringLiteral("restore"),
               any ? running([session] { return restoreLatestTrash(session); }) : std::function<void()>(), false},
              {QStringLiteral("Empty Trash"), QStringLiteral("delete_forever"),
               any ? std::function<void()>([self, session] {
                 // Opens the question first; the deletion itself reaches run() after it has been
                 // accepted.
                 if (self) self->confirmEmptyTrash(session);
               })
                   : std::function<void()>(),
               true}};
    }
  }
  return {};
}

// Draws at once, so the progress bar and the disabled buttons appear before the work starts, and
// its result is drawn when the flag is cleared.
void ProjectResilienceWorkspaceScreen::setBusy(bool busy) {
  m_busy = busy;
  render();
  // A project opened while something ran is scanned once it has ended.
  if (!busy && m_scanPending) QTimer::singleShot(0, this, [this] { runPendingScan(); });
}

void ProjectResilienceWorkspaceScreen::runPendingScan() {
  // While something runs, the pending flag is left set, and setBusy(false) queues another attempt.
  // No scan starts without a session.
  if (!m_scanPending || m_busy || !m_session) return;
  // Cleared before the scan starts, so if two timers were queued the second one finds nothing to
  // do.
  m_scanPending = false;
  scan(m_session);
}

// Goes by project ID, so a result still counts when the same project has meanwhile been opened
// again as a new session object.
bool ProjectResilienceWorkspaceScreen::isShownProject(const ProjectSession& session) const {
  return session.package().projectId() == m_scannedProjectId;
}

// The session is taken by value because setBusy(true) redraws and replaces the callbacks that may
// hold the caller's copy. Setting the flag before the launch makes a second request return at the
// first line.
void ProjectResilienceWorkspaceScreen::scan(SessionPtr session) {
  if (m_busy || !session) return;
  setBusy(true);
  async::launchAction(this, QStringLiteral("Scan"),
                      runScan(QPointer<ProjectResilienceWorkspaceScreen>(this), std::move(session)));
}

QCoro::Task<void> ProjectResilienceWorkspaceScreen::runScan(QPointer<ProjectResilienceWorkspaceScreen> self,
                                                            SessionPtr session) {
  // Result and error text are kept in locals until the wait is over, and the screen is touched
  // just after the check that it still exists.
  std::optional<ProjectResilienceSnapshot> snapshot;
  std::optional<QString> failure;
  try {
    snapshot = co_await ProjectResilienceController(session).scan();
  } catch (...) {
    failure = QStringLiteral("Scan failed: ") + userErrorText(std::current_exception());
  }
  if (!self) co_return;
  // Another project opened while this one was scanned: the result belongs
  // to nobody on screen, and that project's own scan follows.
  if (self->isShownProject(*session)) {
    // A failed scan sets a notice and leaves the earlier snapshot, so its lines and buttons stay
    // on screen.
    if (snapshot) self->m_snapshot = std::move(snapshot);
    if (failure) self->showFailure(*failure);
  }
  // Also runs when the result was dropped. Otherwise the screen would stay busy and the scan
  // waiting for the other project would not start.
  self->setBusy(false);
}

// Entry point for the view's operations. A request made while busy is dropped, not queued.
void ProjectResilienceWorkspaceScreen::run(SessionPtr session, Work work) {
  if (m_busy) return;
  setBusy(true);
  async::launchAction(this, QStringLiteral("Operation"),
                      runAction(QPointer<ProjectResilienceWorkspaceScreen>(this), std::move(session), std::move(work)));
}

QCoro::Task<void> ProjectResilienceWorkspaceScreen::runAction(QPointer<ProjectResilienceWorkspaceScreen> self,
                                                              SessionPtr session, Work work) {
  try {
    const QString notice = co_await work();
    // Scans again after the work so that counts and button states match the new files: once the
    // orphans are moved, for example, a count of 0 disables "Move Orphans to Trash".
    ProjectResilienceSnapshot snapshot = co_await ProjectResilienceController(session).scan();
    if (self) {
      self->m_notice = notice;
      self->m_noticeIsFailure = false;
      // The notice is shown whichever project is open now, but the snapshot is stored just for the
      // project it describes.
      if (self->isShownProject(*session)) self->m_snapshot = std::move(snapshot);
    }
  } catch (...) {
    if (self) self->showFailure(QStringLiteral("Operation failed: ") + userErrorText(std::current_exception()));
  }
  if (self) self->setBusy(false);
}

// Sets the fields without drawing. Callers follow it with setBusy(false), which renders the text.
void ProjectResilienceWorkspaceScreen::showFailure(QString text) {
  m_notice = std::move(text);
  m_noticeIsFailure = true;
}

// Asks first and restores after consent. The backup is held by value, so a later scan that
// replaces the snapshot cannot change which backup was agreed to.
void ProjectResilienceWorkspaceScreen::confirmAndRestoreLatest(SessionPtr session, db::ProjectBackup backup) {
  if (m_busy) return;
  auto* dialog = new ZelkConfirmDialog(
      QStringLiteral("restore-backup-dialog"), QStringLiteral("Restore this backup?"),
      QStringLiteral("The current project files will be replaced with the recorded backup snapshot. An emergency "
                     "backup of the current state is kept before restoring."),
      QStringLiteral("Confirm Restore"), false, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, session, backup] {
    // Checked again because open() returns at once: a scan for a newly opened project may have
    // started while the question was on screen.
    if (m_busy) return;
    setBusy(true);
    async::launchAction(this, QStringLiteral("Restore backup"),
                        runRestore(QPointer<ProjectResilienceWorkspaceScreen>(this), session, backup));
  });
  dialog->open();
}

QCoro::Task<void> ProjectResilienceWorkspaceScreen::runRestore(QPointer<ProjectResilienceWorkspaceScreen> self,
                                                               SessionPtr session, db::ProjectBackup backup) {
  // Fetched before the first co_await, while the screen is known to exist. From then on the steps
  // use this shared pointer, so closing and reopening can finish even if the screen goes away.
  const std::shared_ptr<ProjectSessionController> sessions = self->m_providers.notifier(projectSessionProvider);
  // Read before the project is closed, since the open step needs the ID afterwards.
  const QString projectId = session->package().projectId();
  try {
    // Named, not temporaries: g++ 12 mishandles capturing lambdas made
    // inside a co_await expression.
    ProjectBackupRestoreFlow::Step close = [sessions] { return sessions->closeProject(); };
    ProjectBackupRestoreFlow::Step open = [sessions, projectId] { return reopen(sessions, projectId); };
    // The flow receives closing and opening as steps, and control returns here once it has
    // finished or thrown.
    co_await ProjectBackupRestoreFlow::restoreBackupAndReopen(std::move(backup), std::move(close), std::move(open),
                                                              session);
    if (self) {
      self->m_notice = QStringLiteral("Restored latest backup.");
      self->m_noticeIsFailure = false;
    }
  } catch (...) {
    // The project is open again as it was; the line says what was refused.
    if (self) self->showFailure(QStringLiteral("Operation failed: ") + restoreFailureText(std::current_exception()));
  }
  // Runs after success and failure alike, so the notice is drawn and the buttons become usable
  // again.
  if (self) self->setBusy(false);
}

void ProjectResilienceWorkspaceScreen::confirmEmptyTrash(SessionPtr session) {
  if (m_busy) return;
  // Emptying cannot be undone, so it is never a single click.
  auto* dialog = new ZelkConfirmDialog(
      QStringLiteral("empty-trash-dialog"), QStringLiteral("Empty the project trash?"),
      QStringLiteral("Every file in the project trash will be deleted permanently. This cannot be undone."),
      QStringLiteral("Empty Trash"), true, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Needs no busy check of its own, because run() drops the request if other work has started
  // while the dialog was open.
  connect(dialog, &QDialog::accepted, this,
          [this, session] { run(session, [session] { return emptyTrash(session); }); });
  dialog->open();
}

// Starts with the current path, so it can be corrected instead of typed again. The path is just
// stored here; it is put to use when "Import as Copy" is pressed.
void ProjectResilienceWorkspaceScreen::requestArchivePath() {
  auto* dialog = new ArchivePathDialog(m_archivePath, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    // An empty entry keeps the path chosen before. The dialog can still be read here because
    // delete-on-close takes effect later, from the event loop.
    if (dialog->chosenPath().isEmpty()) return;
    m_archivePath = dialog->chosenPath();
    // Builds the content again, which shows the new path and gives "Import as Copy" its callback.
    render();
  });
  dialog->open();
}

}  // namespace zelk
