// A project session builds the novel-workspace services at open, over its
// own package and database, and forgets the cached projections on close.
#include "narrative/narrative_fixture.h"

#include "app/bootstrap/app_workspace_services.h"
#include "core/state/provider_container.h"
#include "features/character/application/create_character_service.h"
#include "features/character/data/character_repository.h"
#include "features/novel_workspaces/application/novel_workspace_services.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"
#include "projectsession/session_fixture.h"
#include "support/sqlite_shell.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"
#include "support/ui_hold_meter.h"

namespace zelk::testing {
namespace {

class NovelWorkspaceSessionTest : public SessionStoreTest {
 protected:
  std::shared_ptr<ProjectSession> openWithServices(const ProjectPackage& package) {
    ProjectSessionManager::Setup s = setup();
    s.createWorkspaceServices = createNovelWorkspaceServices;
    ProjectSessionManager manager(std::move(s));
    return blockingWait(manager.open(package));
  }
};

TEST_F(NovelWorkspaceSessionTest, OpeningBuildsTheServicesOverTheOpenPackage) {
  const ProjectPackage created = createPackage();
  // The package folder is not named after its id.
  const QString renamed = root() + "/Renamed Saga";
  ASSERT_TRUE(QDir().rename(created.root(), renamed));
  const std::shared_ptr<ProjectSession> session = openWithServices(ProjectPackage(created.projectId(), renamed));
  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session);
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->fileNamespace().novelDirectory("novel-1"), renamed + "/workspaces/novels/novel-1");

  const NovelCharacterLink link = blockingWait(services->linkCreation().create("c1", "novel-1"));
  EXPECT_EQ(link.linkId().size(), 36);
  EXPECT_EQ(link.characterWorkspaceId(), "c1");
  EXPECT_TRUE(link.createdAt().isUtc());
  const WorkspaceProjection projection = blockingWait(services->reader().forNovel("novel-1"));
  ASSERT_EQ(projection.links().size(), 1u);
  EXPECT_EQ(projection.links().front().linkId(), link.linkId());
  EXPECT_EQ(projection.links().front().characterId(), "c1");
  EXPECT_EQ(blockingWait(services->characterDeletion().review("c1")).linkedNovelWorkspaceIds,
            QStringList{"novel-1"});
  // The character's folder is looked for in the open package, whatever it is called.
  session->database().execute(
      "INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c1', ?, 'Ada')", {created.projectId()});
  const QString folder = renamed + "/assets/characters/c1";
  ASSERT_TRUE(QDir().mkpath(folder + "/references"));
  blockingWait(services->characterDeletion().deleteCharacterWorkspace("c1", CharacterDeletionDecision::unlink));
  EXPECT_TRUE(blockingWait(services->characterDeletion().review("c1")).linkedNovelWorkspaceIds.isEmpty());
  EXPECT_TRUE(session->database().query("SELECT 1 FROM characters WHERE asset_id = 'c1'", {}).empty());
  EXPECT_FALSE(QFileInfo::exists(folder));
  blockingWait(session->close());
}

TEST_F(NovelWorkspaceSessionTest, ClosingForgetsTheCachedProjections) {
  const std::shared_ptr<ProjectSession> session = openWithServices(createPackage());
  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session);
  ASSERT_NE(services, nullptr);
  const SharedFuture<WorkspaceProjection> cached = services->projectionCache().forNovel("n1");
  ASSERT_TRUE(cached.isCompleted());
  blockingWait(session->close());
  EXPECT_FALSE(services->projectionCache().forNovel("n1").isSameAs(cached));
  drainEvents();
}

TEST_F(NovelWorkspaceSessionTest, TheAppsSessionsCarryTheServicesForFeaturesToReach) {
  const ProjectPackage package = createPackage();
  ProviderContainer app(std::vector<ProviderOverride>{
      projectPathsProvider.overrideWithValue(ProjectPaths::withRoot(root())),
      appWorkspaceServicesOverride(),
  });
  EXPECT_EQ(app.read(novelWorkspaceServicesProvider), nullptr);
  blockingWait(app.notifier(projectSessionProvider)->openProject(package.projectId()));
  const std::shared_ptr<NovelWorkspaceServices> services = app.read(novelWorkspaceServicesProvider);
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services->fileNamespace().novelRoot(), package.root() + "/workspaces/novels");
  blockingWait(app.notifier(projectSessionProvider)->closeProject());
  EXPECT_EQ(app.read(novelWorkspaceServicesProvider), nullptr);
}

// A creation writes a character's rows, then its folder, in one turn of the
// UI thread. The sweep of folders whose character is gone lists the folders
// first and reads the rows after: a character made between the two (the
// listing sees its folder) keeps its folder, while a gone one's goes.
TEST_F(NovelWorkspaceSessionTest, ACharacterMadeWhileTheSweepRunsKeepsItsFolder) {
  const ProjectPackage package = createPackage();
  const QString characters = package.root() + "/assets/characters";
  ASSERT_TRUE(QDir().mkpath(characters + "/gone-1/references/face"));
  const std::shared_ptr<ProjectSession> session = openWithServices(package);
  NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session);
  // Made at once after the open, while the open's sweep runs.
  const QString atOpen =
      CreateCharacterService(m_clock).create(session->database(), package, "Ada", package.projectId());
  blockingWait(services->backgroundWorkFinished());
  EXPECT_FALSE(QFileInfo::exists(characters + "/gone-1"));
  EXPECT_TRUE(QFileInfo(characters + "/" + atOpen + "/references/face").isDir());

  // Made between the sweep's listing and its read of the rows.
  ASSERT_TRUE(QDir().mkpath(characters + "/gone-2"));
  QString between;
  blockingWait(CharacterRepository::removeFoldersOfGoneCharacters(
      session->database(), package.root(), async::StopFlag(), [&] {
        between = CreateCharacterService(m_clock).create(session->database(), package, "Bea", package.projectId());
      }));
  EXPECT_FALSE(QFileInfo::exists(characters + "/gone-2"));
  EXPECT_TRUE(QFileInfo(characters + "/" + between + "/references/face").isDir());
  EXPECT_TRUE(QFileInfo(characters + "/" + atOpen + "/references/face").isDir());
  blockingWait(session->close());
}

