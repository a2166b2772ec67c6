// The project store's own files (the draft journal, the restore journal, the
// manifest and its repair, the selection memory, the sidebar's choices, a
// restore's staging) are written beside each other in a few folders of the
// package. Where a link stands in for one of those folders, each write is
// refused and what the link leads to stays as it was.
#include "core/errors.h"
#include "features/explorer/application/project_sidebar_module_preferences_service.h"
#include "project_store/persistence/durable_draft_journal.h"
#include "project_store/persistence/project_backup_service.h"
#include "project_store/persistence/restore_crash_recovery.h"
#include "project_store/persistence/restore_staging_journal.h"
#include "project_store/project_package/project_manifest.h"
#include "project_store/project_package/project_manifest_writer.h"
#include "project_store/selection/selection_memory_file.h"
#include "session/package_fixture.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::PackageFixture;
using testing::readTree;
using testing::writeTextFile;

ProjectManifest manifestNamed(const QString& name, const DateTime& at) {
  return ProjectManifest({.projectId = QStringLiteral("p1"),
                          .name = name,
                          .description = QString(),
                          .createdAt = at,
                          .updatedAt = at,
                          .applicationVersion = QStringLiteral("1.0.0"),
                          .projectVersion = QStringLiteral("1.0.0"),
                          .tags = {}});
}

TEST(PackageLinks, TheStoresOwnWritesAreRefusedThroughALinkedFolder) {
  PackageFixture f;
  testing::FakeClock clock;
  const QString outside = f.outside(QStringLiteral("Documents"));
  writeTextFile(outside + "/letter.txt", "letter");
  writeTextFile(outside + "/project.json", "damaged");
  writeTextFile(outside + "/project.json.bak", "{\"name\":\"someone else's backup\"}");
  const std::map<QString, QByteArray> before = readTree(outside);
  f.fill("old");
  const QString backup = ProjectBackupService(clock).createNow(f.package(), "manual", "Manual UI backup");

  const struct {
    const char* name;
    const char* linkedFolder;  // below the package, made a link to `outside`
    std::function<void()> write;
  } cases[] = {
      {"the draft journal below a linked recovery folder", "recovery",
       [&] {
         DurableDraftJournal journal(f.package().recoveryDirectory() + QStringLiteral("/draft-journal"),
                                     f.package().root());
         blockingWait(journal.stage(QStringLiteral("scene-1"), QStringLiteral("unsaved text")));
       }},
      {"the restore journal in a linked recovery folder", "recovery",
       [&] { RestoreStagingJournal::create(f.package(), {}, clock, std::nullopt); }},
      {"the manifest in a linked manifest folder", "manifest",
       [&] { ProjectManifestWriter(f.package()).write(manifestNamed(QStringLiteral("Saga"), clock.nowUtc())); }},
      {"the manifest's repair in a linked manifest folder", "manifest",
       [&] { ProjectManifest::readJsonWithFallback(f.package().manifestFile()); }},
      {"the sidebar's choices in a linked manifest folder", "manifest",
       [&] {
         blockingWait(ProjectSidebarModulePreferencesService::instance().save(
             f.package(), ProjectSidebarModulePreferences::builtInDefault()));
       }},
      {"a restore's staging beside a linked database folder", "database",
       [&] { ProjectBackupService(clock).restoreNow(backup, f.package()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.fill("old");
    const QString link = f.at(QString::fromLatin1(c.linkedFolder));
    QDir(link).removeRecursively();
    ASSERT_TRUE(QFile::link(outside, link));
    try {
      c.write();
      ADD_FAILURE() << "the write went through the link";
    } catch (const FileSystemException& error) {
      EXPECT_EQ(error.kind(), FileSystemErrorKind::AccessDenied) << error.message().toStdString();
    } catch (const PathEscapeException&) {
      // Refused as a path that leaves the package: as good.
    }
    EXPECT_EQ(readTree(outside), before);
    ASSERT_TRUE(QFile::remove(link));
  }
}

// Opening recovers a cut-off restore; with nothing to recover, a linked
// folder is no reason to keep the project closed.
TEST(PackageLinks, AProjectWithALinkedRecoveryFolderStillOpens) {
  PackageFixture f;
  f.fill("old");
  const QString outside = f.outside(QStringLiteral("Documents"));
  writeTextFile(outside + "/letter.txt", "letter");
  ASSERT_TRUE(QFile::link(outside, f.package().recoveryDirectory()));
  EXPECT_EQ(RestoreCrashRecovery::recoverNow(f.package()), 0);
  EXPECT_EQ(readTree(outside), (std::map<QString, QByteArray>{{"letter.txt", "letter"}}));
}

TEST(PackageLinks, TheSelectionMemoryIsNotWrittenThroughALinkedCache) {
  PackageFixture f;
  const QString outside = f.outside(QStringLiteral("Documents"));
  writeTextFile(outside + "/letter.txt", "letter");
  QDir().mkpath(f.package().root());
  ASSERT_TRUE(QFile::link(outside, f.package().cacheDirectory()));

  persistSelectionMemorySnapshotSync(selectionMemoryFileFor(f.package()),
                                     SelectionMemory{{{QStringLiteral("p1"), AssetType::character}, QStringLiteral("c-1")}});

  EXPECT_EQ(readTree(outside), (std::map<QString, QByteArray>{{"letter.txt", "letter"}}));
}

}  // namespace
}  // namespace zelk
