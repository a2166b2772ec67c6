// Each operation of the project store killed before the changes it makes
// to the disk (every one, or a spread when there are many): after the next
// start the store must be wholly as before the operation or wholly as after
// it.
#include "core/persistence/durable_draft_journal.h"
#include "core/platform/timer_source.h"
#include "crash_harness.h"
#include "support/async/blocking_wait.h"
#include "support/project_database_fixtures.h"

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

struct Scenario {
  const char* name;
  CrashPlan (*prepare)(CrashHarness&);
};

const Scenario kScenarios[] = {
    {"Restore", restore},
    {"RestoreWhoseSwapFails", restoreWhoseSwapFails},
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
