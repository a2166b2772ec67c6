// Novel workspace archives: the export read back with the `unzip` program,
// the import into a second project, the import's checks in their order with
// nothing left behind, the collision choices and the unpacking limits.
#include "narrative/narrative_fixture.h"

#include "core/archive/portable_archive.h"
#include "core/platform/file_system.h"
#include "features/novel_workspaces/application/workspace_export_service.h"
#include "features/novel_workspaces/application/workspace_import_service.h"
#include "features/novel_workspaces/data/novel_character_link_repository.h"
#include "support/fake_clock.h"
#include "support/fold_write_hold.h"
#include "support/name_swapper.h"
#include "support/open_files_limit.h"
#include "support/scoped_environment.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <zip.h>

namespace zelk::testing {
namespace {

// The 8 milliseconds are lost when a link is stored, so the exported manifest shows .000Z for this
// time, while manifestText writes .008Z itself.
const DateTime kAt = DateTime::utcFromFields(2026, 3, 4, 5, 6, 7, 8);

// Starts the program without a shell, so paths need no quoting. It waits up to 60 seconds and
// returns the standard output only; the exit code is given when asked for.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  if (exitCode != nullptr) *exitCode = process.exitCode();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Creates the missing parent folders first. A failed ASSERT here ends this helper but not the test
// that called it.
void writeFile(const QString& path, const QByteArray& data) {
  fs::createDirectories(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

// An archive made entry by entry, for the import's checks.
struct ZipEntry {
  // Put into the archive as it stands, so a test can write names such as "workspace/../x.txt" that
  // an export would not.
  QString name;
  // For a link entry these bytes are the path the link points to.
  QByteArray content;
  // A plain file by default, so an entry given as name and content needs no kind.
  enum Kind { file, folder, link } kind = file;
};

// Writes the entries in the given order with libzip. An archive already at the path is truncated,
// which lets a test reuse one file name for many cases.
void makeZip(const QString& path, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(zip, nullptr);
  // libzip reads a buffer source only at zip_close, so the bytes must live until then. Growing the
  // vector moves the QByteArray objects but not the data they point to, so the pointers handed
  // over earlier stay valid.
  std::vector<QByteArray> keep;
  for (const ZipEntry& entry : entries) {
    if (entry.kind == ZipEntry::folder) {
      ASSERT_GE(zip_dir_add(zip, entry.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8), 0);
      continue;
    }
    keep.push_back(entry.content);
    // The final 0 tells libzip not to free the buffer, which belongs to the QByteArray.
    zip_source_t* source = zip_source_buffer(zip, keep.back().constData(), static_cast<zip_uint64_t>(keep.back().size()), 0);
    const zip_int64_t index = zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << entry.name.toStdString();
    if (entry.kind == ZipEntry::link) {
      // For Unix entries the upper 16 bits of the external attributes hold the file mode. Octal
      // 0120777 is a symbolic link with all permissions, 0xA1FF, and shifted it becomes
      // 0xA1FF0000. Without this the entry would be a regular file.
      ASSERT_EQ(zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(0120777) << 16),
                0);
    }
  }
  // The archive is written here, while the buffers above are still alive.
  ASSERT_EQ(zip_close(zip), 0);
}

// Builds a compact manifest for a novel. Without links text it holds one link, l1 to character c1,
// whose novel id follows the id argument, so the two agree unless a test passes its own links.
QByteArray manifestText(const QString& id = QStringLiteral("n1"), const QString& representation = "reference_manifest",
                        const QString& linksJson = QString()) {
  // Only a null string selects the default; other text is inserted unchecked, so a test can put an
  // object or a string where the array belongs.
  const QString links = linksJson.isNull()
                            ? QStringLiteral(R"([{"link_id":"l1","owner":"novel","novel_workspace_id":"%1",)"
                                             R"("character_workspace_id":"c1","character_id":"c1","link_mode":)"
                                             R"("reference","role":"Character","visibility":"visible",)"
                                             R"("created_at":"2026-03-04T05:06:07.008Z","updated_at":)"
                                             R"("2026-03-04T05:06:07.008Z"}])")
                                  .arg(id)
                            : linksJson;
  // The three values are filled in by one call, so a percent sign followed by a digit inside the
  // links text is not taken for a placeholder.
  return QStringLiteral(R"({"format":"zelk-workspace-export","version":1,"workspaceType":"novel",)"
                        R"("workspaceId":"%1","characterRepresentation":"%2","links":%3})")
      .arg(id, representation, links)
      .toUtf8();
}

// Gives the import the same task type as the settle, so both fit one table. The task is a by-value
// parameter and so lives in this coroutine's frame until it has finished.
QCoro::Task<void> discardResult(QCoro::Task<WorkspaceRestoreResult> restore) { co_await std::move(restore); }

class WorkspaceArchiveTest : public ::testing::Test {
 protected:
  // Only the two package roots are made. The novels folders are missing until a test or an import
  // creates them.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    fs::createDirectories(sourceRoot);
    fs::createDirectories(targetRoot);
  }
  // Adds a link of novel n1 in project p1. The workspace id gets the prefix "cw-", so a mix-up of
  // character id and character workspace id shows in the exported text.
  void link(const QString& linkId, const QString& character, LinkMode mode = LinkMode::reference,
            const DateTime& at = kAt) {
    NovelCharacterLinkRepository(source, QStringLiteral("p1"))
        .create(NovelCharacterLink(linkId, QStringLiteral("n1"), QStringLiteral("cw-") + character, character, mode,
                                   QStringLiteral("Character"), QStringLiteral("visible"), at, at));
  }
  // Personality, hair and the other unnamed columns stay null, which the payload check relies on.
  // The database and the project are separate arguments, so a row may belong to a project other
  // than the one being exported.
  void character(ProjectDatabase& db, const QString& id, const QString& project) {
    db.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name, biography, age, height_cm) "
                              "VALUES (?, ?, ?, 'Lahir di laut', 31, 180.0)"),
               {id, project, QStringLiteral("Tokoh ") + id});
  }
  // Exports with a new service each time and waits for the end; a failure of the export is thrown
  // from here.
  QString exportNovel(WorkspaceCharacterRepresentation representation, const QString& novel = QStringLiteral("n1")) {
    WorkspaceExportService service(ProjectPackage(QStringLiteral("p1"), sourceRoot), source, clock);
    return blockingWait(service.exportNovel(novel, representation, exportFolder));
  }
  // Runs the whole import as the application must: preflight the file, then restore that same file
  // with the result. An error of either step is thrown from here, which is why the tests can check
  // both with one call.
  WorkspaceRestoreResult import(const QString& file, WorkspaceImportCollisionChoice choice,
                                WorkspaceImportService::UnpackLimits limits = {WorkspaceImportService::kUnpackedCap,
                                                                               WorkspaceImportService::kEntryCap}) {
    const auto preflight = blockingWait(WorkspaceImportService::preflightArchive(file));
    WorkspaceImportService service(ProjectPackage(QStringLiteral("p2"), targetRoot), target,
                                   WorkspaceImportService::kSizeCap, limits);
    return blockingWait(service.restoreNovel(file, choice, preflight));
  }
  // The text is appended straight after FROM, so callers may add a WHERE clause to the table's
  // name.
  int rows(ProjectDatabase& db, const QString& table) {
    return db.query(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}).front().at(0).integer();
  }
  // Folders and files below the target's novels root, dotted staging folders included.
  QStringList novelsLeft() {
    QStringList left;
    // Without the Hidden flag a leftover staging folder, whose name begins with a dot, would go
    // unseen. The iterator does not descend, so only the direct children are listed, and a missing
    // novels folder gives an empty list.
    QDirIterator it(targetRoot + QStringLiteral("/workspaces/novels"), QDir::AllEntries | QDir::Hidden |
                                                                            QDir::NoDotAndDotDot);
    while (it.hasNext()) left << it.next().section(QLatin1Char('/'), -1);
    return left;
  }
  // Lists everything in the folder, hidden entries too, sorted by name; the expected lists are
  // therefore written in that order.
  QStringList tmpLeft(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // Must stay the first member. The paths and both databases below are built from it, and in
  // reverse order the databases are closed before the folder is removed.
  QTemporaryDir dir;
  FakeClock clock;
  QString sourceRoot = dir.path() + QStringLiteral("/source.zelkproject");
  QString targetRoot = dir.path() + QStringLiteral("/target.zelkproject");
  QString exportFolder = dir.path() + QStringLiteral("/exports");
  // The exporting side, project p1; the target below is the importing side, project p2. They lie
  // beside the package folders, not in them.
  ProjectDatabase source{dir.path() + QStringLiteral("/source.db")};
  ProjectDatabase target{dir.path() + QStringLiteral("/target.db")};
};

