// A working session cut by a power loss on a file system that keeps
// nothing in order (exFAT and FAT sticks, some network and FUSE file
// systems): at each cut, bytes not flushed in their file and names not
// flushed in their folder are gone. Whatever the app had called saved by
// then (commits, a save, the first poster text of a new asset, typing
// journaled on a poster, a backup) is there at the next start.
//
// ZELK_POWER_CUTS=all runs every cut instead of a sample.
#include "crash_harness.h"
#include "core/json/json.h"
#include "core/platform/file_system.h"
#include "core/platform/timer_source.h"
#include "features/poster/application/asset_poster_store.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_session.h"
#include "project_store/project_package/project_manifest.h"
#include "support/async/blocking_wait.h"
#include "support/sqlite_shell.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>

namespace zelk::testing {
namespace {

constexpr int kCutBudget = 16;

int cutBudget() {
  const char* all = std::getenv("ZELK_POWER_CUTS");
  return all != nullptr && QByteArray(all) == "all" ? 0 : kCutBudget;
}

QStringList lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// The claims the project does not hold after the next start.
QStringList missingClaims(CrashHarness& h, const ProjectPackage& package, const QStringList& claims) {
  const NextStartReport report = h.nextStart();
  QStringList missing;
  for (const auto& [step, outcome] : report) {
    if (!step.startsWith(QStringLiteral("drafts")) && outcome != QLatin1String("ok")) {
      missing << step + QStringLiteral(": ") + outcome;
    }
  }
  if (!missing.isEmpty()) return missing;
  const bool hasDatabase = QFileInfo::exists(package.databaseFile());
  const QStringList tags =
      hasDatabase ? lines(sqliteShell(package.databaseFile(), QStringLiteral("SELECT name FROM tags"))) : QStringList();
  const QStringList backups = hasDatabase ? lines(sqliteShell(package.databaseFile(),
                                                              QStringLiteral("SELECT id FROM project_backups")))
                                          : QStringList();
  for (const QString& claim : claims) {
    const QStringList words = claim.split(QLatin1Char(' '));
    bool held = false;
    if (words[0] == QLatin1String("tag")) {
      held = tags.contains(words.value(1));
    } else if (words[0] == QLatin1String("poster")) {
      AssetPosterStore posters(package.assetsDirectory(), [] { return std::int64_t{0}; });
      const PosterDocument document = blockingWait(posters.read(words.value(1)));
      held = document.fields.value(words.value(2)) == words.mid(3).join(QLatin1Char(' '));
    } else if (words[0] == QLatin1String("journal")) {
      DurableDraftJournal journal(ProjectSession::editJournalFolder(package), h.clock(), TimerSource::system());
      const QString text = words.mid(2).join(QLatin1Char(' '));
      for (const PendingDraftEntry& entry : blockingWait(journal.pendingEntries())) {
        held = held || (entry.sceneId == words.value(1) && entry.content == text);
      }
    } else if (words[0] == QLatin1String("manifest")) {
      try {
        held = ProjectManifest::readWithFallback(package.manifestFile()).updatedAt().toIso8601String() == words.value(1);
      } catch (const std::exception&) {
      }
    } else if (words[0] == QLatin1String("backup")) {
      const QString metadata = package.backupDirectory() + QLatin1Char('/') + words.value(1) + QStringLiteral("/backup.json");
      try {
        held = backups.contains(words.value(1)) && parseJson(fs::readFile(metadata)).is_object();
      } catch (const std::exception&) {
      }
    }
    if (!held) missing << claim;
  }
  return missing;
}

TEST(PowerCutTest, WhatTheAppCalledSavedSurvivesEveryCutOfAWorkingSession) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  h.keepAsPristine();

  ChildRun run;
  const QStringList cuts = h.powerCuts({"working-session", package.root(), package.projectId()}, &run);
  ASSERT_EQ(run.outcome(), QStringLiteral("done")) << run.output.toStdString();
  ASSERT_FALSE(cuts.isEmpty());
  // The session ran whole: every step was called saved.
  const QStringList everything = h.restoreCut(cuts.last());
  ASSERT_EQ(everything.size(), 8) << everything.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(missingClaims(h, package, everything), QStringList());

  const QStringList chosen = CrashHarness::chooseCuts(cuts, cutBudget());
  QStringList failures;
  for (const QString& cut : chosen) {
    const QStringList claims = h.restoreCut(cut);
    const QStringList missing = missingClaims(h, package, claims);
    if (!missing.isEmpty()) {
      failures << QFileInfo(cut).fileName() + QStringLiteral(" (") + QString::number(claims.size()) +
                      QStringLiteral(" saved): lost ") + missing.join(QStringLiteral("; "));
    }
  }
  std::cout << "[ crash    ] working-session: " << cuts.size() << " cuts, " << chosen.size() << " run, "
            << failures.size() << " lost something called saved" << std::endl;
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// A move to another folder of the same volume, cut at every flush: on a file
// system that does not order a rename across folders, each folder keeps its
// names only with its own flush. At every cut the next start finds the
// project where it was or where it went, whole, never in neither place.
TEST(PowerCutTest, AMovedProjectIsInOneOfItsFoldersAtEveryCut) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  h.keepAsPristine();
  const CrashPlan plan{.arguments = {"move", h.root(), package.projectId(), h.elsewhere()}};
  const EndStates ends = h.endStatesOf(plan);

  ChildRun run;
  const QStringList cuts = h.powerCuts(plan.arguments, &run);
  ASSERT_EQ(run.outcome(), QStringLiteral("done")) << run.output.toStdString();
  ASSERT_FALSE(cuts.isEmpty());
  QStringList failures;
  for (const QString& cut : cuts) {
    h.restoreCut(cut);
    const StoreState state = h.stateAfterNextStart();
    const std::vector<StateDifference> fromBefore = compareStates(state, ends.before, plan.optional);
    const std::vector<StateDifference> fromAfter = compareStates(state, ends.after, plan.optional);
    if (fromBefore.empty() || fromAfter.empty()) continue;
    const std::vector<StateDifference>& nearer = fromAfter.size() < fromBefore.size() ? fromAfter : fromBefore;
    failures << QFileInfo(cut).fileName() + QStringLiteral(": ") + describeDifference(nearer.front());
  }
  std::cout << "[ crash    ] move: " << cuts.size() << " cuts, " << failures.size()
            << " neither before nor after" << std::endl;
  EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zelk::testing
