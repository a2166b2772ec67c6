#include "project_store/persistence/project_session_manager.h"

#include "core/async/worker.h"
#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "core/jobs/background_job_queue.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/package_files.h"
#include "core/platform/paths.h"
#include "core/platform/process_probe.h"
#include "core/platform/timer_source.h"
#include "core/time/clock.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "database/project/tables/security_settings.h"
#include "database/sql/database.h"
#include "database/sql/database_copy.h"
#include "database/sql/database_log.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_locked_exception.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/restore_crash_recovery.h"
#include "project_store/persistence/session_closes.h"

namespace zelk {

namespace {

QByteArray projectLockText(const ProjectPackage& package, const Clock& clock) {
  Json lock = Json::object();
  lock["sessionId"] = toStd(uuidV4());
  lock["projectId"] = toStd(package.projectId());
  lock["openedAt"] = toStd(clock.nowUtc().toIso8601String());
  return QByteArray::fromStdString(toCompactJson(lock));
}

void removeIncompleteBackupsQuietly(const ProjectPackage& package) {
  try {
    ProjectBackupService::removeIncompleteBackups(package);
  } catch (const FileSystemException&) {
  }
}

bool isPassphraseLocked(ProjectDatabase& database, const QString& projectId) {
  const std::optional<db::SecuritySetting> row =
      database.securitySettings().selectOne({.where = db::SecuritySettingsTable::projectId.equals(projectId)});
  // A row without a verifier cannot be unlocked, so it locks nothing.
  return row && row->passphraseHash().has_value() && row->locked();
}

}  // namespace

ProjectSessionManager::ProjectSessionManager(Setup setup) : m_setup(std::move(setup)) {
  if (!m_setup.databaseService) m_setup.databaseService = std::make_shared<ProjectDatabaseService>();
  if (m_setup.processProbe == nullptr) m_setup.processProbe = &PlatformProcessProbe::instance();
  if (m_setup.clock == nullptr) m_setup.clock = &SystemClock::instance();
  if (m_setup.timers == nullptr) m_setup.timers = &TimerSource::system();
}

ProjectSessionManager::ProjectSessionManager() : ProjectSessionManager(Setup{}) {}

ProjectSessionManager::~ProjectSessionManager() = default;

QString ProjectSessionManager::preMigrationBackupNote(int fromVersion) {
  return QStringLiteral("Automatic backup before database migration v%1 → v%2")
      .arg(fromVersion)
      .arg(ProjectDatabase::kSchemaVersion);
}

QCoro::Task<QString> ProjectSessionManager::readManifest(ProjectPackage package) const {
  co_return QString::fromUtf8(fs::readFile(package.manifestFile()));
}

QCoro::Task<void> ProjectSessionManager::backUpBeforeMigration(ProjectPackage package) const {
  // A missing or unreadable file has nothing worth keeping; the open then
  // fails on it.
  std::optional<int> version = m_setup.databaseService->schemaVersion(package.databaseFile());
  if (!version && fs::exists(package.databaseFile())) {
    // A transaction cut short leaves a journal that a read-only reader
    // cannot roll back, so the file reads as having no version; settled, it
    // has the content it had before that transaction: the content worth
    // backing up.
    // Its rollback flushes: off the UI thread.
    auto settle = [database = package.databaseFile()] { sql::settleDatabaseFile(database); };
    co_await async::runOnWorker(std::move(settle));
    version = m_setup.databaseService->schemaVersion(package.databaseFile());
  }
  if (!version || *version >= ProjectDatabase::kSchemaVersion) co_return;
  const ProjectBackupService backups(*m_setup.clock);
  co_await backups.create(package, kPreMigrationBackupType, preMigrationBackupNote(*version));
}

QCoro::Task<std::shared_ptr<ProjectSession>> ProjectSessionManager::open(ProjectPackage package) {
  // A close still under way would leave its session, its lock file and its
  // log for this open to find, and fold the log this open takes up.
  co_await SessionCloses::settled(package);
  auto sessionLock =
      std::make_unique<ProjectSessionLock>(package, *m_setup.processProbe, *m_setup.clock, *m_setup.timers);
  std::unique_ptr<ProjectDatabase> database;
  // The open's writes (the schema version row, damaged history rows marked
  // abandoned) go to the disk in one commit, not one each.
  std::unique_ptr<sql::Transaction> opening;
  std::unique_ptr<ProjectMutationRuntime> runtime;
  std::unique_ptr<ProjectWorkspaceServices> workspaceServices;
  bool projectLockWritten = false;
  std::optional<QString> setAsideLog;
  std::exception_ptr failure;
  try {
    // Nothing of the package is read before the lock is held and an
    // interrupted restore is finished: until then the manifest may be set
    // aside or half the old one.
    co_await sessionLock->acquire();
    co_await RestoreCrashRecovery::recover(package);
    // The database takes every edit: through a link in its place, or in
    // its folder's, they would all land outside the package.
    fs::refuseLinksOnTheWay(package.root(), package.databaseFile());
    sql::refuseUnsafeSideFiles(package.databaseFile());
    // A session that ended without its close left its log. One that was
    // not written for this file (a copy's, or the log of a file an older
    // copy replaced) is set aside before anything plays it in; the file's
    // own is folded in here, off the UI thread, so the open reads none.
    auto checkLog = [database = package.databaseFile()] { return sql::settleLogBeforeOpen(database); };
    setAsideLog = co_await async::runOnWorker(std::move(checkLog));
    // A manifest a crash damaged is put back from its backup, with flushes.
    auto readManifest = [file = package.manifestFile()] { return ProjectManifest::readWithFallback(file); };
    ProjectManifest manifest = co_await async::runOnWorker(std::move(readManifest));
    if (manifest.projectId() != package.projectId()) {
      throw StateError(QStringLiteral("Project ID does not match package identity"));
    }
    auto cleanUp = [package] { removeIncompleteBackupsQuietly(package); };
    co_await async::runOnWorker(std::move(cleanUp));
    // Flushed, as every step of the open that waits on the disk, on a
    // worker.
    auto writeLock = [file = package.lockFile(), text = projectLockText(package, *m_setup.clock)] {
      fs::writeFileSynced(file, text);
    };
    co_await async::runOnWorker(std::move(writeLock));
    projectLockWritten = true;
    co_await backUpBeforeMigration(package);
    ProjectDatabaseService::Opened opened =
        co_await m_setup.databaseService->openWithOpeningTransaction(package.databaseFile());
    database = std::move(opened.database);
    opening = std::move(opened.opening);
    if (isPassphraseLocked(*database, package.projectId())) throw ProjectLockedException(package.projectId());

    const ProjectSessionScope scope{*database, package.projectId(),
                                    ProjectPaths::withRoot(paths::dirName(package.root())), package};
    CommandTypeRegistry registry;
    if (m_setup.registerCommandTypes) m_setup.registerCommandTypes(registry, scope);
    runtime = co_await ProjectMutationRuntime::open(*database, package.projectId(), false, registry);
    opening->commit();
    opening.reset();
    if (m_setup.createWorkspaceServices) workspaceServices = m_setup.createWorkspaceServices(scope);
    auto jobQueue = std::make_unique<BackgroundJobQueue>();

    co_return ProjectSession::create(
        ProjectSession::Parts{
            .package = package,
            .manifest = std::move(manifest),
            .database = std::move(database),
            .mode = ProjectOpenMode::readWrite,
            .sessionLock = std::move(sessionLock),
            .mutationRuntime = std::move(runtime),
            .jobQueue = std::move(jobQueue),
            .workspaceServices = std::move(workspaceServices),
            .setAsideLog = setAsideLog,
        },
        *m_setup.clock);
  } catch (...) {
    failure = std::current_exception();
  }

  // Undo in reverse order; the error that stopped the open is what the
  // caller needs, so clean-up errors are dropped. A backup made on the way
  // and the work of the crash recovery stay.
  workspaceServices.reset();
  runtime.reset();
  // What the open wrote before it failed stays, as each write alone would
  // have: every one is whole.
  if (opening) {
    try {
      opening->commit();
    } catch (...) {
    }
    opening.reset();
  }
  if (database) {
    try {
      co_await database->closeOnWorker();
    } catch (...) {
    }
  }
  try {
    co_await sessionLock->release();
  } catch (...) {
  }
  if (projectLockWritten) {
    try {
      if (fs::exists(package.lockFile())) fs::removeFile(package.lockFile());
    } catch (...) {
    }
  }
  std::rethrow_exception(failure);
}

QCoro::Task<bool> ProjectSessionManager::unlockProject(ProjectPackage package, QString passphrase) {
  // As an open: the database is not opened beside a close still folding it.
  co_await SessionCloses::settled(package);
  co_await backUpBeforeMigration(package);
  std::unique_ptr<ProjectDatabase> database = co_await m_setup.databaseService->openOnWorker(package.databaseFile());
  std::exception_ptr failure;
  bool unlocked = false;
  try {
    if (!m_setup.unlockPassphrase) throw StateError(QStringLiteral("Passphrase unlocking is not available"));
    unlocked = co_await m_setup.unlockPassphrase(*database, package.projectId(), passphrase);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    co_await database->closeOnWorker();
  } catch (...) {
  }
  if (failure) std::rethrow_exception(failure);
  co_return unlocked;
}

}  // namespace zelk