TEST_F(WorkspaceArchiveTest, EmbeddedExportHoldsTheFolderTheManifestAndOnePayloadPerCharacter) {
  // The clock stands at 10 milliseconds and 456 microseconds; the payload's exportedAt must show
  // .010Z, with the microseconds dropped.
  clock.set(DateTime::utcFromFields(2026, 5, 6, 7, 8, 9, 10).addMicroseconds(456));
  const QString novel = sourceRoot + QStringLiteral("/workspaces/novels/n1");
  writeFile(novel + QStringLiteral("/notes.md"), "catatan");
  writeFile(novel + QStringLiteral("/bab/1/draf.txt"), "draf bab satu");
  // A link inside the novel's folder. It must be missing from the names listed below.
  QFile::link(novel + QStringLiteral("/notes.md"), novel + QStringLiteral("/pintas.md"));
  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  // This character belongs to project px, not p1, and its payload is expected all the same: the
  // export finds characters by id, whatever project holds them.
  source.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c2', 'px', 'Dua')"));
  link(QStringLiteral("l1"), QStringLiteral("c1"));
  // One second after l1, which fixes the order of the two links in the manifest.
  link(QStringLiteral("l2"), QStringLiteral("c2"), LinkMode::snapshot, kAt.addMicroseconds(1000000));
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot);
  EXPECT_EQ(archive, exportFolder + QStringLiteral("/novel-n1.zelkworkspace"));
  int code = -1;
  // The -t switch makes unzip read every entry and compare its checksum, so exit code 0 means a
  // foreign program finds the archive whole.
  run(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive}, &code);
  EXPECT_EQ(code, 0);
  QStringList names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive}).split('\n', Qt::SkipEmptyParts);
  // Sorted because the order of the entries is not what this test checks.
  names.sort();
  EXPECT_EQ(names, (QStringList{"workspace.export.json", "workspace/", "workspace/bab/", "workspace/bab/1/",
                                "workspace/bab/1/draf.txt", "workspace/characters/c1.json",
                                "workspace/characters/c2.json", "workspace/notes.md"}));
  // Compared as text, so the order of the keys and the indentation count as well. Each link keeps
  // its own mode, whatever representation the export was given.
  EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("workspace.export.json")}),
            QStringLiteral(R"({
  "format": "zelk-workspace-export",
  "version": 1,
  "workspaceType": "novel",
  "workspaceId": "n1",
  "characterRepresentation": "embedded_snapshot",
  "links": [
    {
      "link_id": "l1",
      "novel_workspace_id": "n1",
      "character_workspace_id": "cw-c1",
      "character_id": "c1",
      "owner": "novel",
      "link_mode": "reference",
      "role": "Character",
      "visibility": "visible",
      "created_at": "2026-03-04T05:06:07.000Z",
      "updated_at": "2026-03-04T05:06:07.000Z"
    },
    {
      "link_id": "l2",
      "novel_workspace_id": "n1",
      "character_workspace_id": "cw-c2",
      "character_id": "c2",
      "owner": "novel",
      "link_mode": "snapshot",
      "role": "Character",
      "visibility": "visible",
      "created_at": "2026-03-04T05:06:08.000Z",
      "updated_at": "2026-03-04T05:06:08.000Z"
    }
  ]
})"));
  // Fields without a value are written as null rather than left out, and the height keeps its
  // decimal. The provenance takes the mode from the link and the time from the service's clock.
  EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("workspace/characters/c1.json")}),
            QStringLiteral(R"({
  "assetId": "c1",
  "projectId": "p1",
  "displayName": "Tokoh c1",
  "alias": null,
  "biography": "Lahir di laut",
  "personality": null,
  "gender": null,
  "age": 31,
  "heightCm": 180.0,
  "hair": null,
  "eyes": null,
  "skin": null,
  "provenance": {
    "sourceProjectId": "p1",
    "characterWorkspaceId": "cw-c1",
    "linkMode": "reference",
    "exportedAt": "2026-05-06T07:08:09.010Z",
    "representation": "embedded_snapshot"
  }
})"));
  // The temporary file the archive was written to must be gone.
  EXPECT_TRUE(tmpLeft(exportFolder) == QStringList{"novel-n1.zelkworkspace"});
}

