// The crash child: runs one operation of the project store against a
// fixture the test prepared, with the disk-change counter armed around it.
//
//   crash_child <operation> <arguments...>   one operation, set up by the
//                                            ZELK_CRASH_* variables
//   crash_child --serve                      operations read from stdin
//
// An operation prints the number of changes it made and ends without
// running exit handlers. With a change to kill at, the counter kills the
// process before it; a number past the last change kills it right after the
// operation.
#include "app/bootstrap/app_workspace_services.h"
#include "child/disk_change_shim.h"
#include "child/power_cut_recorder.h"
#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/errors.h"
#include "core/platform/drive_space_reader.h"
#include "core/platform/file_system.h"
#include "core/platform/termination_signal_watcher.h"
#include "core/platform/timer_source.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "features/poster/application/asset_poster_store.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/application/portable_project_import_coordinator.h"
#include "features/story/application/durable_autosave_coordinator.h"
#include "features/story/data/story_repository_impl.h"
#include "next_start.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/move_file_operations.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/project_move_service.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_relocation_service.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_manager.h"
#include "database/sql/commit_wait.h"
#include "database/sql/database_files.h"
#include "database/sql/database_log.h"
#include "project_store/persistence/restore_areas.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_manifest_writer.h"
#include "project_store/project_package/project_package_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk::testing {
namespace {

// A rename out of its folder crosses a volume, except the publishing one,
// which stays on the destination volume; a rename within one folder never
// leaves its volume.
class CrossVolumeOperations final : public MoveFileOperations {
 public:
  void rename(const QString& from, const QString& to) const override {
    const bool withinOneFolder = QFileInfo(from).absolutePath() == QFileInfo(to).absolutePath();
    if (!withinOneFolder && !from.endsWith(ProjectMoveService::kStagingSuffix)) {
      throw FileSystemException(FileSystemErrorKind::CrossDevice, QStringLiteral("Cannot rename"), from,
                                QStringLiteral("Invalid cross-device link"));
    }
    MoveFileOperations::rename(from, to);
  }
};

// The swap of the database fails, so the restore rolls back.
void placeButRefuseDatabase(const QString& live, const QString& staged) {
  if (live.endsWith(QStringLiteral("/database/project.db"))) {
    throw FileSystemException(FileSystemErrorKind::Busy, QStringLiteral("Cannot rename"), staged,
                              QStringLiteral("Device or resource busy"));
  }
  placeStagedEntity(live, staged);
}

QCoro::Task<void> restore(ProjectPackage package, QString backup, bool refuseDatabase, const Clock* clock) {
  const ProjectBackupService backups =
      refuseDatabase ? ProjectBackupService(*clock, &placeButRefuseDatabase) : ProjectBackupService(*clock);
  co_await backups.restore(backup, package);
}

// Another program reads the live database, so the restore is refused once
// its emergency backup is made, and takes that backup away again.
void refuseAsRead(const QString& database) { throw sql::DatabaseInUseException(database); }

QCoro::Task<void> restoreRefusedAsRead(ProjectPackage package, QString backup, const Clock* clock) {
  const ProjectBackupService backups(*clock, {}, nullptr, &refuseAsRead);
  co_await backups.restore(backup, package);
}

QCoro::Task<void> backUp(ProjectPackage package, const Clock* clock) {
  const ProjectBackupService backups(*clock);
  co_await backups.create(package, QStringLiteral("manual"), QStringLiteral("Before the big edit"));
}

QCoro::Task<void> move(QString root, QString id, QString destination, bool acrossVolumes, const Clock* clock) {
  static const CrossVolumeOperations crossVolume;
  ProjectRegistryService registry(ProjectPaths::withRoot(root), *clock);
  const ProjectMoveService mover(PlatformDriveSpaceReader::instance(), *clock,
                                 acrossVolumes ? crossVolume : MoveFileOperations::platform());
  ProjectRelocationService relocation(registry, mover);
  co_await relocation.relocateProject(destination, id);
}

QCoro::Task<void> writeManifest(ProjectPackage package, const Clock* clock) {
  const ProjectManifest read = ProjectManifest::fromJsonText(fs::readFile(package.manifestFile()));
  const ProjectManifest renamed({.projectId = read.projectId(),
                                 .name = read.name() + QStringLiteral(" (renamed)"),
                                 .description = read.description(),
                                 .createdAt = read.createdAt(),
                                 .updatedAt = clock->nowUtc(),
                                 .applicationVersion = read.applicationVersion(),
                                 .projectVersion = read.projectVersion(),
                                 .tags = read.tags()});
  ProjectManifestWriter(package).write(renamed);
  co_return;
}

QCoro::Task<void> writeRegistry(QString root, QString id, const Clock* clock) {
  ProjectRegistryService registry(ProjectPaths::withRoot(root), *clock);
  for (const ProjectModel& entry : co_await registry.load()) {
    if (entry.id() != id) continue;
    ProjectModel renamed({.id = entry.id(),
                          .name = entry.name() + QStringLiteral(" (renamed)"),
                          .description = entry.description(),
                          .createdAt = entry.createdAt(),
                          .updatedAt = clock->nowUtc(),
                          .lastOpenedAt = entry.lastOpenedAt(),
                          .localPath = entry.localPath(),
                          .version = entry.version(),
                          .thumbnailPath = entry.thumbnailPath(),
                          .tags = entry.tags()});
    co_await registry.upsert(std::move(renamed));
    co_return;
  }
  throw StateError(QStringLiteral("no such project: ") + id);
}

QCoro::Task<void> stageDraft(QString folder, QString sceneId, QString content, const Clock* clock) {
  DurableDraftJournal journal(folder, *clock, TimerSource::system());
  co_await journal.stage(sceneId, content);
  co_await journal.close();
}

QCoro::Task<void> saveDraftWith(StoryRepositoryImpl* repository, QString sceneId, QString content) {
  repository->saveSceneDraft(sceneId, content);
  co_return;
}

// One edit of a scene in the editor: staged in the draft journal, then saved
// to the database through the autosave, which acknowledges the entry.
QCoro::Task<void> autosave(ProjectPackage package, QString sceneId, QString content, const Clock* clock) {
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  StoryRepositoryImpl repository(*database, package.projectId(), *clock);
  DurableDraftJournal journal(package.recoveryDirectory() + QStringLiteral("/draft-journal"), *clock,
                              TimerSource::system());
  QString failure;
  DurableAutosaveCoordinator::Callbacks callbacks;
  callbacks.onError = [&failure](const QString&, const QString&, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const ZelkException& known) {
      failure = known.toString();
    } catch (const std::exception& other) {
      failure = QString::fromUtf8(other.what());
    }
  };
  DurableAutosaveCoordinator coordinator(
      [&repository](QString scene, QString text) { return saveDraftWith(&repository, scene, text); }, &journal,
      TimerSource::system(), std::move(callbacks));
  co_await coordinator.onDraftChanged(sceneId, content);
  co_await coordinator.dispose();
  co_await journal.close();
  database->close();
  if (!failure.isEmpty()) throw StateError(failure);
}

