// The resilience controller over a real open project: what each action does
// to the package and the database, and what a read-only session refuses.
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/project/daos/asset_dao.h"
#include "features/project_resilience/application/project_resilience_controller.h"
#include "features/project_resilience/data/project_resilience_repository.h"
#include "project_store/persistence/project_trash_service.h"
#include "resilience/centre_fixture.h"
#include "support/async/wait_until.h"
#include "support/fold_write_hold.h"
#include "support/folder_chain.h"
#include "support/open_files_limit.h"
#include "support/thrown.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

// Drives a ProjectResilienceController over a project that the fixture creates and opens on disk,
// then checks the outcome by other means: file contents, hashed listings of the package folder and
// SQL run against the database file. One session lasts for the whole test, while controllers are
// made as needed, so what one action leaves for the next lies in the package and the database.
// Most actions are coroutines run to their end with blockingWait. The last test instead starts
// them while the database's write gate is held and looks at the state half-way.
template <typename T>
QCoro::Task<void> dropValue(QCoro::Task<T> task) {
  co_await std::move(task);
}

class ResilienceControllerTest : public testing::CentreTest {
 protected:
  ResilienceControllerTest() : session(openNew()), root(session->package().root()) {}

  // Makes a new controller per call. In blockingWait(controller().scan()) the temporary lives
  // until the end of the full expression, so it outlasts the coroutine running on it.
  ProjectResilienceController controller() { return ProjectResilienceController(session); }
  QString at(const QString& relative) const { return root + '/' + relative; }
  // Writes the record alone; the trashed file it points to has to be written separately, and
  // leaving it out is how a test makes a dangling record. Values go into the JSON unescaped, so
  // they must hold no quotes or backslashes. The four-argument arg fills its markers in one pass,
  // so a percent sign in a path is not taken for a marker.
  void writeTrashRecord(const QString& id, const QString& originalPath, const QString& trashPath,
                        const QString& deletedAt) {
    writeTextFile(at("trash/" + id + ".json"),
                  QStringLiteral(R"({"id":"%1","originalPath":"%2","trashPath":"%3","entityId":null,"deletedAt":"%4"})")
                      .arg(id, originalPath, trashPath, deletedAt)
                      .toUtf8());
  }

  // Must stay declared before root: members are initialised in order of declaration, and root is
  // read from the session's package.
  std::shared_ptr<ProjectSession> session;
  QString root;
};

// A project deeper than the usual desktop limit of open files: its backup is
// made and recorded with the size of every file it holds.
TEST_F(ResilienceControllerTest, ABackupDeeperThanTheLimitOfOpenFilesIsRecordedWithItsWholeSize) {
  // More levels than the 1024 set as the limit below, so a copy or a size count that kept one
  // folder open per level would run out before reaching the deepest file.
  constexpr int kLevels = 1100;
  ASSERT_TRUE(testing::makeFolderChain(at("assets"), kLevels, 100));
  // Set only once the chain exists, and run on every way out of the test, including the early
  // return of a failed ASSERT.
  const auto removeChain = qScopeGuard([this] { testing::removeFolderChain(at("assets")); });
  QString folder;
  {
    // Lives in a block of its own, so the limit covers the backup and not the checks after it.
    const testing::OpenFilesLimit limit(1024);
    ASSERT_NO_THROW(folder = blockingWait(controller().createBackup()).folder);
  }
  EXPECT_EQ(readTextFile(folder + "/assets/" + testing::folderChainFile(kLevels)), QByteArray::number(kLevels));
  // Set after the ASSERT above on purpose: had the backup thrown, folder would be empty and this
  // guard would be aimed at "/assets" in the root of the file system.
  const auto removeCopy = qScopeGuard([&folder] { testing::removeFolderChain(folder + "/assets"); });
  // Adds up the finished folder from the disk, hidden files included, so backup.json counts as
  // well as the copied files. The recorded size has to match this sum to the byte.
  qint64 size = 0;
  for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    it.next();
    size += it.fileInfo().size();
  }
  // The whole output is compared, newline included, so a second backup row would fail here too.
  EXPECT_EQ(shell(*session, "SELECT size_bytes FROM project_backups;"), QStringLiteral("%1\n").arg(size));
}