TEST_F(WorkspaceArchiveTest, RepresentationsPayloadsAndFailuresOfTheExport) {
  // A novel without folder or links still exports.
  const QString bare = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot, QStringLiteral("n9"));
  QStringList names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), bare}).split('\n', Qt::SkipEmptyParts);
  // Not sorted here: the manifest is the first entry, and the workspace folder has an entry even
  // when it is empty.
  EXPECT_EQ(names, (QStringList{"workspace.export.json", "workspace/"}));

  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  link(QStringLiteral("l1"), QStringLiteral("c1"), LinkMode::snapshot);
  // A reference manifest names the characters only by their links, so no payload is written
  // although c1 exists.
  const QString reference = exportNovel(WorkspaceCharacterRepresentation::referenceManifest);
  names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), reference}).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(names, (QStringList{"workspace.export.json", "workspace/"}));

  const QString fork = exportNovel(WorkspaceCharacterRepresentation::fork);
  const QString manifest = run(QStringLiteral("unzip"), {QStringLiteral("-p"), fork, "workspace.export.json"});
  EXPECT_TRUE(manifest.contains(R"("characterRepresentation": "fork")"));
  // Exporting as a fork does not rewrite the link, whose stored mode is still snapshot.
  EXPECT_TRUE(manifest.contains(R"("link_mode": "snapshot")"));
  const QString payload = run(QStringLiteral("unzip"), {QStringLiteral("-p"), fork, "workspace/characters/c1.json"});
  EXPECT_TRUE(payload.contains(R"("representation": "fork")"));
  EXPECT_TRUE(payload.contains(R"("linkMode": "snapshot")"));
  // This archive has the same name as the ones tried next, so its bytes show whether a failed
  // export touched it.
  const QByteArray earlier = fs::readFile(fork);

  // A missing character and an id with a slash write nothing and keep the earlier archive.
  link(QStringLiteral("l2"), QStringLiteral("ghost"));
  // The link to "ghost" was stored without a character row, and a payload cannot be made for it.
  // The whole export fails; it does not leave the character out.
  EXPECT_EQ(failureOf<StateError>([&] { exportNovel(WorkspaceCharacterRepresentation::fork); }),
            QStringLiteral("Cannot embed character ghost: not found in canonical store"));
  // Removed so that the next failure can only come from l3.
  source.execute(QStringLiteral("DELETE FROM novel_character_links WHERE link_id = 'l2'"));
  // The character id becomes part of an entry name, workspace/characters/<id>.json, where a slash
  // would add another folder level.
  link(QStringLiteral("l3"), QStringLiteral("a/b"));
  EXPECT_TRUE(failureOf<ArgumentError>([&] { exportNovel(WorkspaceCharacterRepresentation::fork); })
                  .contains(QStringLiteral("characterId")));
  EXPECT_EQ(fs::readFile(fork), earlier);
  EXPECT_EQ(tmpLeft(exportFolder), (QStringList{"novel-n1.zelkworkspace", "novel-n9.zelkworkspace"}));
  // The novel's id is part of the folder's path and of the archive's name, so an id that climbs
  // out is refused.
  EXPECT_EQ(failureOf<ArgumentError>([&] { exportNovel(WorkspaceCharacterRepresentation::fork, "../x"); }),
            QStringLiteral("Invalid argument (novelWorkspaceId): must be a safe workspace identifier: \"../x\""));
}

TEST_F(WorkspaceArchiveTest, TheNextExportRemovesTheTemporariesOfOneKilledWhileWriting) {
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/bab.txt"), "bab");
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::referenceManifest);
  const QString name = QFileInfo(archive).fileName();
  writeFile(archive + QStringLiteral(".tmp"), "half");
  // Six characters after ".tmp." match the name the ZIP writer gives its own temporary file.
  // "notes.txt" below has nine and is kept.
  writeFile(archive + QStringLiteral(".tmp.Ab12Cd"), "half of the ZIP writer's");
  writeFile(archive + QStringLiteral(".tmp.notes.txt"), "the user's");
  exportNovel(WorkspaceCharacterRepresentation::referenceManifest);
  EXPECT_EQ(tmpLeft(exportFolder), QStringList({name, name + QStringLiteral(".tmp.notes.txt")}));
}

TEST_F(WorkspaceArchiveTest, AFailedWriteRemovesItsTemporaryFileAndKeepsTheEarlierArchive) {
  const QString first = exportNovel(WorkspaceCharacterRepresentation::referenceManifest);
  const QByteArray earlier = fs::readFile(first);
  // A folder in the place of the temporary file makes the write fail.
  fs::createDirectories(first + QStringLiteral(".tmp/blocker"));
  // Changes the novel, so a finished export would differ from the earlier archive and the
  // comparison below would notice it.
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/new.txt"), "baru");
  EXPECT_THROW(exportNovel(WorkspaceCharacterRepresentation::referenceManifest), FileSystemException);
  EXPECT_EQ(fs::readFile(first), earlier);
  // The blocker is the test's own; with it gone, only the earlier archive may be left.
  fs::removeRecursive(first + QStringLiteral(".tmp"));
  EXPECT_EQ(tmpLeft(exportFolder), QStringList{"novel-n1.zelkworkspace"});
}

TEST_F(WorkspaceArchiveTest, ImportRoundTripInsertsCharactersLinksAndTheFolder) {
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/bab/1/draf.txt"), "draf bab satu");
  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  link(QStringLiteral("l1"), QStringLiteral("c1"));
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot);
  // The target has no such novel yet, so even the strictest collision choice lets the import
  // through.
  const WorkspaceRestoreResult result = import(archive, WorkspaceImportCollisionChoice::fail);
  EXPECT_EQ(result.restoredLinks, 1);
  EXPECT_FALSE(result.skipped);
  const auto row = target.query(QStringLiteral("SELECT project_id, display_name, biography, age, height_cm FROM characters "
                                               "WHERE asset_id = 'c1'"),
                                {});
  ASSERT_EQ(row.size(), 1u);
  // The character belongs to the importing project now, although the payload names p1 as its
  // project.
  EXPECT_EQ(row[0].at(0).text(), QStringLiteral("p2"));
  EXPECT_EQ(row[0].at(1).text(), QStringLiteral("Tokoh c1"));
  EXPECT_EQ(row[0].at(2).text(), QStringLiteral("Lahir di laut"));
  EXPECT_EQ(row[0].at(3).integer(), 31);
  EXPECT_DOUBLE_EQ(row[0].at(4).real(), 180.0);
  const auto links = NovelCharacterLinkRepository(target, QStringLiteral("p2")).listForNovel(QStringLiteral("n1"));
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].linkId(), QStringLiteral("l1"));
  EXPECT_EQ(fs::readFile(targetRoot + QStringLiteral("/workspaces/novels/n1/bab/1/draf.txt")), QByteArray("draf bab satu"));
  // The staging folder, a dotted name beside the novel, must not remain.
  EXPECT_EQ(novelsLeft(), QStringList{"n1"});

  // Again: the collision text with "Fail", nothing with "Skip", 0 with adopt.
  EXPECT_EQ(failureOf<StateError>([&] { import(archive, WorkspaceImportCollisionChoice::fail); }),
            QStringLiteral("Novel workspace already exists; collision decision is required."));
  EXPECT_TRUE(import(archive, WorkspaceImportCollisionChoice::skip).skipped);
  // The only link is already there, so adopting succeeds and adds none.
  EXPECT_EQ(import(archive, WorkspaceImportCollisionChoice::adoptExistingLinks).restoredLinks, 0);
}

