// Each operation of the project store killed before the changes it makes
// to the disk (every one, or a spread when there are many): after the next
// start the store must be wholly as before the operation or wholly as after
// it.
#include "core/platform/timer_source.h"
#include "crash_harness.h"
#include "database/project/project_database.h"
#include "database/project/project_database_service.h"
#include "features/novel_workspaces/application/workspace_export_service.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"
#include "features/story/data/story_repository_impl.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "support/async/blocking_wait.h"
#include "support/project_database_fixtures.h"
#include "support/temp_folders.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

const QRegularExpression kEmergencyBackup(QStringLiteral("/backups/\\{pre-restore\\}$"));

// A registered project whose backup holds state "B" while the project holds
// state "A".
ProjectPackage projectWithBackup(CrashHarness& h, QString* backup) {
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  h.fillPayload(package, QStringLiteral("B"));
  *backup = h.backUp(package, QStringLiteral("manual"), QStringLiteral("Saved state"));
  h.fillPayload(package, QStringLiteral("A"));
  return package;
}

ProjectPackage registeredProject(CrashHarness& h, const QString& folder) {
  const ProjectPackage package = h.createProject(folder, QStringLiteral("Saga"));
  h.registerProject(package);
  h.fillPayload(package, QStringLiteral("A"));
  return package;
}

CrashPlan restore(CrashHarness& h) {
  QString backup;
  const ProjectPackage package = projectWithBackup(h, &backup);
  return {.arguments = {"restore", package.root(), package.projectId(), backup}, .optional = kEmergencyBackup};
}

// The database cannot be swapped in, so the restore puts the project back
// and keeps only its emergency backup.
CrashPlan restoreWhoseSwapFails(CrashHarness& h) {
  QString backup;
  const ProjectPackage package = projectWithBackup(h, &backup);
  return {.arguments = {"restore-refused-swap", package.root(), package.projectId(), backup},
          .outcome = QStringLiteral("FileSystemException: Cannot rename"),
          .optional = kEmergencyBackup,
          .unfailed = {"restore", package.root(), package.projectId(), backup}};
}

// Refused once the emergency backup is made: its removal, cut anywhere,
// must never leave a backup listed that a restore would refuse.
CrashPlan restoreRefusedWhileRead(CrashHarness& h) {
  QString backup;
  const ProjectPackage package = projectWithBackup(h, &backup);
  return {.arguments = {"restore-refused-read", package.root(), package.projectId(), backup},
          .outcome = QStringLiteral("DatabaseInUseException"),
          .optional = kEmergencyBackup,
          .changesState = false};
}

CrashPlan backup(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  return {.arguments = {"backup", package.root(), package.projectId()},
          .optional = QRegularExpression(QStringLiteral("/backups/\\{manual\\}$"))};
}

CrashPlan moveOnOneVolume(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  return {.arguments = {"move", h.root(), package.projectId(), h.elsewhere()}};
}

CrashPlan moveBackIntoTheProjectsRoot(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.elsewhere());
  return {.arguments = {"move", h.root(), package.projectId(), h.root()}};
}

CrashPlan moveAcrossVolumes(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  return {.arguments = {"move-across-volumes", h.root(), package.projectId(), h.elsewhere()}};
}

CrashPlan manifestWrite(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  return {.arguments = {"write-manifest", package.root(), package.projectId()}};
}

CrashPlan registryWrite(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  registeredProject(h, h.root());
  return {.arguments = {"write-registry", h.root(), package.projectId()}};
}

CrashPlan draftJournalStage(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  const QString journal = package.recoveryDirectory() + QStringLiteral("/draft-journal");
  DurableDraftJournal drafts(journal, h.clock(), TimerSource::system());
  blockingWait(drafts.stage(QStringLiteral("chapter-1/scene-2"), QStringLiteral("The first text")));
  blockingWait(drafts.close());
  return {.arguments = {"stage-draft", journal, "chapter-1/scene-2", "The second text"}};
}

CrashPlan sessionOpenAndClose(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  return {.arguments = {"open-close", package.root(), package.projectId()}, .changesState = false};
}

// The open backs the database up and migrates it; so does the next start
// when the open did not finish, so both end states hold a migrated
// database and a pre-migration backup.
CrashPlan sessionOpenThatMigrates(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  QFile::remove(package.databaseFile());
  writeProjectDatabaseAtVersion(package.databaseFile(), 60);
  return {.arguments = {"open-close", package.root(), package.projectId()}, .changesState = false};
}