// Gives each action something real to work on before the read-only controller is made: a backup to
// restore, a trash record, a cache file and an orphan. Without that, an action that found nothing
// to do could pass for one that refused.
TEST_F(ResilienceControllerTest, AReadOnlySessionRefusesEveryChangeAndTouchesNothing) {
  writeTextFile(at("assets/images/stray.png"), "stray");
  writeTextFile(at("cache/thumb.bin"), "cache");
  const QString backup = blockingWait(controller().createBackup()).folder;
  blockingWait(ProjectTrashService(session->package()).moveToTrash(at("assets/images/stray.png")));
  // The first stray now lies in the trash, so a second one is needed for moveOrphansToTrash to
  // have a candidate.
  writeTextFile(at("assets/images/stray-2.png"), "stray");
  const db::ProjectBackup row =
      resilienceRepositoryOf(session->database()).backupsFor(session->package().projectId()).at(0);

  // Shares its database and package with the writable session. The refusal therefore has to come
  // from the mode passed here, not from file permissions or a database opened read-only.
  ProjectResilienceController readOnly(session->database(), session->package(), ProjectOpenMode::readOnly);
  // Taken after all the preparation. The listing maps each path under the root to a content hash
  // and takes in the database file as well, so both a changed file and a changed database would
  // show.
  const QMap<QString, QByteArray> before = tree(root);
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"createBackup", [&] { blockingWait(readOnly.createBackup()); }},
      {"restoreBackup", [&] { blockingWait(readOnly.restoreBackup(row)); }},
      {"restoreLatestTrash", [&] { blockingWait(readOnly.restoreLatestTrash()); }},
      {"emptyTrash", [&] { blockingWait(readOnly.emptyTrash()); }},
      {"clearCache", [&] { blockingWait(readOnly.clearCache()); }},
      {"moveOrphansToTrash", [&] { blockingWait(readOnly.moveOrphansToTrash()); }},
  };
  for (const auto& [name, action] : actions) {
    SCOPED_TRACE(name);
    const auto error = testing::thrownBy<StateError>(action);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message(), "Project is open read-only");
    // Compared after each action rather than once at the end, so the trace names the action that
    // changed something.
    EXPECT_EQ(tree(root), before);
  }
  // Reading and exporting need no write access to the project.
  const ProjectResilienceSnapshot snapshot = blockingWait(readOnly.scan());
  // The one item is stray.png from the preparation; stray-2.png was never moved, since the orphan
  // action was refused.
  EXPECT_EQ(snapshot.trashItemCount, 1);
  EXPECT_TRUE(QFileInfo::exists(backup));
}