// An import, and the settle at the open of a placement an import committed,
// begun while the fold's write that begins the log's next round holds the
// owner's gate: their rows wait as a coroutine does, without holding the
// window's thread, and land once that write has ended.
TEST_F(WorkspaceArchiveTest, TheRowsOfAnImportOrASettleBesideAHeldFoldWriteWaitWithoutHoldingTheThread) {
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/bab/1/draf.txt"), "draf bab satu");
  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  link(QStringLiteral("l1"), QStringLiteral("c1"));
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot);
  const QString novel = targetRoot + QStringLiteral("/workspaces/novels/n1");
  const QString marker = novel + QStringLiteral("/.import-pending");
  const QString placements = QStringLiteral("project_metadata WHERE key LIKE 'novelImportPlacement:%'");
  const ProjectPackage package(QStringLiteral("p2"), targetRoot);
  // Done before any hold begins, so that the import case starts with the restore itself.
  const auto preflight = blockingWait(WorkspaceImportService::preflightArchive(archive));
  WorkspaceImportService importer(package, target);
  // The target's file exists before the fold's write opens it.
  ASSERT_EQ(rows(target, QStringLiteral("novel_character_links")), 0);
  const struct {
    const char* name;
    std::function<void()> prepare;
    // A function rather than a ready task, because the work must begin only after the hold has
    // been taken.
    std::function<QCoro::Task<void>()> start;
    // The file step that comes just before the rows, when any.
    std::function<bool()> filesDone;
    // Holds the text for rows(), which for the settle includes a WHERE clause.
    QString table;
    // The import goes from 0 links to 1; the settle goes the other way, from 1 placement row to 0.
    int rowsBefore;
    int rowsAfter;
  } cases[] = {
      {"an import", [] {},
       [&]() -> QCoro::Task<void> {
         return discardResult(importer.restoreNovel(archive, WorkspaceImportCollisionChoice::fail, preflight));
       },
       {}, QStringLiteral("novel_character_links"), 0, 1},
      {"the settle of a committed placement",
       [&] {
         // The marker's token equals the value of the row inserted next, and that match is what
         // says the placement was committed.
         writeFile(marker, "committed-token");
         target.execute(QStringLiteral("INSERT INTO project_metadata (key, value) VALUES ('novelImportPlacement:n1', "
                                       "'committed-token')"));
       },
       [&]() -> QCoro::Task<void> {
         return WorkspaceImportService::settleInterruptedImports(package, target, async::StopFlag());
       },
       [&] { return !fs::exists(marker); }, placements, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    // Taken after prepare, whose own insert has to land first.
    std::optional<FoldWriteHold> hold(std::in_place, target);
    // The task runs on this thread until its first real wait. If the rows blocked the thread, this
    // call would not return until the held write was over.
    QCoro::Task<void> task = c.start();
    if (c.filesDone) {
      // The files first, on a worker; then a few turns for the rows to begin.
      QTRY_VERIFY_WITH_TIMEOUT(c.filesDone(), 5000);
      // Time for the settle to go from the removed marker to its rows. Without it the checks below
      // could pass before the rows were even attempted.
      QTest::qWait(300);
    }
    // Still holding means the thread came back while the other write was in progress.
    EXPECT_TRUE(hold->holding()) << "the rows held the window's thread until the fold's write ended";
    // The rows must not have landed yet. Reading is possible during the hold; only the write has
    // to wait.
    EXPECT_EQ(rows(target, c.table), c.rowsBefore);
    hold->release();
    // After the release the waiting write has to go through without an error.
    EXPECT_NO_THROW(blockingWait(std::move(task)));
    EXPECT_EQ(rows(target, c.table), c.rowsAfter);
    hold.reset();
  }
}

// Killed after the folder was placed: before the commit the next run takes
// the folder away and imports the novel whole; after it, the folder stays.
TEST_F(WorkspaceArchiveTest, AFolderPlacedByAnImportThatNeverCommittedIsTakenAwayByTheNextRun) {
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/bab/1/draf.txt"), "draf bab satu");
  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  link(QStringLiteral("l1"), QStringLiteral("c1"));
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot);
  const QString novel = targetRoot + QStringLiteral("/workspaces/novels/n1");
  // What a killed import leaves in the novel's place: part of its files, with the marker beside
  // them.
  writeFile(novel + QStringLiteral("/workspace/characters/c1.json"), "{}");
  // No novelImportPlacement row carries this token, so the placement counts as never committed.
  writeFile(novel + QStringLiteral("/.import-pending"), "token-of-a-rolled-back-import");

  // The choice is "fail" and the folder exists, yet the import succeeds: an uncommitted placement
  // does not count as an existing novel.
  EXPECT_EQ(import(archive, WorkspaceImportCollisionChoice::fail).restoredLinks, 1);
  EXPECT_EQ(rows(target, QStringLiteral("characters")), 1);
  EXPECT_EQ(fs::readFile(novel + QStringLiteral("/bab/1/draf.txt")), QByteArray("draf bab satu"));
  EXPECT_FALSE(fs::exists(novel + QStringLiteral("/.import-pending")));
  // The finished import clears its own traces as well, both the marker and the row with its token.
  EXPECT_EQ(rows(target, QStringLiteral("project_metadata WHERE key LIKE 'novelImportPlacement:%'")), 0);

  // Committed, and killed before the marker went: the novel is kept.
  writeFile(novel + QStringLiteral("/.import-pending"), "committed-token");
  // The same token in the row and in the marker means the commit happened and only the clean-up
  // was cut short.
  target.execute(QStringLiteral("INSERT INTO project_metadata (key, value) VALUES ('novelImportPlacement:n1', "
                                "'committed-token')"));
  EXPECT_EQ(failureOf<StateError>([&] { import(archive, WorkspaceImportCollisionChoice::fail); }),
            QStringLiteral("Novel workspace already exists; collision decision is required."));
  EXPECT_EQ(fs::readFile(novel + QStringLiteral("/bab/1/draf.txt")), QByteArray("draf bab satu"));
  // The import was refused, but the leftover marker was settled before that, so it is gone.
  EXPECT_FALSE(fs::exists(novel + QStringLiteral("/.import-pending")));
}