QCoro::Task<void> closeOnSignal(std::shared_ptr<ProjectSession> session, Completer<void> closed) {
  try {
    co_await session->close();
    closed.complete();
  } catch (...) {
    closed.completeError(std::current_exception());
  }
}

// One edit of a scene, and a logout's SIGTERM before its debounce ends: the
// signal closes the session as the app's window close does, and the
// session's close runs the editor's final save first.
QCoro::Task<void> autosaveThenTerminate(ProjectPackage package, QString sceneId, QString content,
                                        const Clock* clock) {
  ProjectSessionManager::Setup setup;
  setup.clock = clock;
  ProjectSessionManager manager(std::move(setup));
  const std::shared_ptr<ProjectSession> session = co_await manager.open(package);
  StoryRepositoryImpl repository(session->database(), package.projectId(), *clock);
  DurableDraftJournal journal(package.recoveryDirectory() + QStringLiteral("/draft-journal"), *clock,
                              TimerSource::system());
  DurableAutosaveCoordinator coordinator(
      [&repository](QString scene, QString text) { return saveDraftWith(&repository, scene, text); }, &journal,
      TimerSource::system(), {}, std::chrono::hours(1));
  const StreamSubscription flush = session->registerFlush([&coordinator] { return coordinator.flush(); });
  const Completer<void> closed;
  TerminationSignalWatcher watcher([session, closed] { async::launch(closeOnSignal(session, closed)); });
  co_await coordinator.onDraftChanged(sceneId, content);
  ::kill(::getpid(), SIGTERM);
  co_await closed.future();
  co_await journal.close();
}