TEST_F(ResilienceControllerTest, ABackupIsRecordedWithItsSizeAndCountedWhileItsFolderExists) {
  writeTextFile(at("assets/images/a.png"), QByteArray(3000, 'a'));
  const QString folder = blockingWait(controller().createBackup()).folder;

  const QString id = QFileInfo(folder).fileName();
  EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(at("backups")).absoluteFilePath());
  qint64 size = 0;
  for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    it.next();
    size += it.fileInfo().size();
  }
  // The backup's id is also its folder name, so %1 stands in both the id and the relative_path
  // column. The first arg fills %1 and %2 together, and the second then takes the lowest marker
  // left, %3, for the size.
  EXPECT_EQ(shell(*session, "SELECT id, project_id, type, relative_path, schema_version, size_bytes, note "
                            "FROM project_backups;"),
            QStringLiteral("%1|%2|manual|backups/%1|62|%3|Manual UI backup\n")
                .arg(id, session->package().projectId())
                .arg(size));

  // A row whose folder went by hand stays listed; one whose path leaves the
  // package is damaged data and fails nothing.
  ProjectResilienceRepository& repository = resilienceRepositoryOf(session->database());
  // The two added rows are dated one and two seconds after the epoch, so both are older than the
  // backup just made. The list comes newest first: the real backup, then "escaping", then "gone".
  repository.addBackup(db::ProjectBackupsCompanion::insert("gone", session->package().projectId(), "manual",
                                                           "backups/gone", 62, 1,
                                                           DateTime::fromSecondsSinceEpoch(1, true)));
  repository.addBackup(db::ProjectBackupsCompanion::insert("escaping", session->package().projectId(), "manual",
                                                           "../../elsewhere", 62, 1,
                                                           DateTime::fromSecondsSinceEpoch(2, true)));
  const ProjectResilienceSnapshot snapshot = blockingWait(controller().scan());
  // Three rows are listed but one is counted: backups/gone has no folder, and ../../elsewhere
  // leads out of the package.
  EXPECT_EQ(snapshot.availableBackupCount, 1);
  ASSERT_EQ(snapshot.backups.size(), 3u);
  EXPECT_EQ(snapshot.backups[0].id(), id);
  EXPECT_EQ(snapshot.backups[1].id(), "escaping");
  EXPECT_EQ(snapshot.backups[2].id(), "gone");
}

