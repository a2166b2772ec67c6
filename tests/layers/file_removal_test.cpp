// Files are removed and renamed through the file helpers of core/platform
// (file_system for paths the app chose, package_files for a project's own
// files, which never follow a link out of the package). A direct call of
// the C library, Qt or std::filesystem elsewhere would bypass both: it may
// follow a link, and it drops the failure's kind. The few files that need
// the raw call say why in the allow-list below.
//
// The check reads the code below src/ as text, comments left out.
#include "layers/source_includes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace zelk {
namespace {

// Path below src/ -> why it may call the system directly.
const std::map<QString, QString>& allowed() {
  // The map is built on the first call and kept, so the reference handed out stays valid.
  // faultyLines looks up the keys alone, and the reasons are there for the reader. A key must
  // equal the path relative to the scanned root, with forward slashes and the same case. It
  // exempts the whole file, so a later raw call added to a listed file is not reported either.
  static const std::map<QString, QString> files{
      {QStringLiteral("core/platform/file_system.cpp"), QStringLiteral("the file helpers themselves")},
      {QStringLiteral("core/platform/package_files.cpp"), QStringLiteral("the package file helpers themselves")},
      {QStringLiteral("design_system/zelk_icons.cpp"),
       QStringLiteral("the style sheet's tinted icons are a cache in a folder of the app's own, and the design "
                      "system sits below the file helpers: each is written under a name of its own and renamed "
                      "whole, unflushed")},
      {QStringLiteral("project_store/persistence/project_session_lock.cpp"),
       QStringLiteral("the session lock is made with O_EXCL and handed over by link and rename; undoing its own "
                      "half-made lock must keep the first error's number and never raise")},
  };
  return files;
}

// "<path>:<line>" for each line of code (comments after // left out) in
// the sources below `folder` of `sourceRoot` that `faulty` finds faulty;
// `faultyIn` gives it for each file from the file's whole text. Files the
// map names are skipped.
QStringList faultyLines(const QString& sourceRoot, const QString& folder, const std::map<QString, QString>& skipped,
                        const std::function<std::function<bool(const QString& code)>(const QString& text)>& faultyIn) {
  // directRemovals calls this once for the whole tree, and pathLevelChanges calls it once per
  // layer. Each line is judged alone, so a pattern used here must find its fault within one line.
  // writesByPath needs calls that span lines and therefore walks the files itself.
  QStringList faults;
  const QDir root(sourceRoot);
  // The filters match file names, and Subdirectories descends into every folder below without
  // following linked folders. With the folder "." the names come out as <root>/./features/x.cpp,
  // and relativeFilePath below cleans them to features/x.cpp, the form the maps' keys have.
  QDirIterator files(root.filePath(folder), {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.c")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    const QString path = root.relativeFilePath(file.fileName());
    // The map is asked first, so an exempted file is not even opened.
    if (skipped.contains(path) || !file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    // The matcher is made once per file from the whole text, because what counts as a fault on one
    // line may depend on a declaration further up, as with the namespace alias in directRemovals.
    const std::function<bool(const QString&)> faulty = faultyIn(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      // Everything from the first // on is cut, and a line that is all comment leaves just its
      // indentation. For "  // QFile::remove(m_path);" the index is 2, so two blanks are tested
      // and nothing is found. The line itself stays in the list, so the numbers of later lines do
      // not shift.
      const qsizetype comment = lines[i].indexOf(QLatin1String("//"));
      if (faulty(comment < 0 ? lines[i] : lines[i].left(comment))) faults << QStringLiteral("%1:%2").arg(path).arg(i + 1);
    }
  }
  // The iterator promises no order, so sorting is what makes the result comparable with a fixed
  // list. It is a sort of strings, not of line numbers: "x.cpp:16" comes before "x.cpp:2".
  faults.sort();
  return faults;
}

// "<path>:<line>" for every direct removal or rename outside the allowed
// files under `sourceRoot`.
QStringList directRemovals(const QString& sourceRoot) {
  // The pieces join into one pattern of alternatives. std::remove and std::rename count just when
  // the first argument calls c_str, constData or data, which keeps the algorithm
  // std::remove(v.begin(), v.end(), x) out. The last piece wants :: at the start of the line or
  // after a character that is neither a word character nor a colon: ::unlink(p) is found, while
  // the :: in fs::rename(a, b) belongs to a qualified name and is not. A bare unlink(id) or
  // names.remove(key) matches no piece.
  static const QRegularExpression direct(QStringLiteral(
      R"re(\bQFile\s*::\s*(remove|rename|moveToTrash)\s*\()re"
      R"re(|\bQFile\s*\([^;]*\)\s*\.\s*(remove|rename)\s*\()re"
      R"re(|\bQDir\b[^;]*\.\s*(remove|removeRecursively|rmdir|rmpath|rename)\s*\()re"
      R"re(|\.\s*removeRecursively\s*\()re"
      R"re(|\bstd\s*::\s*filesystem\s*::\s*(remove|remove_all|rename)\b)re"
      R"re(|\bstd\s*::\s*(remove|rename)\s*\(\s*[^,)]*(c_str|constData|data)\s*\()re"
      R"re(|(^|[^\w:])::\s*(unlink|unlinkat|rmdir|rename|renameat|renameat2|remove)\s*\()re"));
  // `namespace fs = std::filesystem;` makes its calls look like ours.
  static const QRegularExpression stdAlias(QStringLiteral(R"(namespace\s+(\w+)\s*=\s*std\s*::\s*filesystem\s*;)"));
  // The folder "." covers everything below the root, unlike the two later checks, which walk named
  // layers. The patterns are static, so the lambdas use them without capturing them.
  return faultyLines(sourceRoot, QStringLiteral("."), allowed(), [](const QString& text) {
    // The pattern stays empty for a file without an alias. An empty pattern matches any text, so
    // the isEmpty test in the matcher below is needed; without it every line of such a file would
    // be reported.
    QRegularExpression aliased;
    if (const QRegularExpressionMatch alias = stdAlias.match(text); alias.hasMatch()) {
      // For "namespace fs = std::filesystem;" the capture is fs and the pattern becomes
      // \bfs\s*::\s*(remove|remove_all|rename)\s*\(. It finds fs::remove(path), but neither
      // fs::file_size(path) nor a helper such as fs::removeFile(path), because the parenthesis
      // must follow the listed name. The capture consists of word characters, so it needs no
      // escaping.
      aliased.setPattern(QStringLiteral(R"(\b%1\s*::\s*(remove|remove_all|rename)\s*\()").arg(alias.captured(1)));
    }
    // The alias pattern is captured by value, since the returned function is called after this
    // lambda has ended and its local variable is gone.
    return std::function<bool(const QString&)>([aliased](const QString& code) {
      return direct.match(code).hasMatch() || (!aliased.pattern().isEmpty() && aliased.match(code).hasMatch());
    });
  });
}

// Path below src/ -> why it may change files through the path-level helpers
// of file_system (which take every folder on the way as it is) although it
// lies where a project's files are handled.
const std::map<QString, QString>& pathLevelAllowed() {
  // This list serves pathLevelChanges alone. The three lists are independent:
  // database/sql/database.cpp is named here and in writeByPathAllowed, yet a raw removal in it
  // would still be reported by directRemovals. A file that needs more than one exemption needs an
  // entry, with its own reason, in each list concerned.
  static const std::map<QString, QString> files{
      {QStringLiteral("app/bootstrap/app_bootstrap.cpp"), QStringLiteral("the app's own state folder")},
      {QStringLiteral("app/bootstrap/startup_recovery_policy.cpp"), QStringLiteral("the app's own state file")},
      {QStringLiteral("database/sql/database.cpp"),
       QStringLiteral("the folder of a database file it is given; a project's database is refused at open when a "
                      "link stands on its way")},
      {QStringLiteral("database/project/set_aside_log_texts.cpp"),
       QStringLiteral("copies in a temporary folder of its own, in the system's temporary folder")},
      {QStringLiteral("database/sql/database_copy.cpp"),
       QStringLiteral("the copy's own target, in a backup folder checked for links or in an export's staging")},
      {QStringLiteral("features/ai/application/generation_job_executor.cpp"),
       QStringLiteral("a provider's temporary download in the app's download folder")},
      {QStringLiteral("features/ai/application/project_ai_output_service.cpp"),
       QStringLiteral("a provider's temporary download in the app's download folder; outputs in the package go "
                      "through the package helpers")},
      {QStringLiteral("features/ai/data/http_comfy_ui_client.cpp"),
       QStringLiteral("its own downloads in the app's download folder")},
      {QStringLiteral("features/project_resilience/application/portable_project_exporter.cpp"),
       QStringLiteral("the export's staging copy in the system's temporary folder")},
      {QStringLiteral("features/project_resilience/application/portable_project_import_coordinator.cpp"),
       QStringLiteral("removes an import's own half-made package whole")},
      {QStringLiteral("features/project_resilience/application/portable_project_importer.cpp"),
       QStringLiteral("makes and removes the new package's root itself")},
      {QStringLiteral("features/project_resilience/application/project_resilience_controller.cpp"),
       QStringLiteral("a backup kept outside the package, in a location the user chose")},
      {QStringLiteral("features/projects/application/project_controller.cpp"),
       QStringLiteral("removes a package whole after its registration failed")},
      {QStringLiteral("project_store/persistence/backup_tree_copy.cpp"),
       QStringLiteral("copies into a new backup folder whose way from the package was checked for links")},
      {QStringLiteral("project_store/persistence/custom_storage_location_store.cpp"),
       QStringLiteral("storage locations the user chose, outside any package")},
      {QStringLiteral("project_store/persistence/default_storage_probe.cpp"),
       QStringLiteral("a probe file in the projects folder, outside any package")},
      {QStringLiteral("project_store/persistence/import_claim.cpp"),
       QStringLiteral("a claim file in the projects folder, beside the packages")},
      {QStringLiteral("project_store/persistence/import_stash_recovery.cpp"),
       QStringLiteral("stashes in the projects folder, beside the packages")},
      {QStringLiteral("project_store/persistence/move_file_operations.cpp"),
       QStringLiteral("a package moving to another location: the copy is new, and removals never follow a link")},
      {QStringLiteral("project_store/persistence/project_backup_service.cpp"),
       QStringLiteral("the backups folder and the restored areas' folders are refused as links before any change")},
      {QStringLiteral("project_store/persistence/project_cache_service.cpp"),
       QStringLiteral("a cache folder that is a link is refused; its entries are removed without following links")},
      {QStringLiteral("project_store/persistence/project_move_service.cpp"),
       QStringLiteral("a package moving to another location: the copy is new, made by the move")},
      {QStringLiteral("project_store/persistence/kept_edits.cpp"),
       QStringLiteral("edits kept at a forced exit, in the app's own data folder")},
      {QStringLiteral("project_store/persistence/project_paths.cpp"), QStringLiteral("the projects folder itself")},
      {QStringLiteral("project_store/persistence/project_recovery_service.cpp"),
       QStringLiteral("the app's own state files; a file in a package is written with its root")},
      {QStringLiteral("project_store/persistence/project_registry_service.cpp"),
       QStringLiteral("the registry, whole packages and files directly in a package's root, which has no folder on "
                      "the way")},
      {QStringLiteral("project_store/persistence/project_session.cpp"),
       QStringLiteral("the lock file directly in the package's root")},
      {QStringLiteral("project_store/persistence/project_session_lock.cpp"),
       QStringLiteral("the session file directly in the package's root")},
      {QStringLiteral("project_store/persistence/project_session_manager.cpp"),
       QStringLiteral("the lock file directly in the package's root")},
      {QStringLiteral("project_store/persistence/project_trash_service.cpp"),
       QStringLiteral("the trash folders are refused as links and the trashed file's folder is resolved first")},
      {QStringLiteral("project_store/persistence/restore_areas.cpp"),
       QStringLiteral("restores run only after the areas' folders are refused as links")},
      {QStringLiteral("project_store/persistence/restore_crash_recovery.cpp"),
       QStringLiteral("placements run only after the areas' folders are refused as links")},
      {QStringLiteral("project_store/persistence/storage_location_registry_resolver.cpp"),
       QStringLiteral("the app's own state file")},
      {QStringLiteral("project_store/project_package/project_package_service.cpp"),
       QStringLiteral("a new package it makes, or removes whole")},
  };
  return files;
}

// "<path>:<line>" for every change through a path-level helper of
// file_system in the layers that handle a project's files, outside the
// allowed files under `sourceRoot`.
QStringList pathLevelChanges(const QString& sourceRoot) {
  // No parenthesis is asked for after the name, so taking a helper's address, as in
  // &fs::renamePath, counts as a use too. The closing \b keeps longer names apart: removeFile does
  // not match inside fs::removeFileInside. A new path-level helper must be added to this pattern
  // by name before the check can see its uses.
  static const QRegularExpression pathLevel(QStringLiteral(
      R"re(\bfs\s*::\s*(removeFile|removeFileQuietly|removeRecursive|removeRecursiveQuietly|renamePath)re"
      R"re(|createDirectories|writeFileSynced|overwriteRegularFile|copyFileSynced|copyFileUnflushed|copyRecursive)re"
      R"re(|replaceFileAtomically|setAside)\b)re"));
  QStringList faults;
  // Files outside these four folders are not read, so core/ may use the path-level helpers freely.
  // Paths are still reported relative to the source root, not to the layer, which is why the keys
  // of pathLevelAllowed begin with the layer's folder.
  for (const char* layer : {"app", "features", "project_store", "database"}) {
    faults += faultyLines(sourceRoot, QString::fromLatin1(layer), pathLevelAllowed(), [](const QString&) {
      return std::function<bool(const QString&)>([](const QString& code) { return pathLevel.match(code).hasMatch(); });
    });
  }
  // Each layer's list arrives sorted, but they are appended in the order of the loop, where
  // database comes last. Sorting again gives one order over all of them.
  faults.sort();
  return faults;
}

// Path below src/ -> why it may write a file by its path (open() to write,
// QFile or QSaveFile opened to write, a C++ file stream, a ZIP archive
// created by name, a database opened by SQLite, which writes the file and
// its journal or log beside it, even through a read-only connection to a
// file in write-ahead-log mode) although it lies where a project's files
// are handled.
const std::map<QString, QString>& writeByPathAllowed() {
  // This list serves writesByPath alone, and its keys lie in the folders that check walks,
  // core/auth among them. An entry here does not permit a removal or a path-level helper in the
  // same file.
  static const std::map<QString, QString> files{
      {QStringLiteral("database/project/project_database.cpp"),
       QStringLiteral("reads a schema version through a read-only connection: of a project's database once its way "
                      "from the package is checked for links, or of a backup's copy, which is in rollback-journal "
                      "mode and so gets nothing beside it")},
      {QStringLiteral("database/sql/database.cpp"),
       QStringLiteral("the connection to the database file it is given; a project's database is refused at open when "
                      "a link stands on its way")},
      {QStringLiteral("database/sql/database_copy.cpp"),
       QStringLiteral("makes the copy and marks its header itself, in a backup folder checked for links or in an "
                      "export's staging, reading the source through a read-only connection: the open project's "
                      "database, or a backup's copy, which is in rollback-journal mode")},
      {QStringLiteral("database/sql/database_log.cpp"),
       QStringLiteral("folds or checks the log of an existing database, never creating one, once its -wal, -shm and "
                      "-journal are checked to be no link, no hard link and no other kind of file")},
      {QStringLiteral("database/sql/log_reader.cpp"),
       QStringLiteral("a read-only connection through a file layer of its own to descriptors the caller already "
                      "holds: the name it opens is no path, and nothing is created or written")},
      {QStringLiteral("database/sql/idle_log_fold.cpp"),
       QStringLiteral("a second connection to the open session's database, never creating one, that folds its log; "
                      "the session's open checked the file's way and its side files")},
      {QStringLiteral("core/auth/account_http_client.cpp"),
       QStringLiteral("a download into the app's own download folder, never through a link at its name; one into a "
                      "package is made through the package helpers")},
      {QStringLiteral("features/novel_workspaces/application/workspace_export_service.cpp"),
       QStringLiteral("the archive is created by name inside its folder held open by descriptor, so no link on the "
                      "way is followed")},
      {QStringLiteral("features/project_resilience/application/portable_project_exporter.cpp"),
       QStringLiteral("the staging copy lies in the system's temporary folder; the archive is created by name inside "
                      "the exports folder held open by descriptor")},
      {QStringLiteral("features/project_resilience/application/portable_project_importer.cpp"),
       QStringLiteral("writes the archive's entries into the new package it has just made itself")},
      {QStringLiteral("project_store/persistence/project_registry_service.cpp"),
       QStringLiteral("the registry's audit log beside the registry, in the app's own state folder")},
      {QStringLiteral("project_store/persistence/project_session_lock.cpp"),
       QStringLiteral("the lock file is created with O_EXCL, which follows no link, directly in the package's "
                      "root, which has no folder on the way")},
  };
  return files;
}

// The line of `offset` in `text`, from 1.
int lineAt(const QString& text, qsizetype offset) { return static_cast<int>(text.left(offset).count(QLatin1Char('\n'))) + 1; }

// "<path>:<line>" for every write by path in the layers that handle a
// project's files (and the account client, which downloads into one),
// outside the allowed files under `sourceRoot`. A call may span lines: each
// is matched up to the end of its statement.
QStringList writesByPath(const QString& sourceRoot) {
  // The class [^;] also matches a line break, so an alternative that uses it can reach over
  // several lines but stops at the end of the statement. An open call thus counts when a write
  // flag or mode stands in the same statement, and ::open(name, O_RDONLY) passes. QSaveFile and
  // the C++ output streams count wherever they are named. For SQLite the lookahead lets through
  // just a literal ":memory:" as the name; a variable that holds that text would be reported.
  static const QRegularExpression write(QStringLiteral(
      R"re((?<![\w:])::\s*(open|creat)\s*\([^;]*\b(O_CREAT|O_TRUNC|O_WRONLY|O_RDWR|O_APPEND)\b)re"
      R"re(|\bopen\s*\(\s*AT_FDCWD\b[^;]*\b(O_CREAT|O_TRUNC|O_WRONLY|O_RDWR|O_APPEND)\b)re"
      R"re(|\.\s*open\s*\([^;]*\b(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b)re"
      R"re(|\bQSaveFile\b|\bQFile\s*::\s*(copy|link)\s*\()re"
      R"re(|\bstd\s*::\s*(ofstream|fstream)\b|\bfopen\s*\([^;]*"[wa+])re"
      R"re(|\bzip_open\s*\([^;]*\b(ZIP_CREATE|ZIP_TRUNCATE)\b)re"
      R"re(|\bsqlite3_open(_v2|16)?\s*\((?!\s*":memory:"))re"));
  QStringList faults;
  const QDir root(sourceRoot);
  // core/auth is walked in addition to the four layers of pathLevelChanges. The rest of core/ is
  // left out, so the file helpers in core/platform need no entry in the list.
  for (const char* layer : {"app", "features", "project_store", "database", "core/auth"}) {
    QDirIterator files(root.filePath(QString::fromLatin1(layer)), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      const QString path = root.relativeFilePath(file.fileName());
      if (writeByPathAllowed().contains(path) || !file.open(QIODevice::ReadOnly)) continue;
      QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
      for (QString& line : lines) {
        // Comments go before the text is searched as a whole, because a semicolon in a comment
        // between two arguments would end a match early, and a flag named in a comment could
        // complete a false one. The lines are shortened in place and none is dropped, so after the
        // join each keeps its number.
        if (const qsizetype comment = line.indexOf(QLatin1String("//")); comment >= 0) line.truncate(comment);
      }
      const QString code = lines.join(QLatin1Char('\n'));
      for (auto it = write.globalMatch(code); it.hasNext();) {
        faults << QStringLiteral("%1:%2").arg(path).arg(lineAt(code, it.next().capturedStart()));
      }
    }
  }
  // Two matches that begin on the same line, such as two QSaveFile objects declared there, give
  // the same text twice. One report per line is kept, as faultyLines gives by testing each line
  // once.
  faults.removeDuplicates();
  faults.sort();
  return faults;
}

// Runs the check on the real sources. The faults are joined into one text and compared with an
// empty one, so a failure prints each place on a line of its own. A reported call is cured by
// going through a helper, or by an entry in allowed() that gives the reason.
TEST(FileRemoval, CodeUnderSrcRemovesAndRenamesOnlyThroughTheHelpers) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  // Without the variable the path below would become "/src", so the test stops here rather than
  // scan a folder that has nothing to do with the project.
  ASSERT_FALSE(sourceDir.isEmpty());
  EXPECT_EQ(directRemovals(sourceDir + QStringLiteral("/src")).join(QLatin1Char('\n')), QString());
}

TEST(FileRemoval, TheCheckFindsEachDirectWayAndLeavesTheHelpersAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // ASSERT_TRUE returns from this lambda alone, which has to return void for it. The test runs on
  // after a failed write but is still marked as failed.
  const auto write = [&dir](const QString& name, const char* text) {
    ASSERT_TRUE(writeFixtureSource(dir.path(), name, text));
  };
  write(QStringLiteral("features/notes/application/notes_service.cpp"), R"(void NotesService::tidy() {
  QFile::remove(m_path);
  QFile(m_path).remove();
  QDir(folder).removeRecursively();
  std::filesystem::remove_all(folder.toStdString());
  ::unlink(QFile::encodeName(m_path).constData());
  ::rename(a, b);
  QFile::rename(a, b);
  fs::removeFile(m_path);
  fs::removeTreeInside(root, m_path);
  fs::renameInside(root, a, b);
  // QFile::remove(m_path);
  m_names.remove(key);
  operations.rename(a, b);
  unlink(linkId);
}
)");
  write(QStringLiteral("features/notes/application/notes_sizes.cpp"), R"(namespace fs = std::filesystem;
void sizes() {
  fs::file_size(path);
  fs::remove(path);
}
)");
  // The raw ::unlink would match the pattern. It is missing from the expected list because
  // allowed() names this path.
  write(QStringLiteral("core/platform/file_system.cpp"), "void removeFile() { ::unlink(path); }\n");
  EXPECT_EQ(directRemovals(dir.path()),
            (QStringList{"features/notes/application/notes_service.cpp:2",
                         "features/notes/application/notes_service.cpp:3",
                         "features/notes/application/notes_service.cpp:4",
                         "features/notes/application/notes_service.cpp:5",
                         "features/notes/application/notes_service.cpp:6",
                         "features/notes/application/notes_service.cpp:7",
                         "features/notes/application/notes_service.cpp:8",
                         "features/notes/application/notes_sizes.cpp:4"}));
}