// A novel-workspace archive imported into the project, as its archive
// action does over the open database.
QCoro::Task<void> importNovel(ProjectPackage package, QString archive) {
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  const std::shared_ptr<const OpenWorkspaceArchive> preflight = co_await WorkspaceImportService::preflightArchive(archive);
  WorkspaceImportService service(package, *database);
  co_await service.restoreNovel(archive, WorkspaceImportCollisionChoice::fail, preflight);
  database->close();
}

// A snapshot of a scene's draft, taken under the scene's retention.
QCoro::Task<void> captureSnapshot(ProjectPackage package, QString sceneId, const Clock* clock) {
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  StoryRepositoryImpl(*database, package.projectId(), *clock)
      .captureSceneDraftSnapshot(sceneId, QStringLiteral("Before the edit"));
  database->close();
  co_return;
}

// A character deleted through the open project's workspace services, which
// unlink it from its novels first.
QCoro::Task<void> deleteCharacter(ProjectPackage package, QString characterId) {
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  const ProjectSessionScope scope{*database, package.projectId(),
                                  ProjectPaths::withRoot(QFileInfo(package.root()).absolutePath()), package};
  const std::unique_ptr<ProjectWorkspaceServices> services = createNovelWorkspaceServices(scope);
  WorkspaceCharacterDeletionService& deletion = static_cast<NovelWorkspaceServices&>(*services).characterDeletion();
  co_await deletion.deleteCharacterWorkspace(characterId, CharacterDeletionDecision::unlink);
  co_await services->stopBackgroundWork();
  database->close();
}

// Text typed on a poster, journaled through the open session as its editor
// does on every keystroke; the process ends with the session still open,
// before any save.
QCoro::Task<void> journalEdit(ProjectPackage package, QString target, QString text, QString base,
                              const Clock* clock) {
  ProjectSessionManager::Setup setup;
  setup.clock = clock;
  ProjectSessionManager manager(std::move(setup));
  const std::shared_ptr<ProjectSession> session = co_await manager.open(package);
  session->journalEdit(target, text, base);
  co_await session->settleEditJournal();
}

QCoro::Task<void> openAndClose(ProjectPackage package, const Clock* clock) {
  ProjectSessionManager::Setup setup;
  setup.clock = clock;
  ProjectSessionManager manager(std::move(setup));
  const std::shared_ptr<ProjectSession> session = co_await manager.open(package);
  co_await session->close();
}

// `rows` rows named `name` in one commit, long enough to spread over many
// pages, so that a log played into the wrong file shows as a mix.
void commitTagRows(ProjectDatabase& database, int rows, const char* name) {
  database.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO tags (id, project_id, name) "
                                  "SELECT '%2' || i || printf('%.300c', 'x'), 'p1', '%2' FROM n")
                       .arg(rows)
                       .arg(QLatin1String(name)));
}

