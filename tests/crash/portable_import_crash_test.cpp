// A portable import killed at any change from its registration on, and the
// registry then damaged before the next start, so that the load falls back
// to the list from before the import: the copy stays, and no import marker
// is left in it to take it away later.
#include "crash_harness.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "next_start.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "support/fake_clock.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// The number of the change that published the registry file, from trace
// lines such as "12 rename /…/projects.json.tmp -> /…/projects.json".
long registryPublication(const QStringList& trace) {
  long found = -1;
  for (const QString& line : trace) {
    const QStringList parts = line.split(QLatin1Char(' '));
    if (parts.size() >= 2 && parts[1] == QLatin1String("rename") &&
        parts.last().endsWith(QLatin1Char('/') + ProjectPaths::kRegistryFileName)) {
      found = parts[0].toLong();
    }
  }
  return found;
}

TEST(PortableImportCrashTest, ACopyOnceRegisteredSurvivesAKillAndARegistryFallback) {
  CrashHarness h;
  const ProjectPackage kept = h.createProject(h.root(), QStringLiteral("Kept"));
  h.registerProject(kept);
  const ProjectPackage source = h.createProject(h.elsewhere(), QStringLiteral("Source"));
  writeTextFile(source.assetsDirectory() + QStringLiteral("/notes.txt"), "notes");
  const QString archive = blockingWait(PortableProjectExporter().exportPortable(source));
  h.keepAsPristine();

  const QStringList arguments = {QStringLiteral("import-portable"), h.root(), archive};
  h.resetToPristine();
  const ChildRun uncut = h.runChild(arguments, 0);
  ASSERT_EQ(uncut.outcome(), QStringLiteral("done")) << uncut.output.toStdString();
  const long published = registryPublication(uncut.trace);
  ASSERT_GT(published, 0) << uncut.trace.join(QLatin1Char('\n')).toStdString();

  for (long killAt = published + 1; killAt <= uncut.changes() + 1; ++killAt) {
    SCOPED_TRACE(killAt);
    h.resetToPristine();
    const ChildRun run = h.runChild(arguments, killAt);
    ASSERT_TRUE(run.killed) << run.output.toStdString();
    writeTextFile(h.root() + QLatin1Char('/') + ProjectPaths::kRegistryFileName, "{\"schemaVersion\": 1, \"proj");
    const FakeClock later(DateTime::utcFromFields(2024, 3, 1, 9, 0, 0));
    runNextStart(h.root(), later);

    const QStringList packages =
        QDir(h.root()).entryList({QStringLiteral("*") + ProjectPackage::kSuffix}, QDir::Dirs, QDir::Name);
    ASSERT_EQ(packages.size(), 2) << packages.join(", ").toStdString();
    for (const QString& package : packages) {
      EXPECT_FALSE(QFile::exists(h.root() + QLatin1Char('/') + package + QLatin1Char('/') +
                                 ProjectRegistryService::kImportMarkerName))
          << package.toStdString();
    }
  }
}

}  // namespace
}  // namespace zelk::testing
