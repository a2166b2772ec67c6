/*
 * Exports a small project to a .zelkproject archive, imports it again and checks the results,
 * partly with outside tools such as unzip, openssl and Python. The fixture builds the source
 * project afresh for each test; its archive then goes to PortableProjectImporter, either directly
 * or through the coordinator that also enters the copy in a registry. A marker file in the package
 * ties importer and registry together: importArchive leaves it in place, finishImport removes it,
 * and registry.load uses it to tell an abandoned import from a package to keep.
 */
#include "archive_fixtures.h"
#include "core/domain/project_model.h"
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/portable_project_exporter.h"
#include "features/project_resilience/application/portable_project_import_coordinator.h"
#include "features/project_resilience/application/portable_project_importer.h"
#include "project_store/persistence/project_paths.h"
#include "project_store/persistence/project_registry_service.h"
#include "project_store/project_package/project_manifest.h"
#include "support/killed_session.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/no_shared_memory.h"
#include "support/python.h"
#include "support/sqlite_shell.h"
#include "support/temp_folders.h"
#include "support/thrown.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::createProject;
using testing::filesBelow;
using testing::readTextFile;
using testing::runTool;
using testing::sqliteShell;
using testing::writeTextFile;

// The seed is fixed, so the bytes depend on the size alone and a test can call this again for the
// expected content instead of keeping a copy. The shifts form a 32-bit xorshift step, which never
// turns a non-zero state into zero; a zero seed would give nothing but zero bytes.
QByteArray binaryContent(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  quint32 state = 2463534242u;
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state & 0xff);
  }
  return bytes;
}

// gtest creates a new instance for each test, so no archive, registry or import folder carries
// over from one test to the next. Everything a test writes lies below m_base and goes with it.
class PortableRoundTripTest : public ::testing::Test {
 protected:
  // Mixes payload with files that must stay out of an archive: .env, the cache, the backups and a
  // loose file at the package root. The export and import tests compare complete file lists, so a
  // payload file added here has to be added there too. If the ASSERT fails, gtest does not run the
  // test body.
  void SetUp() override {
    ASSERT_TRUE(m_base.isValid());
    m_source = std::make_unique<ProjectPackage>(createProject(path("a"), QStringLiteral("Harbour Atlas")));
    // The import tests compare the copy with binaryContent(300 * 1024), so the size has to change
    // in all these places together.
    writeTextFile(m_source->root() + "/assets/images/map.png", binaryContent(300 * 1024));
    // The name has a space and a non-ASCII letter, which puts path encoding to the test in the zip
    // as well as in the checksum. The text holds "sk-" inside "risk-assessment", which the export
    // must not take for a credential.
    writeTextFile(m_source->root() + "/assets/references/Notes ünd.txt", "Tide tables, risk-assessment done.");
    // An empty file adds only its path to the archive checksum, which the rename case of the
    // tampering test relies on.
    writeTextFile(m_source->root() + "/assets/empty.txt", "");
    writeTextFile(m_source->root() + "/assets/.env", "TOKEN=abc");
    writeTextFile(m_source->root() + "/workspaces/novel/chapter-1.md", "# The quay");
    writeTextFile(m_source->root() + "/cache/thumb.bin", "cached");
    writeTextFile(m_source->root() + "/backups/old/backup.json", "{}");
    writeTextFile(m_source->root() + "/notes-at-root.txt", "not payload");

    ProjectDatabase database(m_source->databaseFile());
    const QString insert = QStringLiteral(
        "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) VALUES (?, ?, ?, 'prop', ?, ?)");
    const DateTime at = DateTime::utcFromFields(2025, 3, 4);
    database.execute(insert, {QStringLiteral("a1"), m_source->projectId(), QStringLiteral("Lantern"), at, at});
    database.execute(insert, {QStringLiteral("a2"), m_source->projectId(), QStringLiteral("Rope"), at, at});
    // This row names a foreign project. An import gives the rows of the exported project the new
    // id and must leave this one as it is.
    database.execute(insert, {QStringLiteral("a3"), QStringLiteral("other-project"), QStringLiteral("Net"), at, at});
    database.close();
  }