// A session that folds its log twice, with a copy of its file taken between
// the folds as a backup tool does (through this program's door to the
// file, so the session keeps its locks), and no close: the files as a kill
// after the last commit leaves them.
QCoro::Task<void> foldingSession(ProjectPackage package, QString copy) {
  const QString file = package.databaseFile();
  std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(file);
  database->setIdleLogFoldDelay(std::chrono::hours(1));
  const auto commit = [&](int rows, const char* name) { commitTagRows(*database, rows, name); };
  commit(20, "one");
  database->foldLogNow();
  sql::DatabaseFiles::copyOut(file, "", copy);
  commit(200, "two");
  database->foldLogNow();
  commit(5, "three");
  // Left open: the process ends as a kill would end it.
  (void)database.release();
  co_return;
}

// A session whose open cannot write the log's record (the test made it so),
// with a database browser connected from before the open when `viewer` is
// "viewer": commits between quiet pauses, each traced once it returned, and
// no close.
QCoro::Task<void> recordFailingSession(ProjectPackage package, QString viewer) {
  const QString file = package.databaseFile();
  sqlite3* browser = nullptr;
  if (viewer == QLatin1String("viewer")) {
    if (sqlite3_open(QFile::encodeName(file).constData(), &browser) != SQLITE_OK) throw StateError(QStringLiteral("viewer"));
    sqlite3_db_config(browser, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_exec(browser, "SELECT count(*) FROM tags", nullptr, nullptr, nullptr);
  }
  std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(file);
  database->setIdleLogFoldDelay(std::chrono::hours(1));
  const auto commit = [&](int rows, const char* name) {
    commitTagRows(*database, rows, name);
    crash_shim_trace((QByteArray("COMMITTED ") + name).constData());
  };
  commit(20, "one");
  database->foldLogNow();
  commit(200, "two");
  database->foldLogNow();
  commit(5, "three");
  // Left open: the process ends as a kill would end it.
  (void)database.release();
  co_return;
}

// A picture put into a poster's slot, replacing the one there.
QCoro::Task<void> importPosterPicture(ProjectPackage package, QString asset, QString slot, QString source,
                                      const Clock* clock) {
  AssetPosterStore posters(package.assetsDirectory(), [clock] { return clock->now().microsecondsSinceEpoch(); });
  co_await posters.importImage(asset, slot, source);
}

void claim(const QString& text) { power_cut_claim(text.toUtf8().constData()); }

QCoro::Task<void> commitTag(ProjectDatabase* database, QString name) {
  database->execute(QStringLiteral("INSERT INTO tags (id, project_id, name) VALUES (?, 'p1', ?)"), {name, name});
  // Saved is said once the commit is on the disk, as the save status says it.
  co_await sql::writesDurable(*database);
  claim(QStringLiteral("tag ") + name);
}

// A working session as a power cut may meet it: commits with folds between
// them, a save, the first poster text of a new asset, typing journaled on
// a poster, a backup, and the close. Each thing is claimed once the app
// would call it saved.
QCoro::Task<void> workingSession(ProjectPackage package, const Clock* clock) {
  ProjectSessionManager::Setup setup;
  setup.clock = clock;
  ProjectSessionManager manager(std::move(setup));
  const std::shared_ptr<ProjectSession> session = co_await manager.open(package);
  ProjectDatabase& database = session->database();
  database.setIdleLogFoldDelay(std::chrono::hours(1));
  co_await commitTag(&database, QStringLiteral("one"));
  database.foldLogNow();
  co_await commitTag(&database, QStringLiteral("two"));
  co_await session->save();
  claim(QStringLiteral("manifest ") + clock->nowUtc().toIso8601String());

  AssetPosterStore posters(package.assetsDirectory(), [clock] { return clock->now().microsecondsSinceEpoch(); });
  co_await posters.setField(QStringLiteral("w-new"), QStringLiteral("title"), QStringLiteral("Northern wind"));
  claim(QStringLiteral("poster w-new title Northern wind"));

  const QString journaled = QStringLiteral("poster/w-new/subtitle");
  session->journalEdit(journaled, QStringLiteral("Arsenal of the north"), QStringLiteral("Arsenal"));
  co_await session->settleEditJournal();
  if (session->journalHolds(journaled, QStringLiteral("Arsenal of the north"))) {
    claim(QStringLiteral("journal ") + journaled + QStringLiteral(" Arsenal of the north"));
  }

  const ProjectBackupService::CreatedBackup backup = co_await ProjectResilienceController(session).createBackup();
  claim(QStringLiteral("backup ") + QFileInfo(backup.folder).fileName());

  co_await commitTag(&database, QStringLiteral("three"));
  database.foldLogNow();
  co_await commitTag(&database, QStringLiteral("four"));
  co_await session->close();
}

QCoro::Task<void> create(QString root, const Clock* clock) {
  const ProjectPackageService service(root, *clock);
  co_await service.create(QStringLiteral("A new saga"), QStringLiteral("Saga"));
}

// A portable archive imported as a new project of the registry at `root`.
QCoro::Task<void> importPortable(QString root, QString archive, const Clock* clock) {
  ProjectRegistryService registry(ProjectPaths::withRoot(root), *clock);
  const PortableProjectImportCoordinator coordinator(registry, PortableProjectImporter(), *clock);
  co_await coordinator.importAndRegister(archive, root);
}

QCoro::Task<void> nextStart(QString root, const Clock* clock) {
  runNextStart(root, *clock);
  co_return;
}

using Operation = std::function<QCoro::Task<void>()>;

Operation operationFor(const QStringList& a, const Clock* clock) {
  const QString name = a.value(0);
  auto package = [&] { return ProjectPackage(a.value(2), a.value(1)); };
  if (name == "restore" || name == "restore-refused-swap") {
    return [p = package(), b = a.value(3), r = name != "restore", clock] { return restore(p, b, r, clock); };
  }
  if (name == "restore-refused-read") {
    return [p = package(), b = a.value(3), clock] { return restoreRefusedAsRead(p, b, clock); };
  }
  if (name == "backup") return [p = package(), clock] { return backUp(p, clock); };
  if (name == "move" || name == "move-across-volumes") {
    return [r = a.value(1), id = a.value(2), d = a.value(3), x = name != "move", clock] {
      return move(r, id, d, x, clock);
    };
  }
  if (name == "write-manifest") return [p = package(), clock] { return writeManifest(p, clock); };
  if (name == "write-registry") return [r = a.value(1), id = a.value(2), clock] { return writeRegistry(r, id, clock); };
  if (name == "stage-draft") {
    return [f = a.value(1), s = a.value(2), c = a.value(3), clock] { return stageDraft(f, s, c, clock); };
  }
  if (name == "autosave") {
    return [p = package(), s = a.value(3), c = a.value(4), clock] { return autosave(p, s, c, clock); };
  }
  if (name == "autosave-sigterm") {
    return [p = package(), s = a.value(3), c = a.value(4), clock] { return autosaveThenTerminate(p, s, c, clock); };
  }
  if (name == "import-novel") return [p = package(), f = a.value(3)] { return importNovel(p, f); };
  if (name == "capture-snapshot") {
    return [p = package(), s = a.value(3), clock] { return captureSnapshot(p, s, clock); };
  }
  if (name == "delete-character") {
    return [p = package(), c = a.value(3)] { return deleteCharacter(p, c); };
  }
  if (name == "journal-edit") {
    return [p = package(), t = a.value(3), c = a.value(4), b = a.value(5), clock] {
      return journalEdit(p, t, c, b, clock);
    };
  }
  if (name == "folding-session") return [p = package(), c = a.value(3)] { return foldingSession(p, c); };
  if (name == "record-failing-session") {
    return [p = package(), v = a.value(3)] { return recordFailingSession(p, v); };
  }
  if (name == "open-close") return [p = package(), clock] { return openAndClose(p, clock); };
  if (name == "poster-import") {
    return [p = package(), a = a.value(3), s = a.value(4), f = a.value(5), clock] {
      return importPosterPicture(p, a, s, f, clock);
    };
  }
  if (name == "working-session") return [p = package(), clock] { return workingSession(p, clock); };
  if (name == "create") return [r = a.value(1), clock] { return create(r, clock); };
  if (name == "import-portable") {
    return [r = a.value(1), f = a.value(2), clock] { return importPortable(r, f, clock); };
  }
  if (name == "next-start") return [r = a.value(1), clock] { return nextStart(r, clock); };
  return {};
}

}  // namespace
}  // namespace zelk::testing