CrashPlan projectCreation(CrashHarness& h) {
  registeredProject(h, h.root());
  return {.arguments = {"create", h.root()}};
}

// The next start itself killed, after a cross-volume move was killed once
// its copy was published and the source was being deleted.
CrashPlan nextStartAfterAPublishedCrossVolumeMove(CrashHarness& h) {
  CrashPlan move = moveAcrossVolumes(h);
  h.keepAsPristine();
  const EndStates ends = h.endStatesOf(move);
  const QString source = QStringLiteral("<work>/Projects/{p1}.zelkproject/");
  const bool crashed = h.crashAt(move, [&](const QString& change) {
    return change.startsWith(QStringLiteral("unlink ") + source) ||
           change.startsWith(QStringLiteral("rmdir ") + source);
  });
  EXPECT_TRUE(crashed) << "the move never deleted its source";
  return {.arguments = {"next-start", h.root()}, .endStates = ends};
}

// The next start itself killed, after a restore was killed with its journal
// written and the live manifest set aside.
CrashPlan nextStartAfterARestoreCutMidSwap(CrashHarness& h) {
  CrashPlan restoring = restore(h);
  h.keepAsPristine();
  const EndStates ends = h.endStatesOf(restoring);
  const bool crashed = h.crashAt(restoring, [](const QString& change) {
    return change.startsWith(QStringLiteral("rename <work>/Projects/{p1}.zelkproject/manifest/project.json.tmp "));
  });
  EXPECT_TRUE(crashed) << "the restore never placed the staged manifest";
  return {.arguments = {"next-start", h.root()}, .optional = restoring.optional, .endStates = ends};
}

void addCharacter(ProjectDatabase& database, const ProjectPackage& package, const QString& id) {
  database.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name, biography) "
                                  "VALUES (?, ?, ?, 'Born at sea')"),
                   {id, package.projectId(), QStringLiteral("Character ") + id});
}

void linkToNovel(ProjectDatabase& database, const ProjectPackage& package, const QString& linkId,
                 const QString& novel, const QString& character, const Clock& clock) {
  NovelCharacterLinkRepository(database, package.projectId())
      .create(NovelCharacterLink::create(character, character, linkId, novel, clock.nowUtc()));
}

// A novel with its own files and an embedded character, exported from a
// project outside the registry, imported into a registered one: the
// project ends with the whole novel (folder, character and link) or none
// of it, and after none of it the import runs again.
CrashPlan novelWorkspaceImport(CrashHarness& h) {
  const ProjectPackage source = h.createProject(h.elsewhere(), QStringLiteral("Source"));
  const QString novel = source.root() + QStringLiteral("/workspaces/novels/n1");
  writeTextFile(novel + QStringLiteral("/chapters/1/draft.txt"), "The first chapter");
  writeTextFile(novel + QStringLiteral("/chapters/2/draft.txt"), "The second chapter");
  writeTextFile(novel + QStringLiteral("/outline.json"), R"({"acts":3})");
  QString archive;
  {
    const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(source.databaseFile());
    addCharacter(*database, source, QStringLiteral("c1"));
    linkToNovel(*database, source, QStringLiteral("l1"), QStringLiteral("n1"), QStringLiteral("c1"), h.clock());
    WorkspaceExportService exporter(source, *database, h.clock());
    archive = blockingWait(exporter.exportNovel(QStringLiteral("n1"), WorkspaceCharacterRepresentation::embeddedSnapshot,
                                                h.elsewhere() + QStringLiteral("/exports")));
    database->close();
  }
  const ProjectPackage target = registeredProject(h, h.root());
  writeTextFile(target.root() + QStringLiteral("/workspaces/novels/n0/outline.json"), R"({"acts":5})");
  return {.arguments = {"import-novel", target.root(), target.projectId(), archive}, .runsAgain = true};
}

