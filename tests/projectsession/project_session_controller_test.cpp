/*
 * Runs the project session controller against real project packages in a temporary folder, from
 * the first open to the disposal of the container. The fixture puts a counting session manager
 * into a provider container, so a test can compare three things: the session a caller gets back,
 * the state the container publishes, and how often the manager was really asked to open.
 * Overlapping calls are made by starting a task and not waiting for it; blockingWait later runs it
 * to its end. The selection provider lives in the same container, because opening and closing a
 * project also decide whether the current selection survives.
 */
#include "core/async/launch.h"
#include "core/domain/project_model.h"
#include "core/jobs/background_job_queue.h"
#include "core/state/provider_container.h"
#include "project_store/commands/command_type_registry.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "project_store/selection/selection_controller.h"
#include "project_store/selection/selection_memory_persistence.h"
#include "projectsession/session_fixture.h"
#include "support/async/wait_until.h"
#include "support/sync_probe.h"

#include <QFile>

#include <qcoro/qcorotimer.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::drainEvents;
using SessionPtr = std::shared_ptr<ProjectSession>;

// The real manager, counting its opens; it can hand out one read-only
// session, which only other tools of the app would make.
class CountingManager final : public ProjectSessionManager {
 public:
  explicit CountingManager(Setup setup) : ProjectSessionManager(std::move(setup)) {}
  // The package is recorded before the first suspension, so the list also counts an open that is
  // still pending and one that fails later, such as the "ghost" opens.
  QCoro::Task<SessionPtr> open(ProjectPackage package) override {
    opened.push_back(package);
    // An open from disk is always still pending when the call returns; on a
    // quick machine the real one may not be, which the overlap cases need.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    // The flag is cleared before the read-only open starts, so it serves a single call; the next
    // open goes to the real manager again.
    if (readOnlyNext) {
      readOnlyNext = false;
      co_return co_await openReadOnly(package);
    }
    co_return co_await ProjectSessionManager::open(package);
  }

  // Holds packages in call order. Calls the controller answers by sharing a pending open or
  // handing back an open session never reach it, which is what the size checks rely on.
  std::vector<ProjectPackage> opened;
  bool readOnlyNext = false;
  testing::FakeClock clock;

 private:
  // Builds a read-only session by hand from its parts, since the public open is expected to give a
  // read-write one.
  QCoro::Task<SessionPtr> openReadOnly(ProjectPackage package) {
    ProjectSession::Parts parts{.package = package,
                                .manifest = ProjectManifest::fromJsonText(testing::readTextFile(package.manifestFile()))};
    parts.mode = ProjectOpenMode::readOnly;
    parts.database = ProjectDatabaseService().open(package.databaseFile());
    const CommandTypeRegistry registry;
    // The runtime is given a reference to the database that parts holds, so the database has to be
    // opened first. Both then move into the session together.
    parts.mutationRuntime = co_await ProjectMutationRuntime::open(*parts.database, package.projectId(), true, registry);
    parts.sessionLock = std::make_unique<ProjectSessionLock>(package);
    parts.jobQueue = std::make_unique<BackgroundJobQueue>();
    co_return ProjectSession::create(std::move(parts), clock);
  }
};

class ProjectSessionControllerTest : public testing::SessionStoreTest {
 protected:
  ProjectSessionControllerTest()
      : manager(std::make_shared<CountingManager>(setup())),
        container(std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
            projectSessionManagerProvider.overrideWithValue(manager),
            openProjectPackageFromSession(),
        })) {
    // The first read of the notifier creates the controller; draining the event loop lets work
    // queued by that read run before a test looks at the state.
    controller = container->notifier(projectSessionProvider);
    drainEvents();
  }

  AsyncValue<SessionPtr> state() { return container->read(projectSessionProvider); }
  // Null has two meanings here: the state carries no value, or its value is a null session. Tests
  // that must tell them apart also check isLoading or isData.
  SessionPtr current() {
    const AsyncValue<SessionPtr> now = state();
    return now.valueOrNull() ? *now.valueOrNull() : nullptr;
  }
  std::shared_ptr<SelectionController> selection() { return container->notifier(selectionProvider); }
  // An empty workspaceKey makes a selection that belongs to no project, a case apart from one that
  // names another project.
  void select(std::optional<QString> workspaceKey) {
    selection()->select(SelectionModel{.entityId = "e1", .type = AssetType::character, .workspaceKey = workspaceKey});
  }

  // Must stay declared before the container: members are initialised in declaration order, and the
  // container's override list takes this pointer. With the two swapped the override would receive
  // a null manager.
  std::shared_ptr<CountingManager> manager;
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<ProjectSessionController> controller;
};