// A link where the novels' folder, or the workspaces' folder, should be:
// the import writes nothing into the link's target and fails with a clear
// error, leaving the database as it was.
TEST_F(WorkspaceArchiveTest, ANovelsFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/chapters/one.md"), "Bab satu");
  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  link(QStringLiteral("l1"), QStringLiteral("c1"));
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot);
  // The link stands at a different depth in each case, so checking only the novels folder would
  // not be enough.
  const struct {
    const char* name;
    QString link;
  } cases[] = {
      {"the novels' folder", targetRoot + QStringLiteral("/workspaces/novels")},
      {"the workspaces' folder", targetRoot + QStringLiteral("/workspaces")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new target for each case, so what one case might have written cannot hide in the next.
    QTemporaryDir outside;
    writeFile(outside.path() + QStringLiteral("/planted/keep.txt"), "the user's");
    QDir(targetRoot + QStringLiteral("/workspaces")).removeRecursively();
    // Needed when the folder's own name is a link or file, which removing a folder recursively
    // does not cover.
    QFile::remove(targetRoot + QStringLiteral("/workspaces"));
    // Makes only the parent, since the link's own name must be free for the link.
    fs::createDirectories(QFileInfo(c.link).absolutePath());
    ASSERT_TRUE(QFile::link(outside.path(), c.link));
    try {
      import(archive, WorkspaceImportCollisionChoice::fail);
      // Without this line an import that succeeds would pass the test, as the catch would never
      // run.
      ADD_FAILURE() << "the import went through the link";
    } catch (const FileSystemException& error) {
      EXPECT_EQ(error.kind(), FileSystemErrorKind::AccessDenied);
      EXPECT_TRUE(error.message().startsWith(QStringLiteral("Refused to follow a symbolic link")))
          << error.message().toStdString();
    }
    QStringList left;
    // Walks all levels and hidden names too, so a staging folder made on the other side of the
    // link would be found.
    QDirIterator it(outside.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) left << it.next().mid(outside.path().size() + 1);
    left.sort();
    EXPECT_EQ(left, (QStringList{"planted", "planted/keep.txt"}));
    // The refusal must come without committed rows; a character or link without its novel's folder
    // would be left over otherwise.
    EXPECT_EQ(rows(target, QStringLiteral("characters")), 0);
    EXPECT_EQ(rows(target, QStringLiteral("novel_character_links")), 0);
  }
}

