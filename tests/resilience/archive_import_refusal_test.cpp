/*
 * Feeds hand-made archives to PortableProjectImporter and checks both what it reports and what it
 * leaves on disk. A new project named Reef supplies a valid manifest and database; the tests add
 * to that payload, drop parts of it or replace its database, then import the archive into a
 * separate folder under the same temporary base. Refusals are compared as text through
 * importOutcome, which also lists the files of a package that did import. The migration test calls
 * the importer directly, because it needs the package to query its database afterwards.
 */
#include "archive_fixtures.h"
#include "core/errors.h"
#include "database/project/project_database.h"
#include "features/project_resilience/application/portable_project_importer.h"
#include "project_store/project_package/project_manifest.h"
#include "support/async/blocking_wait.h"
#include "support/project_database_fixtures.h"
#include "support/sqlite_shell.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::HandMadeEntry;

// Gives each test its own temporary base folder with a source project inside. Members are
// destroyed in reverse order, so the package object goes before the folder that holds its files.
class ImportRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_base.isValid());
    m_source = std::make_unique<ProjectPackage>(testing::createProject(path("source"), QStringLiteral("Reef")));
  }
  QString path(const QString& name) const { return m_base.path() + QLatin1Char('/') + name; }

  QTemporaryDir m_base;
  std::unique_ptr<ProjectPackage> m_source;
};

// The outcome of one import: the failure's type and message, or "imported"
// with the files of the new package.
QString importOutcome(const QString& archive, const QString& projectsFolder, PortableImportLimits limits,
                      QStringList* files) {
  // Only ZelkException becomes an outcome; an exception of another type escapes and fails the
  // test. On a refusal `files` is left as it was, so callers pass an empty list and expect it to
  // stay empty.
  try {
    const ProjectPackage package = blockingWait(PortableProjectImporter(limits).importArchive(archive, projectsFolder));
    // As a registration would, before the package is looked at.
    PortableProjectImporter::finishImport(package);
    *files = testing::filesBelow(package.root());
    return QStringLiteral("imported");
  } catch (const ZelkException& error) {
    return error.toString();
  }
}