// What operations killed half-way left, the next open takes away: a novel
// export's temporaries, a production creation's empty kind folder, a novel
// import's empty working folders; nothing else of theirs.
TEST_F(NovelWorkspaceSessionTest, TheOpenTakesAwayWhatKilledOperationsLeft) {
  const ProjectPackage package = createPackage();
  const QString exports = package.exportDirectory();
  const QStringList left{"novel-n1.zelkworkspace.tmp", "novel-n1.zelkworkspace.tmp.Xa3k9Q",
                         "novel-n_2.zelkworkspace.tmp.000001"};
  const QStringList kept{"novel-n1.zelkworkspace", "novel-n1.zelkworkspace.tmp.longer1", "novel-.zelkworkspace.tmp",
                         "notes.txt", "novel-n1.zelkworkspace.tmpX"};
  for (const QString& name : left + kept) writeTextFile(exports + "/" + name, name.toUtf8());
  ASSERT_TRUE(QDir().mkpath(package.root() + "/workspaces/novels"));
  ASSERT_TRUE(QDir().mkpath(package.assetsDirectory() + "/creatures"));
  ASSERT_TRUE(QDir().mkpath(package.assetsDirectory() + "/props/not-an-id"));

  const std::shared_ptr<ProjectSession> session = openWithServices(package);
  blockingWait(novelWorkspaceServicesOf(*session)->backgroundWorkFinished());
  QStringList expected = kept;
  expected.sort();
  EXPECT_EQ(QDir(exports).entryList(QDir::Files, QDir::Name), expected);
  EXPECT_FALSE(QFileInfo::exists(package.root() + "/workspaces"));
  EXPECT_FALSE(QFileInfo::exists(package.assetsDirectory() + "/creatures"));
  EXPECT_TRUE(QFileInfo(package.assetsDirectory() + "/props/not-an-id").isDir());
  blockingWait(session->close());

  // A novel's folder keeps the working folders.
  ASSERT_TRUE(QDir().mkpath(package.root() + "/workspaces/novels/n1"));
  const std::shared_ptr<ProjectSession> again = openWithServices(package);
  blockingWait(novelWorkspaceServicesOf(*again)->backgroundWorkFinished());
  EXPECT_TRUE(QFileInfo(package.root() + "/workspaces/novels/n1").isDir());
  blockingWait(again->close());
}

// What interrupted imports left, settled at the open on a slow disk: a
// staging folder, a placed novel whose commit never came, one whose commit
// came, and a token whose marker went. Its flushes and removals wait on
// workers, not on the window's thread.
TEST_F(NovelWorkspaceSessionTest, SettlingInterruptedImportsOnASlowDiskMakesNoFlushOnTheWindowsThread) {
  const ProjectPackage package = createPackage();
  const QString novels = package.root() + "/workspaces/novels";
  writeTextFile(novels + "/.restore-left/workspace/a.bin", QByteArray(4096, 'a'));
  writeTextFile(novels + "/n1/bab.txt", "never committed");
  writeTextFile(novels + "/n1/.import-pending", "token-1");
  writeTextFile(novels + "/n2/bab.txt", "committed");
  writeTextFile(novels + "/n2/.import-pending", "token-2");
  sqliteShell(package.databaseFile(), "INSERT INTO project_metadata (key, value) VALUES "
                                      "('novelImportPlacement:n2', 'token-2'), ('novelImportPlacement:n3', 'token-3');");

  QStringList flushed;
  {
    SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
    const std::shared_ptr<ProjectSession> session = openWithServices(package);
    NovelWorkspaceServices* services = novelWorkspaceServicesOf(*session);
    blockingWait(services->backgroundWorkFinished());
    flushed = slowDisk.flushedByItsThread();
    EXPECT_TRUE(session->database()
                    .query("SELECT 1 FROM project_metadata WHERE key LIKE 'novelImportPlacement:%'", {})
                    .empty());
    blockingWait(session->close());
  }
  EXPECT_EQ(flushed.filter("/workspaces"), QStringList());
  EXPECT_EQ(QDir(novels).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"n2"});
  EXPECT_EQ(readTextFile(novels + "/n2/bab.txt"), "committed");
  EXPECT_FALSE(QFileInfo::exists(novels + "/n2/.import-pending"));
}

TEST_F(NovelWorkspaceSessionTest, ServicesOfAnotherKindAreRefused) {
  const std::shared_ptr<ProjectSession> session = blockingWait(ProjectSessionManager(setup()).open(createPackage()));
  EXPECT_EQ(failureOf<StateError>([&] { novelWorkspaceServicesOf(*session); }),
            "The session holds no novel workspace services");
  blockingWait(session->close());
}

}  // namespace
}  // namespace zelk::testing