// A link in the novel's folder, the folder itself or a folder on its way
// from the package: what it leads to is the user's, not the novel's, and
// stays out of an archive meant for sharing; the export names the link.
TEST_F(WorkspaceArchiveTest, LinksInOrOnTheWayToTheNovelFolderAreLeftOutAndNamed) {
  QTemporaryDir outside;
  writeFile(outside.path() + QStringLiteral("/tax-return.pdf"), "private");
  // A hidden folder as well, since an export that followed the link could include dotted names.
  writeFile(outside.path() + QStringLiteral("/.ssh/known_hosts"), "private");
  // The names reported are relative to the package root, not to the novel's folder.
  const struct {
    const char* name;
    QString link;
    QString named;
  } cases[] = {
      {"the novel's folder", QStringLiteral("workspaces/novels/n1"), QStringLiteral("workspaces/novels/n1")},
      {"the novels folder", QStringLiteral("workspaces/novels"), QStringLiteral("workspaces/novels")},
      {"a folder inside", QStringLiteral("workspaces/novels/n1/notes"), QStringLiteral("workspaces/novels/n1/notes")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(sourceRoot + QStringLiteral("/workspaces")).removeRecursively();
    // Real content first. In the last case it stays beside the link; in the other two it is
    // removed again to make room for the link.
    writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/chapters/one.md"), "Bab satu");
    const QString link = sourceRoot + QLatin1Char('/') + c.link;
    // Clears the place of the link, which may be a whole folder; the next line restores its
    // parent, because a link can only be made in an existing folder.
    QDir(link).removeRecursively();
    QDir().mkpath(QFileInfo(link).path());
    ASSERT_TRUE(QFile::link(outside.path(), link));
    WorkspaceExportService service(ProjectPackage(QStringLiteral("p1"), sourceRoot), source, clock);
    const WorkspaceExportService::Exported exported = blockingWait(
        service.exportNovelWithReport(QStringLiteral("n1"), WorkspaceCharacterRepresentation::referenceManifest,
                                      exportFolder));
    // Only the link itself is named. When the novels folder is the link, the report says
    // workspaces/novels and nothing about n1 behind it.
    EXPECT_EQ(exported.skippedLinks, QStringList{c.named});
    const QString listing = run(QStringLiteral("unzip"), {QStringLiteral("-l"), exported.archive});
    // A skipped link is no failure: the archive is still made, with its manifest.
    EXPECT_TRUE(listing.contains(QStringLiteral("workspace.export.json"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("tax-return.pdf"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("known_hosts"))) << listing.toStdString();
  }
}

// A folder of the novel, or a file of it, swapped back and forth with a link
// to something outside while the novel is exported again and again: the
// ZIP writer reads the files at its close, and must read the ones listed,
// never what a link swapped in meanwhile leads to; every export completes.
TEST_F(WorkspaceArchiveTest, NoExportUnderASwappingLinkHoldsAFileFromOutside) {
  const QByteArray outsideBytes = "OUTSIDE THE NOVEL";
  QTemporaryDir outside;
  const QString novel = sourceRoot + QStringLiteral("/workspaces/novels/n1");
  // The outside folder has the same book names as the shelf, so a read through the swapped folder
  // would find a file of the listed name and show only in the bytes. The secret names exist
  // outside alone and would show in the listing.
  for (int i = 0; i < 8; ++i) {
    writeFile(novel + QStringLiteral("/shelf/book-%1.md").arg(i), "inside");
    writeFile(outside.path() + QStringLiteral("/book-%1.md").arg(i), outsideBytes);
    writeFile(outside.path() + QStringLiteral("/secret-%1.md").arg(i), outsideBytes);
  }
  writeFile(novel + QStringLiteral("/notes/plan.md"), "inside");
  // The partner the folder is swapped with; the link on the next line is the partner of plan.md.
  ASSERT_TRUE(QFile::link(outside.path(), novel + QStringLiteral("/shelf-swap")));
  ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/secret-0.md"), novel + QStringLiteral("/notes/plan-swap.md")));
  const struct {
    const char* name;
    QString swapped;
  } cases[] = {
      {"a folder", QStringLiteral("/shelf")},
      {"a file", QStringLiteral("/notes/plan")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A file has its suffix after "-swap", a folder has none: "/notes/plan" gives plan.md and
    // plan-swap.md, "/shelf" gives shelf and shelf-swap.
    const bool file = c.swapped.startsWith(QStringLiteral("/notes"));
    const QString name = novel + c.swapped + (file ? QStringLiteral(".md") : QString());
    const QString swap = novel + c.swapped + (file ? QStringLiteral("-swap.md") : QStringLiteral("-swap"));
    // Swaps the two names while the exports below run, and goes on until the end of this loop
    // round.
    const NameSwapper swapper(name, swap);
    int runs = 0;
    // Both conditions must be met, at least 5 exports and at least 3000 swaps, so neither slow
    // exports nor a slow swapper makes the test too weak.
    while (runs < 5 || swapper.swaps() < 3000) {
      ++runs;
      WorkspaceExportService service(ProjectPackage(QStringLiteral("p1"), sourceRoot), source, clock);
      WorkspaceExportService::Exported exported;
      ASSERT_NO_THROW(exported = blockingWait(service.exportNovelWithReport(
                          QStringLiteral("n1"), WorkspaceCharacterRepresentation::referenceManifest, exportFolder)));
      const QString names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), exported.archive});
      // Without a name -p prints the contents of all entries, so one search covers every file in
      // the archive.
      const QString bytes = run(QStringLiteral("unzip"), {QStringLiteral("-p"), exported.archive});
      // Guards against an empty pass: an archive that left out the whole novel would also hold
      // nothing from outside.
      ASSERT_TRUE(names.contains(QStringLiteral("workspace/notes/"))) << names.toStdString();
      ASSERT_FALSE(names.contains(QStringLiteral("secret"))) << "after " << runs << " exports and " << swapper.swaps()
                                                             << " swaps: " << names.toStdString();
      ASSERT_FALSE(bytes.contains(QString::fromUtf8(outsideBytes)))
          << "after " << runs << " exports and " << swapper.swaps() << " swaps: " << names.toStdString();
      // One link is still while the other is being swapped, so each export has at least that one
      // to report.
      ASSERT_FALSE(exported.skippedLinks.isEmpty());
    }
  }
  // The exports and the swapping must not have written through the link either.
  EXPECT_EQ(readTextFile(outside.path() + QStringLiteral("/secret-0.md")), outsideBytes);
}

// A novel with more folders than a desktop session may hold files open:
// the writer reads the files at its close, yet no folder stays open from its
// listing until then.
TEST_F(WorkspaceArchiveTest, ANovelOfMoreFoldersThanOpenFilesAllowedIsExportedWhole) {
  constexpr int kChapters = 1500;
  const QString novel = sourceRoot + QStringLiteral("/workspaces/novels/n1");
  // Each chapter holds its own number, which lets the last check tell that the bytes belong to the
  // right folder.
  for (int i = 0; i < kChapters; ++i) writeFile(novel + QStringLiteral("/bab-%1/draf.md").arg(i), QByteArray::number(i));
  QString archive;
  {
    // Covers the export alone: 1500 folders against 1024 open files. The limit ends with the
    // block, before unzip is started.
    const OpenFilesLimit limit(1024);
    ASSERT_NO_THROW(archive = exportNovel(WorkspaceCharacterRepresentation::referenceManifest));
  }
  const QStringList names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive}).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(names.filter(QStringLiteral("/draf.md")).size(), kChapters);
  EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, QStringLiteral("workspace/bab-1499/draf.md")}),
            QStringLiteral("1499"));
}