TEST_F(ProjectSessionControllerTest, OpensOnceForTwoCallersAndReusesTheOpenSession) {
  const ProjectPackage package = createPackage();
  EXPECT_EQ(container->read(currentProjectIdProvider), std::nullopt);

  // Neither task is waited for before the second call is made, so both callers meet the same
  // pending open.
  auto first = controller->openProject(package.projectId());
  EXPECT_TRUE(state().isLoading()) << "the first open must still be pending";
  auto second = controller->openProject(package.projectId());
  const SessionPtr a = blockingWait(std::move(first));
  const SessionPtr b = blockingWait(std::move(second));
  EXPECT_EQ(a, b);
  // Two calls but one entry: the second caller joined the first one's open.
  EXPECT_EQ(manager->opened.size(), 1u);
  EXPECT_EQ(manager->opened.front(), package);
  EXPECT_EQ(current(), a);
  EXPECT_EQ(container->read(currentProjectIdProvider), package.projectId());
  EXPECT_EQ(container->read(openProjectPackageProvider), package);

  // Already open read-write: handed back without touching the selection.
  select("elsewhere");
  EXPECT_EQ(blockingWait(controller->openProject(package.projectId())), a);
  EXPECT_EQ(manager->opened.size(), 1u);
  EXPECT_TRUE(selection()->state().has_value());

  // Unlike the repeated open above, a close does clear the selection.
  blockingWait(controller->closeProject());
  EXPECT_FALSE(selection()->state().has_value());
  EXPECT_EQ(current(), nullptr);
  EXPECT_FALSE(state().isLoading());
  EXPECT_EQ(container->read(currentProjectIdProvider), std::nullopt);
  // The test still holds the session through a, so the database was closed by the close itself and
  // not by the last pointer going away.
  EXPECT_FALSE(a->database().isOpen());
  expectNoLocks(package);
}

TEST_F(ProjectSessionControllerTest, OpenKeepsOnlyTheProjectsOwnSelection) {
  const ProjectPackage package = createPackage();
  struct Case {
    const char* name;
    std::optional<QString> key;
    bool kept;
  };
  // Only a key equal to the package's project id survives the open; another id and a missing key
  // both lead to a cleared selection.
  for (const Case& c : {Case{"other project", "other", false}, Case{"no workspace key", std::nullopt, false},
                        Case{"this project", package.projectId(), true}}) {
    SCOPED_TRACE(c.name);
    select(c.key);
    blockingWait(controller->openProject(package.projectId()));
    EXPECT_EQ(selection()->state().has_value(), c.kept);
    // Without this close the next round's open would hand back the session that is already open
    // and leave the selection alone, so its case would test nothing.
    blockingWait(controller->closeProject());
  }
}

TEST_F(ProjectSessionControllerTest, ReadOnlySessionIsClosedAndTheProjectOpenedAgain) {
  const ProjectPackage package = createPackage();
  manager->readOnlyNext = true;
  const SessionPtr readOnly = blockingWait(controller->openProject(package.projectId()));
  ASSERT_EQ(readOnly->mode(), ProjectOpenMode::readOnly);
  // An open session is reused only when it is read-write. This call therefore closes the read-only
  // one and asks the manager a second time, which gives the two entries counted below.
  const SessionPtr writable = blockingWait(controller->openProject(package.projectId()));
  EXPECT_EQ(writable->mode(), ProjectOpenMode::readWrite);
  EXPECT_FALSE(readOnly->database().isOpen());
  EXPECT_EQ(manager->opened.size(), 2u);
  blockingWait(controller->closeProject());
}