// The next start itself killed, after a novel import was killed with its
// folder placed and its rows not committed: the settle takes the novel away
// whole or leaves it whole, never part of it, and the import runs again.
CrashPlan nextStartAfterANovelImportCutBeforeItsCommit(CrashHarness& h) {
  CrashPlan importing = novelWorkspaceImport(h);
  h.keepAsPristine();
  const EndStates ends = h.endStatesOf(importing);
  bool placed = false;
  const bool crashed = h.crashAt(importing, [&placed](const QString& change) {
    if (placed) return true;
    placed = change.startsWith(QStringLiteral("rename ")) && change.endsWith(QStringLiteral("/workspaces/novels/n1"));
    return false;
  });
  EXPECT_TRUE(crashed) << "the import never placed its folder";
  return {.arguments = {"next-start", h.root()}, .endStates = ends};
}

// A scene at its retention of three snapshots takes a fourth: the oldest
// goes in the same commit, so no kill point leaves four.
CrashPlan snapshotCapture(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  FakeClock earlier(DateTime::utcFromFields(2024, 1, 1, 9, 0, 0));
  StoryRepositoryImpl story(*database, package.projectId(), earlier);
  story.saveSceneDraft(QStringLiteral("scene-1"), QStringLiteral("The stored text"));
  story.setDraftSnapshotRetention(QStringLiteral("scene-1"), 3);
  for (int i = 0; i < 3; ++i) {
    earlier.advanceMilliseconds(60'000);
    story.captureSceneDraftSnapshot(QStringLiteral("scene-1"), QStringLiteral("Kept %1").arg(i));
  }
  database->close();
  return {.arguments = {"capture-snapshot", package.root(), package.projectId(), "scene-1"}};
}

// A character linked from two novels, with a folder of its own, deleted:
// its links and rows go together, the folder after them. A folder whose
// removal was cut short goes when the project next opens.
CrashPlan characterDeletion(CrashHarness& h) {
  const ProjectPackage package = registeredProject(h, h.root());
  writeTextFile(package.assetsDirectory() + QStringLiteral("/characters/c1/portrait.png"), "portrait");
  const std::unique_ptr<ProjectDatabase> database = ProjectDatabaseService().open(package.databaseFile());
  addCharacter(*database, package, QStringLiteral("c1"));
  addCharacter(*database, package, QStringLiteral("c2"));
  linkToNovel(*database, package, QStringLiteral("l1"), QStringLiteral("n1"), QStringLiteral("c1"), h.clock());
  linkToNovel(*database, package, QStringLiteral("l2"), QStringLiteral("n2"), QStringLiteral("c1"), h.clock());
  linkToNovel(*database, package, QStringLiteral("l3"), QStringLiteral("n1"), QStringLiteral("c2"), h.clock());
  database->close();
  return {.arguments = {"delete-character", package.root(), package.projectId(), "c1"}};
}

struct Scenario {
  const char* name;
  CrashPlan (*prepare)(CrashHarness&);
};

const Scenario kScenarios[] = {
    {"Restore", restore},
    {"RestoreWhoseSwapFails", restoreWhoseSwapFails},
    {"RestoreRefusedWhileRead", restoreRefusedWhileRead},
    {"Backup", backup},
    {"MoveOnOneVolume", moveOnOneVolume},
    {"MoveBackIntoTheProjectsRoot", moveBackIntoTheProjectsRoot},
    {"MoveAcrossVolumes", moveAcrossVolumes},
    {"ManifestWrite", manifestWrite},
    {"RegistryWrite", registryWrite},
    {"DraftJournalStage", draftJournalStage},
    {"SessionOpenAndClose", sessionOpenAndClose},
    {"SessionOpenThatMigrates", sessionOpenThatMigrates},
    {"ProjectCreation", projectCreation},
    {"NextStartAfterAPublishedCrossVolumeMove", nextStartAfterAPublishedCrossVolumeMove},
    {"NextStartAfterARestoreCutMidSwap", nextStartAfterARestoreCutMidSwap},
    {"NovelWorkspaceImport", novelWorkspaceImport},
    {"NextStartAfterANovelImportCutBeforeItsCommit", nextStartAfterANovelImportCutBeforeItsCommit},
    {"SnapshotCapture", snapshotCapture},
    {"CharacterDeletion", characterDeletion},
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class StoreCrashTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(StoreCrashTest, EndsWhollyBeforeOrAfter) {
  CrashHarness harness;
  const CrashPlan plan = GetParam().prepare(harness);
  harness.keepAsPristine();
  harness.explore(plan);
}

INSTANTIATE_TEST_SUITE_P(Store, StoreCrashTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk::testing