// A project's files are changed through package_files, which takes no link
// on the way from the package; the path-level helpers remain for the app's
// own files and for places whose way was checked, each named above.
TEST(FileRemoval, ProjectFilesChangeOnlyThroughThePackageHelpers) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  ASSERT_FALSE(sourceDir.isEmpty());
  EXPECT_EQ(pathLevelChanges(sourceDir + QStringLiteral("/src")).join(QLatin1Char('\n')), QString());
}

TEST(FileRemoval, TheProjectFilesCheckFindsPathLevelChangesInTheLayersThatHandleThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFixtureSource(dir.path(), QStringLiteral("features/notes/application/notes_store.cpp"),
                                 R"(void NotesStore::save() {
  fs::createDirectories(folder);
  fs::writeFileSynced(file, bytes);
  fs::replaceFileAtomically(file, bytes);
  m_rename = RenameFile(&fs::renamePath);
  fs::createFoldersInside(root, folder);
  fs::writeFileInside(root, file, bytes);
  // fs::removeRecursive(folder);
  fs::readFile(file);
}
)"));
  ASSERT_TRUE(writeFixtureSource(dir.path(), QStringLiteral("core/auth/session_store.cpp"),
                                 "void save() { fs::writeFileSynced(file, bytes); }\n"));
  // This file lies in a walked layer and uses a listed helper, so the entry in pathLevelAllowed is
  // all that keeps it out of the result.
  ASSERT_TRUE(writeFixtureSource(dir.path(), QStringLiteral("app/bootstrap/app_bootstrap.cpp"),
                                 "void start() { fs::createDirectories(state); }\n"));
  EXPECT_EQ(pathLevelChanges(dir.path()),
            (QStringList{"features/notes/application/notes_store.cpp:2", "features/notes/application/notes_store.cpp:3",
                         "features/notes/application/notes_store.cpp:4",
                         "features/notes/application/notes_store.cpp:5"}));
}