namespace {

// Runs one operation in this process and ends it.
[[noreturn]] void runOperation(int argc, char** argv, const QStringList& arguments) {
  using namespace zelk;
  QCoreApplication application(argc, argv);
  // "--power-cut <folder>" before the operation: the power-cut model runs
  // and writes its cuts there.
  QStringList operationArguments = arguments;
  if (operationArguments.value(0) == QLatin1String("--power-cut")) {
    ::setenv("ZELK_POWER_CUT_DIR", operationArguments.value(1).toUtf8().constData(), 1);
    operationArguments = operationArguments.mid(2);
  }
  // A fixed time, so that what the operation writes is the same in every run.
  const testing::FakeClock clock(DateTime::utcFromFields(2024, 2, 3, 4, 5, 6));
  const testing::Operation operation = testing::operationFor(operationArguments, &clock);
  if (!operation) {
    std::fprintf(stderr, "crash_child: unknown operation\n");
    ::_exit(2);
  }

  QString outcome = QStringLiteral("done");
  crash_shim_arm();
  try {
    testing::blockingWait(operation());
  } catch (const ZelkException& error) {
    outcome = error.toString();
  } catch (const std::exception& error) {
    outcome = QString::fromUtf8(error.what());
  }
  const long changes = crash_shim_disarm();
  crash_shim_trace(("END " + outcome).toUtf8().constData());
  const char* killAt = std::getenv("ZELK_CRASH_KILL_AT");
  if (killAt != nullptr && std::atol(killAt) > 0) ::kill(::getpid(), SIGKILL);
  std::printf("%ld\n", changes);
  std::fflush(stdout);
  // Exit handlers are not what this run is about.
  ::_exit(0);
}

// Loading the app library costs far more than an operation, so the server
// loads it once and forks a process per request. A request is one line of
// tab-separated fields: the change to kill at, the watched root, the trace
// file, the output file, then the operation and its arguments. The answer is
// one line: the signal that ended the process (0 for none) and its exit code.
int serve(int argc, char** argv) {
  char* line = nullptr;
  size_t capacity = 0;
  while (::getline(&line, &capacity, stdin) > 0) {
    const QStringList fields = QString::fromUtf8(line).chopped(1).split(QLatin1Char('\t'));
    if (fields.size() < 5) {
      std::fprintf(stdout, "-1 -1\n");
      std::fflush(stdout);
      continue;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("ZELK_CRASH_KILL_AT", fields[0].toUtf8().constData(), 1);
      ::setenv("ZELK_CRASH_ROOT", fields[1].toUtf8().constData(), 1);
      ::setenv("ZELK_CRASH_TRACE", fields[2].toUtf8().constData(), 1);
      const int output = ::open(fields[3].toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ::dup2(output, STDOUT_FILENO);
      ::dup2(output, STDERR_FILENO);
      ::close(STDIN_FILENO);
      runOperation(argc, argv, fields.mid(4));
    }
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const int signal = pid > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const int code = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::fprintf(stdout, "%d %d\n", signal, code);
    std::fflush(stdout);
  }
  std::free(line);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) return serve(argc, argv);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  runOperation(argc, argv, arguments);
}