TEST_F(ProjectSessionControllerTest, AnotherProjectWaitsForThePendingOpenWhateverItsOutcome) {
  const ProjectPackage a = createPackage();
  const ProjectPackage b = createPackage();
  {
    SCOPED_TRACE("the pending open succeeds");
    auto openA = controller->openProject(a.projectId());
    auto openB = controller->openProject(b.projectId());
    // B is waited for first on purpose: it can finish only after A's open has ended and A's
    // session has been closed. A's caller still receives its session afterwards, though already
    // closed.
    const SessionPtr sessionB = blockingWait(std::move(openB));
    const SessionPtr sessionA = blockingWait(std::move(openA));
    EXPECT_EQ(sessionB->package(), b);
    EXPECT_FALSE(sessionA->database().isOpen()) << "A was closed before B opened";
    EXPECT_FALSE(QFileInfo::exists(a.sessionFile()));
    EXPECT_EQ(current(), sessionB);
    blockingWait(controller->closeProject());
  }
  {
    SCOPED_TRACE("the pending open fails");
    // No package was created for "ghost", so its open fails once the manager tries to read it.
    auto openGhost = controller->openProject("ghost");
    auto openB = controller->openProject(b.projectId());
    EXPECT_EQ(blockingWait(std::move(openB))->package(), b);
    // The failure goes to the caller who asked for "ghost"; B's caller, who only waited for that
    // open to end, got a session.
    EXPECT_THROW(blockingWait(std::move(openGhost)), FileSystemException);
    EXPECT_EQ(current()->package(), b);
    blockingWait(controller->closeProject());
  }
}

TEST_F(ProjectSessionControllerTest, FailedOpenSetsTheErrorAndClearsThePendingMarks) {
  EXPECT_THROW(blockingWait(controller->openProject("ghost")), FileSystemException);
  EXPECT_TRUE(state().isError());
  // An id the registry does not know still reaches the manager, with a path in the default
  // projects folder, so the error comes from the open and not from the lookup.
  EXPECT_EQ(manager->opened.back(), ProjectPackage("ghost", root() + "/ghost.zelkproject"));
  EXPECT_THROW(blockingWait(controller->openProject("ghost")), FileSystemException);
  EXPECT_EQ(manager->opened.size(), 2u) << "a failed open is not shared with later calls";
}

TEST_F(ProjectSessionControllerTest, CloseWaitsForThePendingOpenAndClosesItsSession) {
  const ProjectPackage package = createPackage();
  auto opening = controller->openProject(package.projectId());
  // The close starts while the open is pending. Had it returned at once because no session was
  // there yet, the open would have finished later and left the project open and locked.
  blockingWait(controller->closeProject());
  const SessionPtr session = blockingWait(std::move(opening));
  EXPECT_FALSE(session->database().isOpen());
  expectNoLocks(package);
  EXPECT_EQ(current(), nullptr);
}

TEST_F(ProjectSessionControllerTest, PackageRootComesFromTheRegistryElseTheDefaultFolder) {
  const auto registry = container->read(projectRegistryServiceProvider);
  const auto model = [](QString id, QString localPath) {
    ProjectModel::Fields fields;
    fields.id = id;
    fields.name = "N";
    fields.localPath = localPath;
    return ProjectModel(fields);
  };
  // An empty localPath counts as no path at all, so "blank" ends up in the default folder just as
  // the unregistered id does.
  blockingWait(registry->upsert(model("blank", "")));
  blockingWait(registry->upsert(model("moved", m_root.path() + "/elsewhere/moved.zelkproject")));
  EXPECT_EQ(blockingWait(controller->resolvePackageRoot("moved")), m_root.path() + "/elsewhere/moved.zelkproject");
  EXPECT_EQ(blockingWait(controller->resolvePackageRoot("blank")), root() + "/blank.zelkproject");
  EXPECT_EQ(blockingWait(controller->resolvePackageRoot("unknown")), root() + "/unknown.zelkproject");

  // A registry that cannot be parsed does not make the lookup fail: "moved", found elsewhere a
  // moment ago, now resolves to the default folder.
  testing::writeTextFile(root() + "/projects.json", "not json");
  EXPECT_EQ(blockingWait(controller->resolvePackageRoot("moved")), root() + "/moved.zelkproject");
}