  // Only joins the names and creates nothing, so path("b") does not exist until an import or a
  // registry makes it.
  QString path(const QString& name) const { return m_base.path() + QLatin1Char('/') + name; }

  // Waits for the asynchronous export and returns the path of the finished archive. The exporter's
  // working folder is path("tmp"), apart from the package, so a test can check that nothing is
  // left in it.
  QString exportSource() { return blockingWait(PortableProjectExporter(path("tmp")).exportPortable(*m_source)); }

  // Declared first and therefore destroyed last: the package object is gone before the folder
  // beneath it is deleted.
  QTemporaryDir m_base;
  std::unique_ptr<ProjectPackage> m_source;
  // Registry and coordinator get this same clock, so a recorded time can be compared for equality
  // instead of within a tolerance.
  testing::FakeClock m_clock{DateTime::utcFromFields(2026, 12, 14, 9, 30)};
};

TEST_F(PortableRoundTripTest, ExportIsAValidZipWhoseChecksumAnIndependentHashConfirms) {
  const QString archive = exportSource();
  EXPECT_EQ(archive, m_source->root() + "/exports/" + m_source->projectId() + ".zelkproject");
  // The archive has its final name only; neither a partly written file beside it nor anything in
  // the working folder may outlast a successful export.
  EXPECT_FALSE(QFile::exists(archive + ".tmp"));
  EXPECT_TRUE(QDir(path("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

  const testing::ToolRun test = runTool("unzip", {"-t", archive});
  EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();

  QStringList names = QString::fromUtf8(runTool("unzip", {"-Z1", archive}).output).split('\n', Qt::SkipEmptyParts);
  // Folder entries end with a slash and are dropped, so the check does not depend on whether the
  // exporter writes them. Sorting does the same for the order of the entries.
  names.removeIf([](const QString& name) { return name.endsWith('/'); });
  names.sort();
  // The whole list is compared, so a file wrongly included fails the test just as a missing one
  // does.
  EXPECT_EQ(names, QStringList({"assets/empty.txt", "assets/images/map.png", "assets/references/Notes ünd.txt",
                                "database/project.db", "manifest/project.json", "workspaces/novel/chapter-1.md",
                                "zelkproject.archive.json"}));

  const QByteArray manifestText = runTool("unzip", {"-p", archive, "zelkproject.archive.json"}).output;
  const QJsonObject manifest = QJsonDocument::fromJson(manifestText).object();
  // Key order and compact spacing can be checked only on the raw text, because QJsonObject does
  // not keep the order in which the keys were written.
  EXPECT_TRUE(manifestText.startsWith(R"({"format":"zelkproject-archive","version":1,"projectId":")"));
  EXPECT_EQ(manifest.value("projectId").toString(), m_source->projectId());
  EXPECT_EQ(manifest.value("sourceSchemaVersion").toInt(), ProjectManifest::kSchemaVersion);

  ASSERT_EQ(runTool("unzip", {"-q", archive, "-d", path("unpacked")}).exitCode, 0);
  // Rebuilds the checksum without the project's code: the files in byte order of their paths, each
  // adding its path and then its content with nothing between. A file a.txt holding "hi" would add
  // "a.txthi". LC_ALL=C keeps the order independent of the machine's locale, and the archive
  // manifest is left out because it holds the checksum itself.
  const testing::ToolRun digest =
      runTool("bash",
              {"-c",
               "find . -type f ! -path ./zelkproject.archive.json -printf '%P\\n' | LC_ALL=C sort |"
               " while IFS= read -r f; do printf '%s' \"$f\"; cat \"$f\"; done | openssl dgst -sha256 -r"},
              path("unpacked"));
  ASSERT_EQ(digest.exitCode, 0) << digest.output.toStdString();
  // With -r, openssl prints the digest first and the input name after it; the 64 characters are
  // the 32 bytes of SHA-256 in hex.
  EXPECT_EQ(QString::fromLatin1(digest.output.left(64)), manifest.value("checksum").toString());
}

// A killed session's project on a file system that maps no shared memory:
// its last commit is only in the log it left, and the archive holds it.
TEST_F(PortableRoundTripTest, WithoutSharedMemoryAnExportHoldsTheCommitOnlyInTheLog) {
  const QString live = m_source->databaseFile();
  testing::runKilledSession(live, {"UPDATE assets SET name = 'Anchor' WHERE id = 'a1'"});
  // If the log were empty, the commit would already be in the main file and the test would pass
  // without showing anything.
  ASSERT_GT(QFileInfo(live + "-wal").size(), 0);
  QString archive;
  {
    // The block ends the restriction right after the export, so the checks below run under normal
    // conditions.
    const testing::NoSharedMemory noSharedMemory;
    archive = exportSource();
  }
  // Only the database file is unpacked, with no log beside it, so "Anchor" can be read only if the
  // export merged the log into that file.
  ASSERT_EQ(runTool("unzip", {"-q", archive, "database/project.db", "-d", path("unpacked")}).exitCode, 0);
  EXPECT_EQ(sqliteShell(path("unpacked/database/project.db"), "SELECT name FROM assets ORDER BY id"),
            "Anchor\nRope\nNet\n");
  // Nothing of the log is left beside the file; the record of who owns it stays.
  EXPECT_EQ(QDir(m_source->databaseDirectory()).entryList(QDir::Files),
            QStringList({"project.db", "project.db.log-owner"}));
}

TEST_F(PortableRoundTripTest, ImportRegistersACopyWithANewIdInAnotherProjectsRoot) {
  const QString archive = exportSource();
  ProjectRegistryService registry(ProjectPaths::withRoot(path("b")), m_clock);
  PortableProjectImportCoordinator coordinator(registry, PortableProjectImporter(), m_clock);
  // Import and registry use the same root, so the copy lands in the folder the registry looks
  // after.
  const ProjectPackage copy = blockingWait(coordinator.importAndRegister(archive, path("b")));

  EXPECT_NE(copy.projectId(), m_source->projectId());
  EXPECT_EQ(copy.root(), path("b") + "/" + copy.projectId() + ".zelkproject");
  // The archive's own manifest, zelkproject.archive.json, serves the transport only and does not
  // become part of the imported package.
  EXPECT_EQ(filesBelow(copy.root()),
            QStringList({"assets/empty.txt", "assets/images/map.png", "assets/references/Notes ünd.txt",
                         "database/project.db", "database/project.db.log-owner", "manifest/project.json",
                         "workspaces/novel/chapter-1.md"}));
  EXPECT_EQ(readTextFile(copy.root() + "/assets/images/map.png"), binaryContent(300 * 1024));

  const ProjectManifest manifest = ProjectManifest::fromJsonText(readTextFile(copy.manifestFile()));
  EXPECT_EQ(manifest.projectId(), copy.projectId());
  EXPECT_EQ(manifest.name(), "Harbour Atlas (Copy)");
  EXPECT_EQ(manifest.description(), "About Harbour Atlas");

  // Rows a1 and a2 follow the project to its new id, while a3 keeps other-project: the change goes
  // by the old id and not over the whole table.
  EXPECT_EQ(sqliteShell(copy.databaseFile(), "SELECT id || ' ' || project_id FROM assets ORDER BY id;"),
            "a1 " + copy.projectId() + "\na2 " + copy.projectId() + "\na3 other-project\n");
  EXPECT_EQ(
      sqliteShell(copy.databaseFile(), "SELECT value FROM project_metadata WHERE key = 'schemaVersion';").trimmed(),
      QString::number(ProjectDatabase::kSchemaVersion));

  const std::vector<ProjectModel> entries = blockingWait(registry.load());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].id(), copy.projectId());
  EXPECT_EQ(entries[0].name(), "Harbour Atlas (Copy)");
  EXPECT_EQ(entries[0].localPath(), copy.root());
  EXPECT_EQ(entries[0].lastOpenedAt(), m_clock.nowUtc());
}

// An import killed before the registry names its package leaves it whole or
// in part with its marker unlocked; the next registry load takes it away,
// and leaves an import still running, whose marker is held.
TEST_F(PortableRoundTripTest, AnImportKilledBeforeItsRegistrationIsTakenAwayByTheNextRegistryLoad) {
  const QString archive = exportSource();
  // Calling the importer directly stops before registration and finishImport, which is the state
  // of an import still under way.
  const ProjectPackage running = blockingWait(PortableProjectImporter().importArchive(archive, path("b")));
  ASSERT_TRUE(QFile::exists(running.root() + "/" + ProjectRegistryService::kImportMarkerName));
  const QString killed = path("b") + "/0c5e2a44-3c1f-4f6e-9d07-5b1e0a7f9c21.zelkproject";
  // The copy includes the marker file but not the hold on it, since that belongs to the original
  // file. The two packages therefore differ just as a killed import differs from a running one.
  fs::copyRecursive(running.root(), killed);
  ProjectRegistryService registry(ProjectPaths::withRoot(path("b")), m_clock);

  // Neither package was registered, so the list is empty either way; what counts is which folder
  // is still there afterwards.
  EXPECT_TRUE(blockingWait(registry.load()).empty());
  EXPECT_FALSE(QDir(killed).exists());
  EXPECT_TRUE(QFile::exists(running.databaseFile())) << "a running import is left alone";

  PortableProjectImporter::finishImport(running);
  EXPECT_FALSE(QFile::exists(running.root() + "/" + ProjectRegistryService::kImportMarkerName));
  // The package is still not in the list, but without a marker it no longer counts as an
  // unfinished import, and the load must leave it.
  blockingWait(registry.load());
  EXPECT_TRUE(QFile::exists(running.databaseFile()));
}

// Killed after its registration, an import leaves its marker free in a
// package the user keeps; removed from the list ("kept for recovery"), the
// package must outlive that and every later load.
TEST_F(PortableRoundTripTest, AnImportedPackageRemovedFromTheListIsKeptByTheNextRegistryLoads) {
  const QString archive = exportSource();
  ProjectRegistryService registry(ProjectPaths::withRoot(path("b")), m_clock);
  PortableProjectImportCoordinator coordinator(registry, PortableProjectImporter(), m_clock);
  const ProjectPackage copy = blockingWait(coordinator.importAndRegister(archive, path("b")));
  const QString marker = copy.root() + "/" + ProjectRegistryService::kImportMarkerName;
  // Puts back the marker that the completed import had removed. Nothing holds it, just as if the
  // process had died between registration and clean-up.
  writeTextFile(marker, copy.projectId().toUtf8());

  blockingWait(registry.remove(copy.projectId()));
  EXPECT_TRUE(blockingWait(registry.load()).empty());
  EXPECT_TRUE(QFile::exists(copy.databaseFile()));
  EXPECT_FALSE(QFile::exists(marker)) << "a kept package drops the stale marker";
  // The second load finds no marker any more, so this also shows that a package outside the list
  // is not removed for that reason alone.
  blockingWait(registry.load());
  EXPECT_EQ(readTextFile(copy.root() + "/assets/images/map.png"), binaryContent(300 * 1024));
}

// A marker that cannot be removed fails the import before it reports a
// copy: the list does not name the package and the package is gone.
TEST_F(PortableRoundTripTest, FinishingAnImportWhoseMarkerStaysIsAnError) {
  const QString archive = exportSource();
  const ProjectPackage running = blockingWait(PortableProjectImporter().importArchive(archive, path("b")));
  const QString marker = running.root() + "/" + ProjectRegistryService::kImportMarkerName;
  // A folder in the marker's place: unlink refuses it.
  ASSERT_TRUE(QFile::remove(marker));
  // Writing a file below the marker's path turns that path into a folder, and the file inside
  // keeps the folder from being empty.
  writeTextFile(marker + "/held", "x");
  EXPECT_THROW(PortableProjectImporter::finishImport(running), FileSystemException);
}

// Uses the importer without a registry, since new ids and names are given during the import
// itself.
TEST_F(PortableRoundTripTest, EveryImportIsANewCopyAndACopyOfACopyIsNamedSo) {
  const QString archive = exportSource();
  PortableProjectImporter importer;
  const ProjectPackage first = blockingWait(importer.importArchive(archive, path("b")));
  const ProjectPackage second = blockingWait(importer.importArchive(archive, path("b")));
  EXPECT_NE(first.projectId(), second.projectId());

  // The source of this export is itself an import, so its manifest name already ends in "(Copy)".
  // The next import adds the suffix once more and does not count or merge it.
  const QString again = blockingWait(PortableProjectExporter(path("tmp")).exportPortable(first));
  const ProjectPackage third = blockingWait(importer.importArchive(again, path("c")));
  const auto nameOf = [](const ProjectPackage& package) {
    return ProjectManifest::fromJsonText(readTextFile(package.manifestFile())).name();
  };
  EXPECT_EQ(nameOf(second), "Harbour Atlas (Copy)");
  EXPECT_EQ(nameOf(third), "Harbour Atlas (Copy) (Copy)");
}

TEST_F(PortableRoundTripTest, ASecondExportReplacesTheFirst) {
  exportSource();
  writeTextFile(m_source->root() + "/assets/images/new.png", "later");
  const QString archive = exportSource();
  // One file in the folder shows that the second export took the first one's name and left no
  // older or temporary file beside it.
  EXPECT_EQ(QDir(m_source->exportDirectory()).entryList(QDir::Files),
            QStringList({m_source->projectId() + ".zelkproject"}));
  EXPECT_EQ(runTool("unzip", {"-p", archive, "assets/images/new.png"}).output, "later");
}

// Rewrites the archive through Python's zipfile with one change applied.
void alterArchive(const QString& archive, const QString& change) {
  // All entries are read into memory first, because opening the same path for writing empties it.
  // writestr computes new CRCs, so the result is a well-formed zip and only the project's own
  // checksum can reveal the change. A change name that fits no branch rewrites the archive with
  // the same contents.
  const char* script = R"PY(
import json, sys, zipfile
path, change = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path) as source:
    entries = [(info, source.read(info)) for info in source.infolist()]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
    for info, data in entries:
        if change == "byte" and info.filename == "assets/images/map.png":
            data = bytes([data[0] ^ 1]) + data[1:]
        if change == "rename" and info.filename == "assets/empty.txt":
            info.filename = "assets/empty2.txt"
        if change in ("format", "projectId") and info.filename == "zelkproject.archive.json":
            manifest = json.loads(data)
            manifest[change] = "changed"
            data = json.dumps(manifest, separators=(",", ":")).encode()
        target.writestr(info, data)
    if change == "add":
        target.writestr("assets/extra.txt", b"added")
)PY";
  // ASSERT_EQ needs a function that returns void, and on failure it leaves only this helper; the
  // calling test goes on, already marked as failed.
  const testing::ToolRun run = runTool(testing::pythonInterpreter(), {"-c", script, archive, change});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
}