TEST_F(ImportRefusalTest, HostileArchivesWriteNothingOutsideTheirAreas) {
  const QStringList payloadOnly = {"database/project.db", "manifest/project.json"};
  // `extra` is appended to a valid payload, so only the added entries or the limits can turn a
  // case into a refusal. An empty `limits` keeps the importer's defaults.
  struct Case {
    const char* name;
    std::vector<HandMadeEntry> extra;
    PortableImportLimits limits;
    QString outcome;
    QStringList files;
  };
  const QByteArray twoMegabytes(2 * 1024 * 1024, 'x');
  std::vector<HandMadeEntry> manyFiles;
  // Twelve small files exceed the cap of 10 entries by themselves, before the payload is counted.
  // That case allows 1 GiB of content, so the size cap cannot be what refuses it.
  for (int i = 0; i < 12; ++i) manyFiles.push_back({QStringLiteral("assets/f%1.txt").arg(i), "f"});
  // Counted in bytes of the file system's encoding, not in characters: "é"
  // takes two.
  const QString longestName = QStringLiteral("assets/") + QString(127, QChar(0xE9)) + QLatin1Char('x');
  // Both names are 128 characters long, but the one above takes 127 * 2 + 1 = 255 bytes and this
  // one 128 * 2 = 256, so a check that counted characters would treat them alike.
  const QString nameOneByteTooLong = QStringLiteral("assets/") + QString(128, QChar(0xE9));
  // The position of a case gives its folder number, and the check after the loop relies on the
  // planted control files being case 4. In the first case, two steps up from one folder land just
  // above the package root. The planted case expects a successful import that drops the lock,
  // recovery, backup, trash and cache entries and keeps only the ordinary asset beside the
  // project's own files.
  const Case cases[] = {
      {"entry climbing out", {{"assets/../../evil.txt", "x"}}, {}, "FormatException: Archive path escapes package", {}},
      {"entry climbing out with backslashes",
       {{"assets\\..\\..\\evil.txt", "x"}},
       {},
       "FormatException: Archive path escapes package",
       {}},
      {"absolute entry", {{path("abs-evil.txt"), "x"}}, {}, "FormatException: Archive path escapes package", {}},
      {"link entry",
       {{"assets/link", "../../../../etc/passwd", true}},
       {},
       "FormatException: Archive path escapes package",
       {}},
      {"planted control files and an empty folder",
       {{"session.lock", "held"},
        {".project.lock", "held"},
        {"recovery/restore-staging.json", "{\"areas\":[]}"},
        {"backups/.prune-b1.json", "{\"backupId\":\"b1\",\"relativePath\":\"\"}"},
        {"trash/t1.json", "{}"},
        {"cache/x.bin", "x"},
        {"assets/empty-folder/", "", false, true},
        {"assets/kept.txt", "kept"}},
       {},
       "imported",
       {"assets/kept.txt", "database/project.db", "database/project.db.log-owner", "manifest/project.json"}},
      {"more bytes than the cap",
       {{"assets/big.bin", twoMegabytes}},
       {1024 * 1024, 1000},
       "FormatException: Archive is too large to import",
       {}},
      {"more entries than the cap",
       manyFiles,
       {std::int64_t{1} << 30, 10},
       "FormatException: Archive holds too many entries to import",
       {}},
      {"name as long as a name may be",
       {{longestName, "x"}},
       {},
       "imported",
       {longestName, "database/project.db", "database/project.db.log-owner", "manifest/project.json"}},
      {"name one byte longer than a name may be",
       {{nameOneByteTooLong, "x"}},
       {},
       "FormatException: Archive path is too long to import",
       {}},
      {"secret file",
       {{"assets/keys/server.PEM", "k"}},
       {},
       "FormatException: Archive contains a secret file: assets/keys/server.PEM",
       {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString archive = path(QStringLiteral("case-%1.zelkproject").arg(n));
    // Each case has its own projects folder, so what one import leaves cannot hide or cause a
    // failure in the next. The increment sits here so that archive and folder share a number.
    const QString target = path(QStringLiteral("projects-%1").arg(n++));
    std::vector<HandMadeEntry> entries = testing::payloadOf(*m_source);
    // The payload goes first, so the importer meets valid entries before the one under test.
    entries.insert(entries.end(), c.extra.begin(), c.extra.end());
    testing::writeHandMadeArchive(archive, entries);
    QStringList files;
    EXPECT_EQ(importOutcome(archive, target, c.limits, &files), c.outcome);
    EXPECT_EQ(files, c.files);
    // A refusal must also clean up: no package may remain in the target, not even a partial one.
    if (c.outcome != "imported") {
      EXPECT_TRUE(QDir(target).isEmpty()) << target.toStdString();
    }
    // Checked after every case, including the successful ones, since an escaped file would land
    // outside the target folder that the check above looks at.
    EXPECT_FALSE(QFile::exists(path("evil.txt")));
    EXPECT_FALSE(QFile::exists(path("abs-evil.txt")));
  }
  // filesBelow lists files only, so an empty folder would go unnoticed there and is looked for
  // directly. The package folder's name is not known in advance, so the first folder in the target
  // is taken.
  EXPECT_FALSE(QDir(path("projects-4") + "/" +
                    QDir(path("projects-4")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0) +
                    "/assets/empty-folder")
                   .exists());
}

TEST_F(ImportRefusalTest, ArchivesThatAreNotPortableProjects) {
  // The archive manifest is computed over this single entry, so its checksum matches and the
  // refusal is due to the absent database.
  std::vector<HandMadeEntry> withoutDatabase = {testing::payloadOf(*m_source)[0]};
  testing::writeHandMadeArchive(path("no-db.zelkproject"), withoutDatabase);
  // Here both payload files are present and only the archive manifest is left out; the importer
  // reports that as a checksum mismatch.
  testing::writeHandMadeArchive(path("no-manifest.zelkproject"), testing::payloadOf(*m_source), false);
  testing::writeTextFile(path("not-a-zip.zelkproject"), "plain text");
  struct Case {
    const char* file;
    const char* outcome;
  };
  for (const Case& c : {Case{"no-db.zelkproject", "FormatException: Invalid zelkproject archive"},
                        Case{"no-manifest.zelkproject", "FormatException: Archive checksum mismatch"},
                        Case{"not-a-zip.zelkproject", "FormatException: Unreadable ZIP archive: Not a zip archive"}}) {
    SCOPED_TRACE(c.file);
    QStringList files;
    EXPECT_EQ(importOutcome(path(c.file), path("projects"), {}, &files), c.outcome);
  }
  // Stricter than being empty: these archives must be turned down before the projects folder is
  // even created.
  EXPECT_FALSE(QDir(path("projects")).exists());
}

// Tables this program never declared, named to break out of a quoted
// identifier or to look like SQLite's own to a careless pattern.
const QStringList kCraftedTables = {"evil\"; DROP TABLE assets; --", "a]b`c", "new\nline", "Taböl ünïcode",
                                    "sqliteXnotes", "x'); DELETE FROM assets; --"};

// Doubles each quote inside the name, as SQL asks of a quoted identifier: a"b becomes "a""b". The
// replacement works on a copy because replace() changes the string in place.
QString quoted(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

TEST_F(ImportRefusalTest, AnOlderDatabaseIsMigratedAndEveryProjectIdColumnIsRewritten) {
  const QString oldDatabase = path("old/project.db");
  // The version must stay below ProjectDatabase::kSchemaVersion, or the import would have nothing
  // to migrate.
  testing::writeProjectDatabaseAtVersion(oldDatabase, 61);
  const QString sourceId = m_source->projectId();
  QString crafted;
  for (const QString& table : kCraftedTables) {
    // Every table gets one row with the source project's id and one with a foreign id. The first
    // must receive the new id and the second must stay as it is, which shows that the rewrite
    // matches on the old id and does not overwrite the whole column.
    crafted += "CREATE TABLE " + quoted(table) + " (note TEXT, project_id TEXT);" + "INSERT INTO " + quoted(table) +
               " VALUES ('mine', '" + sourceId + "'), ('theirs', 'someone-else');";
  }
  // The two triggers work against the rewrite in different ways: one would silently restore the
  // old id in assets, the other would abort the update of its table. The rewrite can succeed only
  // if neither of them fires.
  testing::sqliteShell(oldDatabase,
                       "INSERT INTO assets (id, project_id, name, type, created_at, updated_at) VALUES "
                       "('a1', '" +
                           sourceId +
                           "', 'Buoy', 'prop', '2025-01-01T00:00:00.000Z', "
                           "'2025-01-01T00:00:00.000Z'), ('a2', 'someone-else', 'Keel', 'prop', "
                           "'2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');" +
                           crafted +
                           // Puts the old id back as soon as the rewrite changes it.
                           "CREATE TRIGGER keep_old_id AFTER UPDATE OF project_id ON assets BEGIN "
                           "UPDATE assets SET project_id = OLD.project_id WHERE rowid = NEW.rowid; END;"
                           "CREATE TRIGGER refuse_rewrite BEFORE UPDATE ON \"a]b`c\" BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END;"
                           "CREATE VIEW asset_names AS SELECT name FROM assets;");
  // Keeps the real manifest and swaps in the old database, so the archive belongs to the same
  // project id as the rows marked 'mine'.
  std::vector<HandMadeEntry> entries = {testing::payloadOf(*m_source)[0],
                                        {"database/project.db", testing::readTextFile(oldDatabase)}};
  testing::writeHandMadeArchive(path("old.zelkproject"), entries);

  // A refusal would throw here and fail the test, so everything below can count on a finished
  // package.
  const ProjectPackage copy = blockingWait(PortableProjectImporter().importArchive(path("old.zelkproject"), path("p")));
  EXPECT_EQ(testing::sqliteShell(copy.databaseFile(), "PRAGMA user_version;").trimmed(),
            QString::number(ProjectDatabase::kSchemaVersion));
  // Asset a1 takes the copy's id although keep_old_id would have put the old one back, and a2
  // keeps its foreign id.
  EXPECT_EQ(testing::sqliteShell(copy.databaseFile(), "SELECT id || ' ' || project_id FROM assets ORDER BY id;"),
            "a1 " + copy.projectId() + "\na2 someone-else\n");
  for (const QString& table : kCraftedTables) {
    SCOPED_TRACE(table.toStdString());
    // Sorting by note puts 'mine' before 'theirs', which makes the text stable. The table a]b`c is
    // the one whose trigger would have refused the update.
    EXPECT_EQ(testing::sqliteShell(copy.databaseFile(),
                                   "SELECT note || ' ' || project_id FROM " + quoted(table) + " ORDER BY note;"),
              "mine " + copy.projectId() + "\ntheirs someone-else\n");
  }
  // Triggers and views brought in by the archive must be gone from the imported copy, not merely
  // inactive during the rewrite.
  EXPECT_EQ(testing::sqliteShell(copy.databaseFile(),
                                 "SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view');"),
            "0\n");
}

TEST_F(ImportRefusalTest, ANewerDatabaseIsRefusedAndTheCopyRemoved) {
  const QString newDatabase = path("new/project.db");
  // QFile::copy does not create folders, so the target folder has to exist first.
  QDir().mkpath(path("new"));
  QFile::copy(m_source->databaseFile(), newDatabase);
  // Only the version number changes and the tables stay those of a current project, so the number
  // alone causes the refusal. It has to be above kSchemaVersion and must be raised when the schema
  // catches up with it.
  testing::sqliteShell(newDatabase, "PRAGMA user_version = 63;");
  testing::writeHandMadeArchive(path("new.zelkproject"), {testing::payloadOf(*m_source)[0],
                                                          {"database/project.db", testing::readTextFile(newDatabase)}});
  QStringList files;
  // Only the exception's type is compared, which leaves the wording of its message free to change.
  EXPECT_TRUE(importOutcome(path("new.zelkproject"), path("p"), {}, &files).startsWith("SchemaVersionTooNewException"));
  EXPECT_TRUE(QDir(path("p")).isEmpty());
}

// Entries nesting deeper than any path the system can name: refused, and
// the projects folder holds nothing afterwards, neither a half-made package
// nor its marker.
TEST_F(ImportRefusalTest, AnArchiveNestingThousandsOfFoldersLeavesNothingBehind) {
  std::vector<HandMadeEntry> entries = testing::payloadOf(*m_source);
  QString folder = QStringLiteral("assets");
  // Every tenth level holds a file, 220 in all. The first path is 32 characters long and the last
  // 6 + 2200 * 2 + 6 = 4412, beyond the 4096 bytes Linux allows. Each single name stays short, so
  // it is the length of the whole path that counts here, unlike in the long name cases above.
  for (int depth = 1; depth <= 2200; ++depth) {
    folder += QStringLiteral("/d");
    if (depth % 10 == 0) entries.push_back({folder + QStringLiteral("/f.txt"), "deep"});
  }
  testing::writeHandMadeArchive(path("deep.zelkproject"), entries);
  QStringList files;
  EXPECT_EQ(importOutcome(path("deep.zelkproject"), path("p"), {}, &files),
            "FormatException: Archive path is too long to import");
  // On failure the message lists what was left behind.
  EXPECT_TRUE(QDir(path("p")).isEmpty()) << QDir(path("p")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString();
}

}  // namespace
}  // namespace zelk