TEST_F(ProjectSessionControllerTest, RefusedPassphraseChangesNothing) {
  const ProjectPackage package = createPackage();
  ProjectSessionManager::Setup s = setup();
  s.unlockPassphrase = [](ProjectDatabase&, QString, QString) -> QCoro::Task<bool> {
    // The inner lambda is the coroutine and captures nothing, so its frame does not depend on the
    // temporary closure, which is gone when the outer lambda returns.
    return []() -> QCoro::Task<bool> { co_return false; }();
  };
  ProviderContainer other({projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
                           projectSessionManagerProvider.overrideWithValue(
                               std::make_shared<ProjectSessionManager>(std::move(s)))});
  const auto sessions = other.notifier(projectSessionProvider);
  drainEvents();
  EXPECT_FALSE(blockingWait(sessions->unlockAndOpen(package.projectId(), "wrong")));
  const auto after = other.read(projectSessionProvider);
  // A wrong passphrase is an answer and not an error: the state stays a value, and that value is a
  // null session.
  ASSERT_TRUE(after.hasValue());
  EXPECT_EQ(*after.valueOrNull(), nullptr);
  expectNoLocks(package);
}

TEST_F(ProjectSessionControllerTest, DisposingTheContainerClosesTheOpenSession) {
  const ProjectPackage package = createPackage();
  const SessionPtr session = blockingWait(controller->openProject(package.projectId()));
  // The test gives up its own reference to the controller first, so that disposing the container
  // is what ends it. Nothing is returned to wait on, hence the polling below.
  controller.reset();
  container.reset();
  // The close's last steps wait on the disk on a worker.
  EXPECT_TRUE(testing::waitUntil([&] { return !exists(package.sessionFile()) && !exists(package.lockFile()); }));
  EXPECT_FALSE(session->database().isOpen());
  expectNoLocks(package);
}

// Past its final saves a closing session takes no writes, and its database
// closes on a worker a while: the screens let go of it at once, not when
// the close ends. A close that fails after that gives it back to them.
TEST_F(ProjectSessionControllerTest, TheSessionLeavesTheScreensWhileItsDatabaseCloses) {
  for (const bool releaseFails : {false, true}) {
    SCOPED_TRACE(releaseFails ? "the lock's release fails" : "the close succeeds");
    const ProjectPackage package = createPackage();
    const SessionPtr session = blockingWait(controller->openProject(package.projectId()));
    // Gives the session an edit of its own, so that there is something to bring into project.db
    // when it closes.
    session->database().insertOnConflictUpdate(
        db::ProjectMetadataCompanion::insert(QStringLiteral("note"), QStringLiteral("kept")));
    // Holds back the flush of project.db, which stops the close halfway. The optional lets the
    // test end the hold with reset() before the scope does.
    std::optional<testing::SyncProbe::Hold> foldHeld(std::in_place, QStringLiteral("project.db"));
    bool closed = false;
    std::exception_ptr failure;
    // What the coroutine needs comes in as parameters, which are copied into its frame. The two
    // pointers refer to locals of this round, so the round has to wait for closed before it ends.
    auto close = [](std::shared_ptr<ProjectSessionController> sessions, bool* closed,
                    std::exception_ptr* failure) -> QCoro::Task<void> {
      try {
        co_await sessions->closeProject();
      } catch (...) {
        *failure = std::current_exception();
      }
      *closed = true;
    };
    // Launched and not waited for: the close cannot finish while the flush is held, so a blocking
    // wait here would never return.
    async::launch(close(controller, &closed, &failure));
    ASSERT_TRUE(testing::waitUntil([&] { return foldHeld->waitForHeldFlush(std::chrono::milliseconds(0)); }));
    EXPECT_TRUE(state().isLoading()) << "the screens still had the session while its database closed";
    EXPECT_EQ(current(), nullptr);
    // The lock file has to be spoiled while the flush is still held, because the close releases
    // the lock only after the database has closed.
    if (releaseFails) {
      // Not a lock any more: the release leaves it and says so.
      QFile lock(package.sessionFile());
      ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
      lock.write("{");
    }
    foldHeld.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return closed; }));
    if (releaseFails) {
      EXPECT_NE(failure, nullptr);
      EXPECT_EQ(current(), session) << "a failed close leaves the state as it was";
      // With the unreadable file gone, a second close of the restored session can finish, and both
      // rounds end in the same state for the checks below.
      QFile::remove(package.sessionFile());
      blockingWait(controller->closeProject());
    } else if (failure) {
      // An unexpected failure is thrown again so that the test reports its cause and not just the
      // wrong state that follows from it.
      std::rethrow_exception(failure);
    }
    EXPECT_TRUE(state().isData());
    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(session->database().isOpen());
    expectNoLocks(package);
  }
}

}  // namespace
}  // namespace zelk