// A project's files are written through package_files, which opens each
// folder from the package down and writes a new file beside the old one; a
// write by path would follow a link on the way and write into whatever file
// holds the name.
TEST(FileRemoval, ProjectFilesAreWrittenOnlyThroughThePackageHelpers) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  ASSERT_FALSE(sourceDir.isEmpty());
  EXPECT_EQ(writesByPath(sourceDir + QStringLiteral("/src")).join(QLatin1Char('\n')), QString());
}

TEST(FileRemoval, TheWriteCheckFindsWritesByPathAndLeavesReadsAndHelpersAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(writeFixtureSource(dir.path(), QStringLiteral("features/notes/data/notes_copy.cpp"),
                                 R"(void copy() {
  const int out = ::open(QFile::encodeName(target).constData(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  std::ofstream stream(path.toStdString());
  zip_t* zip = zip_open(name, ZIP_CREATE | ZIP_TRUNCATE, &code);
  QSaveFile saved(path);
  QFile::copy(a, b);
  const int in = ::open(name, O_RDONLY | O_CLOEXEC);
  reader.open(QIODevice::ReadOnly);
  zip_t* read = zip_open(name, ZIP_RDONLY, &code);
  const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  // ::open(path, O_WRONLY);
  fs::writeFileInside(root, file, bytes);
  sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_open(name, &handle);
  sqlite3_open16(wide, &handle);
  sqlite3_open(":memory:", &handle);
}
)"));
  // Shows that core/auth is walked by this check, and that ReadWrite counts as a write mode. The
  // line is reported for its open call, not for the QFile declared before it.
  ASSERT_TRUE(writeFixtureSource(dir.path(), QStringLiteral("core/auth/download.cpp"),
                                 "void get() { QFile out(target); out.open(QIODevice::ReadWrite); }\n"));
  // This write is left out because core/platform is not walked, not because of an entry in the
  // list.
  ASSERT_TRUE(writeFixtureSource(dir.path(), QStringLiteral("core/platform/file_system.cpp"),
                                 "void write() { ::open(path, O_WRONLY | O_CREAT); }\n"));
  EXPECT_EQ(writesByPath(dir.path()),
            (QStringList{"core/auth/download.cpp:1", "features/notes/data/notes_copy.cpp:16",
                         "features/notes/data/notes_copy.cpp:17", "features/notes/data/notes_copy.cpp:18",
                         "features/notes/data/notes_copy.cpp:2", "features/notes/data/notes_copy.cpp:5",
                         "features/notes/data/notes_copy.cpp:6", "features/notes/data/notes_copy.cpp:7",
                         "features/notes/data/notes_copy.cpp:8", "features/notes/data/notes_copy.cpp:9"}));
}

}  // namespace
}  // namespace zelk