TEST_F(PortableRoundTripTest, ATamperedArchiveIsRefusedButManifestLabelsAreNotChecked) {
  const QString archive = exportSource();
  struct Case {
    const char* change;
    bool accepted;
  };
  // Content, path and set of files all enter the checksum, so the first three changes are refused.
  // The renamed file is empty, so there the path alone makes the difference. The last two touch
  // only the archive manifest, which the checksum does not cover.
  for (const Case& c : {Case{"byte", false}, Case{"rename", false}, Case{"add", false}, Case{"format", true},
                        Case{"projectId", true}}) {
    SCOPED_TRACE(c.change);
    // Each case alters its own copy and imports into its own folder, so a package left by one case
    // cannot distort the next.
    const QString altered = path(QStringLiteral("altered-") + c.change + ".zelkproject");
    ASSERT_TRUE(QFile::copy(archive, altered));
    alterArchive(altered, c.change);
    const QString target = path(QStringLiteral("into-") + c.change);
    const QString failure = testing::failureOf<FormatException>(
        [&] { blockingWait(PortableProjectImporter().importArchive(altered, target)); });
    if (c.accepted) {
      EXPECT_EQ(failure, "<no failure>");
      EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    } else {
      EXPECT_EQ(failure, "Archive checksum mismatch");
      // A refused import may leave the target folder missing or empty; either way no part of a
      // package remains.
      EXPECT_FALSE(QDir(target).exists() && !QDir(target).isEmpty());
    }
  }
}

}  // namespace
}  // namespace zelk