// Each case lays out records by hand, runs one restore and compares every file left in the trash
// and in assets/images, so an unwanted move or deletion shows as well as a missing one. The result
// is false when nothing was restored; an occupied destination is a different outcome and is
// checked after the loop.
TEST_F(ResilienceControllerTest, TheNewestTrashRecordAloneIsRestoredAndNeverOverAFile) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool restored;
    QStringList filesAfter;  // package-relative, each "<path>=<content>"
  };
  const QString older = "2026-01-01T10:00:00.000Z";
  const QString newer = "2026-01-02T10:00:00.000Z";
  const Case cases[] = {
      {"no trash folder", [] {}, false, {}},
      {"the newest is restored, the older stays",
       [&] {
         writeTextFile(at("trash/files/o.png"), "old");
         writeTextFile(at("trash/files/n.png"), "new");
         writeTrashRecord("o", "assets/images/old.png", "trash/files/o.png", older);
         writeTrashRecord("n", "assets/images/new.png", "trash/files/n.png", newer);
       },
       true,
       {"assets/images/new.png=new", "trash/files/o.png=old", "trash/o.json"}},
      {"the newest file is gone: nothing, though an older one could be",
       [&] {
         writeTextFile(at("trash/files/o.png"), "old");
         writeTrashRecord("o", "assets/images/old.png", "trash/files/o.png", older);
         // Written without trash/files/n.png. The restore looks at this newest record and stops
         // with false instead of falling back to o, and neither record is removed.
         writeTrashRecord("n", "assets/images/new.png", "trash/files/n.png", newer);
       },
       false,
       {"trash/files/o.png=old", "trash/n.json", "trash/o.json"}},
      {"records leading out of the package are unreadable",
       [&] {
         writeTextFile(at("trash/files/o.png"), "old");
         writeTrashRecord("o", "assets/images/old.png", "trash/files/o.png", older);
         // Both bad records carry the newer date, so they would be chosen before o if they were
         // readable. One has an original path that climbs out of the package; the other has an
         // absolute trash path, which is refused even though it points into this package's own
         // trash.
         writeTrashRecord("a", "../../../victim.png", "trash/files/o.png", newer);
         writeTrashRecord("b", "assets/x.png", root + "/trash/files/o.png", newer);
       },
       true,
       {"assets/images/old.png=old", "trash/a.json", "trash/b.json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both areas are cleared before arranging, because records and files left by one case would
    // otherwise count as candidates in the next.
    fs::removeRecursive(at("trash"));
    fs::removeRecursive(at("assets/images"));
    c.arrange();
    EXPECT_EQ(blockingWait(controller().restoreLatestTrash()), c.restored);
    QStringList files;
    for (const QString& area : {QStringLiteral("assets/images"), QStringLiteral("trash")}) {
      for (const auto& [name, hash] : tree(at(area)).asKeyValueRange()) {
        // The listing also holds folders, such as an emptied trash/files, which the expectations
        // leave out.
        if (hash == "<folder>") continue;
        const QString path = area + '/' + name;
        // Records are listed by path alone, other files with their content. The content tells
        // which trashed file landed at a path: "assets/images/new.png=new" can only be n.
        files << (path.endsWith(".json") ? path : path + '=' + readTextFile(at(path)));
      }
    }
    files.sort();
    EXPECT_EQ(files, c.filesAfter);
  }

  // A file that has appeared at the original place since is kept, and so
  // are the trashed file and its record.
  fs::removeRecursive(at("trash"));
  writeTextFile(at("trash/files/n.png"), "trashed");
  writeTrashRecord("n", "assets/images/new.png", "trash/files/n.png", newer);
  writeTextFile(at("assets/images/new.png"), "made since");
  // An occupied original path throws, whereas a missing trashed file merely gave false above.
  EXPECT_TRUE(testing::thrownBy<FileSystemException>([&] { blockingWait(controller().restoreLatestTrash()); }));
  EXPECT_EQ(readTextFile(at("assets/images/new.png")), "made since");
  EXPECT_EQ(readTextFile(at("trash/files/n.png")), "trashed");
  EXPECT_TRUE(QFileInfo::exists(at("trash/n.json")));
}

// The count is of readable records, not of files deleted. Emptying a trash that holds nothing
// gives 0 and still ends with the folder in place.
TEST_F(ResilienceControllerTest, EmptyingTheTrashCountsReadableRecordsAndLeavesAnEmptyFolder) {
  EXPECT_EQ(blockingWait(controller().emptyTrash()), 0);
  EXPECT_TRUE(QFileInfo(at("trash")).isDir());

  writeTextFile(at("trash/files/a.png"), "a");
  writeTrashRecord("a", "assets/a.png", "trash/files/a.png", "2026-01-01T10:00:00.000Z");
  writeTextFile(at("trash/damaged.json"), "{");
  // Unreadable because its original path is absolute, although its trash path is fine. With
  // damaged.json cut short as well, only record a counts, so the result is 1 while all the files
  // go.
  writeTrashRecord("b", "/etc/passwd", "trash/files/a.png", "2026-01-01T10:00:00.000Z");
  EXPECT_EQ(blockingWait(controller().emptyTrash()), 1);
  EXPECT_TRUE(QFileInfo(at("trash")).isDir());
  EXPECT_TRUE(tree(at("trash")).isEmpty());
}

TEST_F(ResilienceControllerTest, ClearingTheCacheEmptiesTheFolderAndEveryCacheRow) {
  writeTextFile(at("cache/previews/a.bin"), "a");
  writeTextFile(at("cache/b.bin"), "b");
  // Row k2 names a path outside cache/ with no file behind it. The count of 0 below thus shows
  // that rows are deleted without being matched against the files removed.
  shell(*session,
        "INSERT INTO cache_entries (key, relative_path, cache_type, size_bytes, created_at, last_accessed_at) "
        "VALUES ('k1', 'cache/b.bin', 'preview', 1, 0, 0), ('k2', 'elsewhere', 'preview', 1, 0, 0);");
  blockingWait(controller().clearCache());
  EXPECT_TRUE(QFileInfo(at("cache")).isDir());
  EXPECT_TRUE(tree(at("cache")).isEmpty());
  EXPECT_EQ(shell(*session, "SELECT count(*) FROM cache_entries;"), "0\n");
}

TEST_F(ResilienceControllerTest, OrphansGoToTheTrashWhileThumbnailsPostersAndStoredPathsStay) {
  const QString projectId = session->package().projectId();
  AssetDao& assets = session->database().assetDao();
  const DateTime now = DateTime::fromSecondsSinceEpoch(1700000000, true);
  assets.createStandaloneAsset("w-1", projectId, "weapon", "Blade", now);
  assets.createStandaloneAsset("w-2", projectId, "weapon", "Bow", now);
  // A thumbnail is stored by absolute path; another value with the
  // platform's separators.
  assets.setThumbnail("w-1", at("assets/asset_thumbnails/w-1_1.png"));
  // The stored text is assets\images\bow.png. It has to be recognised as the scanned path
  // assets/images/bow.png, or the file would be taken for an orphan.
  assets.setThumbnail("w-2", "assets\\images\\bow.png");
  writeTextFile(at("assets/asset_thumbnails/w-1_1.png"), "thumb");
  writeTextFile(at("assets/images/bow.png"), "bow");
  // Nothing in this test stores the paths of the two poster files on an asset, yet they must stay
  // out of the orphans.
  writeTextFile(at("assets/asset_posters/w-1/poster.json"), "{}");
  writeTextFile(at("assets/asset_posters/w-1/hero_1.png"), "poster image");
  writeTextFile(at("assets/images/orphan.png"), "orphan");

  const ProjectResilienceSnapshot before = blockingWait(controller().scan());
  // Five files are written and one is reported. The missing count of 0 further down shows that
  // both stored thumbnail paths, absolute and backslashed, were matched to files that exist.
  EXPECT_EQ(before.orphanedAssetPaths, std::set<QString>{"assets/images/orphan.png"});
  EXPECT_EQ(before.integrity.orphanFileCount, 1);
  EXPECT_EQ(before.integrity.missingFileCount, 0);

  EXPECT_EQ(blockingWait(controller().moveOrphansToTrash()), 1);
  for (const char* kept : {"assets/asset_thumbnails/w-1_1.png", "assets/images/bow.png",
                           "assets/asset_posters/w-1/poster.json", "assets/asset_posters/w-1/hero_1.png"}) {
    EXPECT_TRUE(QFileInfo::exists(at(kept))) << kept;
  }
  EXPECT_FALSE(QFileInfo::exists(at("assets/images/orphan.png")));
  // Scanned anew: the moved file now counts as a trash item and is not reported again as an orphan
  // from its new place.
  const ProjectResilienceSnapshot after = blockingWait(controller().scan());
  EXPECT_TRUE(after.orphanedAssetPaths.empty());
  EXPECT_EQ(after.integrity.orphanFileCount, 0);
  EXPECT_EQ(after.trashItemCount, 1);
}

TEST_F(ResilienceControllerTest, RetentionKeepsAFolderThatIsABackupOfAnotherProject) {
  // An imported copy keeps the source's rows; their paths may lead to the
  // source's own backups, whose ids match but whose project does not.
  const QString projectId = session->package().projectId();
  // The projectId inside backup.json is what sets the two folders apart; their markers, written
  // below, have the same form.
  writeTextFile(at("backups/theirs/backup.json"), R"({"id":"theirs","projectId":"the-source"})");
  writeTextFile(at("backups/ours/backup.json"),
                QStringLiteral(R"({"id":"ours","projectId":"%1"})").arg(projectId).toUtf8());
  for (const char* id : {"theirs", "ours"}) {
    // A pending marker stands for a removal that was interrupted, which reconcileInterruptedPrunes
    // takes up again. One arg call fills every %1, so the file name, the id and the path agree.
    writeTextFile(at(QStringLiteral("backups/.prune-%1.json").arg(id)),
                  QStringLiteral(R"({"backupId":"%1","relativePath":"backups/%1","stage":"pending"})")
                      .arg(id)
                      .toUtf8());
  }
  // Both markers are settled, hence 2, although only the folder of this project is deleted.
  EXPECT_EQ(blockingWait(controller().reconcileInterruptedPrunes()), 2);
  EXPECT_TRUE(QFileInfo::exists(at("backups/theirs/backup.json")));
  EXPECT_FALSE(QFileInfo::exists(at("backups/ours")));
}


// While a write of the database's own fold holds the owner's gate, each
// write of the centre's actions waits for it without holding the window's
// thread, and lands once the fold's write has ended.
TEST_F(ResilienceControllerTest, WritesWaitForTheFoldWithoutHoldingTheThread) {
  const QString projectId = session->package().projectId();
  // Queries the database file directly instead of going through the session, so it can look at the
  // stored rows while the gate is held.
  const auto count = [this](const char* sql) { return shell(*session, sql).trimmed(); };
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::function<QCoro::Task<void>(ProjectResilienceController&)> act;
    // Where the action has come close to its write.
    std::function<bool()> atWrite;
    const char* query;
    QString before;
    QString after;
  } cases[] = {
      {"a manual backup", [] {},
       [](ProjectResilienceController& c) -> QCoro::Task<void> { return dropValue(c.createBackup()); },
       [this] {
         // One backup folder with its backup.json on disk means the copying has got far enough,
         // while the row in project_backups is still to come.
         const QStringList made = QDir(at("backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
         return made.size() == 1 && QFileInfo::exists(at("backups/" + made.front() + "/backup.json"));
       },
       "SELECT count(*) FROM project_backups;", "0", "1"},
      {"an interrupted removal finished",
       [&] {
         // Folder, row and pending marker together make up a removal stopped before anything was
         // deleted. Once the folder has gone, the row is what is left to remove.
         writeTextFile(at("backups/old/backup.json"),
                       QStringLiteral(R"({"id":"old","projectId":"%1"})").arg(projectId).toUtf8());
         resilienceRepositoryOf(session->database())
             .addBackup(db::ProjectBackupsCompanion::insert("old", projectId, "manual", "backups/old", 62, 1,
                                                            DateTime::fromSecondsSinceEpoch(1, true)));
         writeTextFile(at("backups/.prune-old.json"), R"({"backupId":"old","relativePath":"backups/old","stage":"pending"})");
       },
       [](ProjectResilienceController& c) { return dropValue(c.reconcileInterruptedPrunes()); },
       [this] { return !QFileInfo::exists(at("backups/old")); }, "SELECT count(*) FROM project_backups WHERE id = 'old';",
       "1", "0"},
      {"the cache cleared",
       [&] {
         writeTextFile(at("cache/b.bin"), "b");
         shell(*session,
               "INSERT INTO cache_entries (key, relative_path, cache_type, size_bytes, created_at, last_accessed_at) "
               "VALUES ('k1', 'cache/b.bin', 'preview', 1, 0, 0);");
       },
       [](ProjectResilienceController& c) { return c.clearCache(); },
       [this] { return !QFileInfo::exists(at("cache/b.bin")); }, "SELECT count(*) FROM cache_entries;", "1", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The preparation writes to the same database, so it must be finished before the hold is
    // taken.
    c.prepare();
    // Named rather than a temporary, because the action keeps running on it across the statements
    // below.
    ProjectResilienceController centre(session);
    testing::FoldWriteHold hold(session->database());
    // The coroutine starts at this call and comes back at its first suspension, with the write
    // still ahead of it.
    QCoro::Task<void> action = c.act(centre);
    ASSERT_TRUE(testing::waitUntil(c.atWrite));
    // What is left before the write (a size, a folder's removal) comes back
    // from its worker meanwhile.
    testing::waitUntil([] { return false; }, 500);
    // Had the write blocked this thread, control would come back only after the hold had ended,
    // and holding() would be false. The query below must still give the old count at this point.
    EXPECT_TRUE(hold.holding()) << "the write held the thread until the fold's write ended";
    EXPECT_EQ(count(c.query), c.before);
    // Released before the wait, since the action cannot finish until its own write has gone
    // through.
    hold.release();
    EXPECT_NO_THROW(blockingWait(std::move(action)));
    EXPECT_EQ(count(c.query), c.after);
  }
}

}  // namespace
}  // namespace zelk