// A link where the package's exports folder should be: the export neither
// replaces the user's file of the archive's name out there nor sweeps a file
// named like its temporary one.
TEST_F(WorkspaceArchiveTest, AnExportsFolderThatIsALinkLeavesTheLinksTargetUntouched) {
  writeFile(sourceRoot + QStringLiteral("/workspaces/novels/n1/chapters/one.md"), "Bab satu");
  QTemporaryDir outside;
  // The archive's own name, the temporary name an export would sweep, and an unrelated file. The
  // order is that of tmpLeft, which sorts by name.
  const QStringList kept{"novel-n1.zelkworkspace", "novel-n1.zelkworkspace.tmp", "thesis.docx"};
  for (const QString& name : kept) writeFile(outside.path() + QLatin1Char('/') + name, "the user's " + name.toUtf8());
  // Moved into the package, because the rule against links applies to folders inside the project.
  exportFolder = sourceRoot + QStringLiteral("/exports");
  ASSERT_TRUE(QFile::link(outside.path(), exportFolder));

  // The exception itself is kept, since its operation text is checked and not only its type.
  const auto error =
      thrownBy<FileSystemException>([&] { exportNovel(WorkspaceCharacterRepresentation::referenceManifest); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
  EXPECT_EQ(tmpLeft(outside.path()), kept);
  for (const QString& name : kept) {
    // The names alone would not show that a file had been replaced by one of the same name, so the
    // contents are compared too.
    QFile file(outside.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's " + name.toUtf8());
  }
}

TEST_F(WorkspaceArchiveTest, SkipReadsNoLinksAndAdoptInsertsOnlyMissingOnes) {
  // The folder alone makes the novel exist in the target; no link row is needed for a collision.
  fs::createDirectories(targetRoot + QStringLiteral("/workspaces/novels/n1"));
  const QString bad = dir.path() + QStringLiteral("/bad.zelkworkspace");
  // The links are a string instead of an array, which an import that reads them refuses. Skipping
  // succeeds because it returns before that.
  makeZip(bad, {{"workspace.export.json", manifestText("n1", "reference_manifest", "\"not links\"")}});
  EXPECT_TRUE(import(bad, WorkspaceImportCollisionChoice::skip).skipped);

  const QString two = dir.path() + QStringLiteral("/two.zelkworkspace");
  const QString links = QStringLiteral(R"([{"link_id":"l1","owner":"novel","novel_workspace_id":"n1",)"
                                       R"("character_workspace_id":"c1","character_id":"c1","link_mode":"reference",)"
                                       R"("role":"Character","visibility":"visible","created_at":"2026-03-04T05:06:07.008Z",)"
                                       R"("updated_at":"2026-03-04T05:06:07.008Z"},{"link_id":"l2","owner":"novel",)"
                                       R"("novel_workspace_id":"n1","character_workspace_id":"c2","character_id":"c2",)"
                                       R"("link_mode":"reference","role":"Character","visibility":"visible",)"
                                       R"("created_at":"2026-03-04T05:06:07.009Z","updated_at":"2026-03-04T05:06:07.009Z"}])");
  makeZip(two, {{"workspace.export.json", manifestText("n1", "reference_manifest", links)}});
  // The target has l1 already, so of the two links in the archive only l2 is missing.
  NovelCharacterLinkRepository(target, QStringLiteral("p2"))
      .create(NovelCharacterLink("l1", "n1", "c1", "c1", LinkMode::reference, "Character", "visible", kAt, kAt));
  EXPECT_EQ(import(two, WorkspaceImportCollisionChoice::adoptExistingLinks).restoredLinks, 1);
  EXPECT_EQ(rows(target, QStringLiteral("novel_character_links")), 2);
  // Adopting changes rows only; no second folder and no staging folder appears.
  EXPECT_EQ(novelsLeft(), QStringList{"n1"});
}

// Adopting an embedded novel adds the links the project lacks, and with
// them the characters they name that the project lacks, never a link to a
// character it does not hold; a character it holds is not overwritten.
TEST_F(WorkspaceArchiveTest, AdoptingAnEmbeddedNovelAddsTheCharactersItsNewLinksName) {
  character(source, QStringLiteral("c1"), QStringLiteral("p1"));
  character(source, QStringLiteral("c2"), QStringLiteral("p1"));
  link(QStringLiteral("l1"), QStringLiteral("c1"));
  link(QStringLiteral("l2"), QStringLiteral("c2"));
  const QString archive = exportNovel(WorkspaceCharacterRepresentation::embeddedSnapshot);
  fs::createDirectories(targetRoot + QStringLiteral("/workspaces/novels/n1"));
  // The target's own c1 has another display name than the archive's, which shows below whether it
  // was overwritten.
  target.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c1', 'p2', "
                                "'Milik proyek')"));

  // The project had neither link, so both count, including the one to the character it already
  // held.
  EXPECT_EQ(import(archive, WorkspaceImportCollisionChoice::adoptExistingLinks).restoredLinks, 2);
  EXPECT_EQ(rows(target, QStringLiteral("characters")), 2);
  // Finds links whose character is missing from the project; there must be none.
  EXPECT_EQ(rows(target, QStringLiteral("novel_character_links WHERE character_id NOT IN (SELECT asset_id FROM "
                                        "characters)")),
            0);
  const auto names = target.query(QStringLiteral("SELECT display_name FROM characters ORDER BY asset_id"), {});
  ASSERT_EQ(names.size(), 2u);
  // c1 keeps the project's name, while c2 comes in with the name from the archive.
  EXPECT_EQ(names[0].at(0).text(), QStringLiteral("Milik proyek"));
  EXPECT_EQ(names[1].at(0).text(), QStringLiteral("Tokoh c2"));
}

TEST_F(WorkspaceArchiveTest, ImportChecksRunInOrderAndLeaveNothingBehind) {
  // The row belongs to another project, yet it blocks an embedded c9: a character id may exist
  // only once, whatever project has it. It is also the single row counted after each case.
  target.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES ('c9', 'other', 'X')"));
  const QByteArray ok = manifestText();
  // A link to the character that exists already, for the case where the archive would have to
  // overwrite it.
  const QString links9 = QStringLiteral(R"([{"link_id":"l9","owner":"novel","novel_workspace_id":"n1",)"
                                        R"("character_workspace_id":"c9","character_id":"c9","link_mode":"reference",)"
                                        R"("role":"Character","visibility":"visible","created_at":"2026-03-04T05:06:07.008Z",)"
                                        R"("updated_at":"2026-03-04T05:06:07.008Z"}])");
  // Each archive is valid up to the point it tests, so the message shows that the checks before it
  // passed. For the link of another novel, the links are cut out of the n1 manifest: the text
  // after the "links" key, less its closing brace, is placed under workspace id n2.
  const struct {
    const char* name;
    std::vector<ZipEntry> entries;
    QString expected;
    // The default lets a row end after its message; the target holds no novel n1 here, so the
    // choice does not come into play.
    WorkspaceImportCollisionChoice choice = WorkspaceImportCollisionChoice::fail;
  } cases[] = {
      {"no manifest", {{"workspace/a.txt", "a"}}, "Missing workspace export manifest"},
      {"manifest as folder", {{"workspace.export.json/", {}, ZipEntry::folder}}, "Missing workspace export manifest"},
      {"version 2", {{"workspace.export.json", QByteArray(ok).replace("\"version\":1", "\"version\":2")}},
       "Unsupported Novel workspace export version"},
      {"other type", {{"workspace.export.json", QByteArray(ok).replace("\"novel\",\"workspaceId", "\"world\",\"workspaceId")}},
       "Archive is not a Novel workspace export"},
      {"blank id", {{"workspace.export.json", manifestText("  ")}}, "Missing Novel workspace ID"},
      {"id with slash", {{"workspace.export.json", manifestText("a/b")}},
       "Invalid argument (novelWorkspaceId): must be a safe workspace identifier: \"a/b\""},
      {"links not array", {{"workspace.export.json", manifestText("n1", "reference_manifest", "{}")}},
       "Novel export requires a link manifest"},
      {"link of another novel", {{"workspace.export.json", manifestText("n2", "reference_manifest", QString::fromUtf8(manifestText()).section("\"links\":", 1).chopped(1))}},
       "Link provenance targets another Novel"},
      {"dot dot", {{"workspace.export.json", ok}, {"workspace/../x.txt", "x"}}, "Archive entry escapes workspace"},
      {"file named workspace/", {{"workspace.export.json", ok}, {"workspace/", "x"}}, "Archive entry escapes workspace"},
      {"file at the top", {{"workspace.export.json", ok}, {"top.txt", "x"}}, "Archive entry escapes workspace"},
      {"other top folder", {{"workspace.export.json", ok}, {"other/x.txt", "x"}}, "Archive entry escapes workspace"},
      {"absolute", {{"workspace.export.json", ok}, {"/workspace/x.txt", "x"}}, "Archive entry escapes workspace"},
      {"link entry", {{"workspace.export.json", ok}, {"workspace/l", "/etc/passwd", ZipEntry::link}},
       "Archive entry escapes workspace"},
      {"existing character",
       {{"workspace.export.json", manifestText("n1", "embedded_snapshot", links9)},
        {"workspace/characters/c9.json", "{\"displayName\":\"X\"}"}},
       "Canonical character c9 already exists; embedded snapshot/fork restore must not overwrite."},
      {"missing payload", {{"workspace.export.json", manifestText("n1", "fork")}},
       "Missing embedded character payload for c1"},
  };
  for (const auto& c : cases) {
    // The same path for each case; makeZip truncates it.
    const QString file = dir.path() + QStringLiteral("/case.zelkworkspace");
    makeZip(file, c.entries);
    // Stays when nothing is thrown, so a case that wrongly succeeds is reported by name.
    QString message = QStringLiteral("<no failure>");
    try {
      import(file, c.choice);
    } catch (const ZelkException& error) {
      // The bare message without the exception's type, since the cases throw different kinds.
      message = error.message();
    }
    EXPECT_EQ(message, c.expected) << c.name;
    // Some cases fail only once files have been listed or unpacked, so the staging folder must
    // have been cleared by the failing import itself.
    EXPECT_TRUE(novelsLeft().isEmpty()) << c.name << novelsLeft().join(',').toStdString();
    EXPECT_EQ(rows(target, QStringLiteral("novel_character_links")), 0) << c.name;
    EXPECT_EQ(rows(target, QStringLiteral("characters")), 1) << c.name;
  }
  // An existing novel with "Fail".
  fs::createDirectories(targetRoot + QStringLiteral("/workspaces/novels/n1"));
  const QString file = dir.path() + QStringLiteral("/exists.zelkworkspace");
  makeZip(file, {{"workspace.export.json", ok}});
  EXPECT_EQ(failureOf<StateError>([&] { import(file, WorkspaceImportCollisionChoice::fail); }),
            QStringLiteral("Novel workspace already exists; collision decision is required."));
  fs::removeRecursive(targetRoot + QStringLiteral("/workspaces/novels/n1"));

  // Another file than the preflight's.
  const QString other = dir.path() + QStringLiteral("/other.zelkworkspace");
  // The contents are the same as the other file's; only the path differs, and that is enough for
  // the refusal.
  makeZip(other, {{"workspace.export.json", ok}});
  const auto preflight = blockingWait(WorkspaceImportService::preflightArchive(file));
  WorkspaceImportService service(ProjectPackage(QStringLiteral("p2"), targetRoot), target);
  EXPECT_TRUE(failureOf<ArgumentError>([&] {
                blockingWait(service.restoreNovel(other, WorkspaceImportCollisionChoice::fail, preflight));
              }).contains(QStringLiteral("does not match the preflight source file (") + file + QLatin1Char(')')));
}

TEST_F(WorkspaceArchiveTest, TheFileSizeCapIsCheckedBeforeReading) {
  const QString file = dir.path() + QStringLiteral("/cap.zelkworkspace");
  makeZip(file, {{"workspace.export.json", manifestText()}});
  const qint64 size = QFileInfo(file).size();
  // One byte below the file's size is refused and, as the next check shows, the exact size is
  // accepted: the cap is inclusive.
  EXPECT_EQ(failureOf<WorkspaceArchiveTooLargeException>(
                [&] { blockingWait(WorkspaceImportService::preflightArchive(file, size - 1)); }),
            QStringLiteral("Workspace archive exceeds the size cap: %1 bytes > %2 bytes (%3).").arg(size).arg(size - 1).arg(file));
  EXPECT_NE(blockingWait(WorkspaceImportService::preflightArchive(file, size)), nullptr);
  // Not a ZIP at all, but over the cap: refused before a byte is read.
  const QString fifo = dir.path() + QStringLiteral("/big.zelkworkspace");
  // A hundred letters are no ZIP, so reading them would fail in another way. The size error shows
  // that the length was looked at first.
  writeFile(fifo, QByteArray(100, 'x'));
  EXPECT_THROW(blockingWait(WorkspaceImportService::preflightArchive(fifo, 99)), WorkspaceArchiveTooLargeException);
  // 512 times 1024 times 1024, which is 512 MiB.
  EXPECT_EQ(WorkspaceImportService::kSizeCap, 536870912);
}

TEST_F(WorkspaceArchiveTest, UnpackingLimitsAndAStagingFolderOnTheProjectsOwnFileSystem) {
  const QString file = dir.path() + QStringLiteral("/big.zelkworkspace");
  makeZip(file, {{"workspace.export.json", manifestText()}, {"workspace/a.bin", QByteArray(600, 'a')},
                 {"workspace/b.bin", QByteArray(600, 'b')}});
  // The cap of 1000 bytes is for the sum: each file of 600 bytes fits alone, but the two make
  // 1200. The three entries are well below the limit of 100.
  EXPECT_EQ(failureOf<FormatException>([&] { import(file, WorkspaceImportCollisionChoice::fail, {1000, 100}); }),
            QStringLiteral("Workspace archive is too large when unpacked"));
  // Now the bytes fit and the count does not: the manifest is counted too, which makes three
  // entries against two.
  EXPECT_EQ(failureOf<FormatException>([&] { import(file, WorkspaceImportCollisionChoice::fail, {10000, 2}); }),
            QStringLiteral("Workspace archive has too many entries"));
  EXPECT_TRUE(novelsLeft().isEmpty());
  EXPECT_EQ(rows(target, QStringLiteral("novel_character_links")), 0);

  // A staging folder an interrupted import left goes at the next import; the
  // system's temporary folder lies on another file system (RAM).
  fs::createDirectories(targetRoot + QStringLiteral("/workspaces/novels/.restore-left/x"));
  // A folder in memory-backed storage. A rename cannot cross file systems, so a staging folder
  // made here could not simply be moved into the project.
  QTemporaryDir ram(QStringLiteral("/dev/shm/zelk-import-XXXXXX"));
  ASSERT_TRUE(ram.isValid());
  ScopedEnvironment environment;
  environment.set("TMPDIR", ram.path().toUtf8());
  EXPECT_EQ(import(file, WorkspaceImportCollisionChoice::fail).restoredLinks, 1);
  // The import's own staging folder and the leftover .restore-left are both gone.
  EXPECT_EQ(novelsLeft(), QStringList{"n1"});
  EXPECT_EQ(fs::readFile(targetRoot + QStringLiteral("/workspaces/novels/n1/b.bin")), QByteArray(600, 'b'));
  // Nothing was unpacked under TMPDIR, which agrees with staging inside the project.
  EXPECT_TRUE(tmpLeft(ram.path()).isEmpty());
}

}  // namespace
}  // namespace zelk::testing
