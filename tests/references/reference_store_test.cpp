// The reference store: imports copied into the open package and refused for
// content it already holds, the primary flag per owner and type, listings,
// stored texts read back, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <thread>

#include "core/crypto/crypto.h"
#include "core/errors.h"
#include "database/project/daos/reference_dao.h"
#include "database/project/models/consistency_review_model.h"
#include "database/project/project_database.h"
#include "features/references/application/reference_import_service.h"
#include "features/references/data/flushed_hashing_copy.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/sync_probe.h"
#include "support/thrown.h"
#include "support/ui_hold_meter.h"

namespace zelk::testing {
namespace {

// Checks ReferenceImportService and the ReferenceDao below it against a real SQLite file and real
// folders in a temporary directory. source() writes an input file, import() runs one import to its
// end, and filesOutsideSources() and primaries() read back what is on disk and in the table.
// Failures are forced with SQLite triggers or the service's after-copy hook, and the file listing
// then shows what stayed behind. Times come from a FakeClock, so they move only when a test
// advances it. packageRoot and database are initialised from dir, so dir must stay declared before
// them.
class ReferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Kept in a custom location, not named after the project id.
    ASSERT_TRUE(QDir().mkpath(packageRoot));
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/sources")));
  }

  // Opening for writing truncates, so a second call with the same name replaces the bytes. The
  // file is closed when the method returns, and an import can read the whole of it from then on.
  QString source(const QString& name, const QByteArray& bytes) {
    const QString path = dir.path() + QStringLiteral("/sources/") + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  ReferenceModel import(const QString& id, const QString& path, std::optional<QString> owner = std::nullopt,
                        ReferenceType type = ReferenceType::face, bool primary = false, std::int64_t priority = 0) {
    // Each call makes its own service, so nothing passes from one import to the next except
    // through the database, the package folder and the clock.
    ReferenceImportService service(database, packageRoot, clock);
    return blockingWait(service.importFile({.name = QStringLiteral("Ref ") + id,
                                            .ownerAssetId = std::move(owner),
                                            .primary = primary,
                                            .projectId = QStringLiteral("p1"),
                                            .referenceId = id,
                                            .sourcePath = path,
                                            .type = type,
                                            .description = {},
                                            .priority = priority}));
  }

  // Returns the message of the expected failure, so a test can compare the whole text that a user
  // would see.
  QString importFailure(const QString& id, const QString& path, std::optional<QString> owner = std::nullopt,
                        ReferenceType type = ReferenceType::face) {
    return failureOf<ZelkException>([&] { import(id, path, std::move(owner), type); });
  }

  // Every file below the temporary folder except the sources, relative.
  QStringList filesOutsideSources() const {
    QStringList files;
    // Hidden files are included, so a leftover temporary file whose name starts with a dot would
    // be listed as well.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = QDir(dir.path()).relativeFilePath(it.next());
      // The prefix also covers the files SQLite keeps beside its database, such as a journal,
      // whose presence depends on the moment.
      if (!path.startsWith(QStringLiteral("sources/")) && !path.startsWith(QStringLiteral("project.db"))) {
        files << path;
      }
    }
    // The iterator promises no order, so the list is sorted before tests compare it.
    files.sort();
    return files;
  }

  // The ids are sorted, so the result does not depend on the order in which the DAO lists rows.
  QStringList primaries() {
    QStringList ids;
    for (const db::Reference& row : database.referenceDao().list(QStringLiteral("p1"))) {
      if (row.primaryReference()) ids << row.id();
    }
    ids.sort();
    return ids;
  }

  QTemporaryDir dir;
  QString packageRoot = dir.path() + QStringLiteral("/Elsewhere/Saga");
  FakeClock clock;
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
};

TEST_F(ReferenceStoreTest, AnUnownedImportIsCopiedIntoItsOwnPackageAndStoredRelative) {
  const QString path = source(QStringLiteral("pose.png"), "body bytes");
  const ReferenceModel model = import(QStringLiteral("r1"), path, std::nullopt, ReferenceType::fullBody);

  // The path is built from the owner, or "unowned" without one, then the type, then the id and the
  // source's name: r1 and pose.png give r1_pose.png.
  EXPECT_EQ(model.filePath, QStringLiteral("assets/references/unowned/fullBody/r1_pose.png"));
  EXPECT_EQ(model.contentHash, sha256Hex("body bytes"));
  EXPECT_EQ(model.createdAt, clock.nowUtc());
  QFile copy(packageRoot + QStringLiteral("/assets/references/unowned/fullBody/r1_pose.png"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("body bytes"));
  // The listing must hold exactly this one file, so a temporary copy left behind would fail here.
  EXPECT_EQ(filesOutsideSources(), QStringList{QStringLiteral("Elsewhere/Saga/assets/references/unowned/fullBody/r1_pose.png")});
  const std::optional<db::Reference> row = database.referenceDao().byId(QStringLiteral("r1"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->filePath(), model.filePath);
  EXPECT_EQ(row->type(), QStringLiteral("fullBody"));
  EXPECT_EQ(row->source(), QStringLiteral("imported"));
  // Reading the row back must give the very model the import returned, so a field lost or changed
  // on its way into the table shows up.
  EXPECT_EQ(ReferenceModel::fromRow(*row), model);
}

// The copy and its digest, whether the kernel copies the bytes (a regular
// file, empty, within one block or over several with a remainder) or they
// pass through a buffer (a pipe, which the kernel does not copy).
TEST_F(ReferenceStoreTest, TheImportCopyHoldsTheSourceBytesAndTheirDigest) {
  // 9 MiB and 7 bytes, 9437191 in all, so the copy cannot end on an even block.
  QByteArray large(9 * 1024 * 1024 + 7, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919) >> 3);
  // The three passes share one target name, so from the second on the copy also has to replace an
  // existing file completely. The digest returned must be that of the source bytes, for an empty
  // file too.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("small"), large}) {
    const QString path = source(QStringLiteral("plain.bin"), bytes);
    const QString copy = dir.path() + QStringLiteral("/copy.bin");
    EXPECT_EQ(copyFileFlushedHashing(path, dir.path(), copy), sha256Hex(bytes)) << bytes.size();
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copied.readAll() == bytes) << bytes.size();
  }

  const QString pipe = dir.path() + QStringLiteral("/pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // Opening a named pipe for writing blocks until someone opens it for reading, so the writer
  // needs a thread of its own; the copy below is the reader.
  std::thread writer([&] {
    QFile end(pipe);
    if (end.open(QIODevice::WriteOnly)) end.write(large);
  });
  const QString copy = dir.path() + QStringLiteral("/piped.bin");
  const QString digest = copyFileFlushedHashing(pipe, dir.path(), copy);
  // The copy returns once it sees the end of the pipe, which comes when the writer closes it, so
  // this join has nothing long to wait for.
  writer.join();
  EXPECT_EQ(digest, sha256Hex(large));
  QFile copied(copy);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_TRUE(copied.readAll() == large);
}

TEST_F(ReferenceStoreTest, TheSameBytesAreRefusedUnderAnyOtherIdOwnerOrType) {
  const QString first = source(QStringLiteral("a.png"), "same bytes");
  import(QStringLiteral("r1"), first, QStringLiteral("hero"));
  // Only the file's name differs from the first source. The refusal therefore has to rest on the
  // content.
  const QString again = source(QStringLiteral("renamed.png"), "same bytes");
  // The attempts use the same owner and type, another owner, and no owner with another type. Each
  // must be refused, since the content is unique across the whole project and not just within one
  // owner's folder.
  const struct {
    std::optional<QString> owner;
    ReferenceType type;
  } cases[] = {{QStringLiteral("hero"), ReferenceType::face},
               {QStringLiteral("villain"), ReferenceType::face},
               {std::nullopt, ReferenceType::pose}};
  for (const auto& attempt : cases) {
    // The message names the reference that already holds the content, by name and id, and not the
    // one being imported.
    EXPECT_EQ(importFailure(QStringLiteral("r2"), again, attempt.owner, attempt.type),
              QStringLiteral("Reference already exists: Ref r1 (r1)"));
  }
  // After three refusals only the first file is there, so a refused import leaves no copy behind.
  EXPECT_EQ(filesOutsideSources(), QStringList{QStringLiteral("Elsewhere/Saga/assets/references/hero/face/r1_a.png")});
  EXPECT_FALSE(database.referenceDao().byId(QStringLiteral("r2")));

  // Other bytes under the same base name and owner are a reference of their own.
  import(QStringLiteral("r3"), source(QStringLiteral("a.png"), "other bytes"), QStringLiteral("hero"));
  EXPECT_TRUE(QFileInfo::exists(packageRoot + QStringLiteral("/assets/references/hero/face/r3_a.png")));
}

TEST_F(ReferenceStoreTest, ReimportingUnderTheSameIdReplacesTheRow) {
  const QString path = source(QStringLiteral("a.png"), "bytes");
  import(QStringLiteral("r1"), path);
  // Moves the time between the imports, so the check below can tell a new creation time from a
  // kept one.
  clock.advanceMilliseconds(5000);
  // The content is already stored, but under this same id, so it does not count as a duplicate.
  // The priority changes from 0 to 7 to show that the row was rewritten.
  const ReferenceModel again = import(QStringLiteral("r1"), path, std::nullopt, ReferenceType::face, false, 7);

  const std::vector<db::Reference> rows = database.referenceDao().list(QStringLiteral("p1"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().priority(), 7);
  EXPECT_EQ(rows.front().createdAt().toUtc(), again.createdAt);
  // A repeated import takes the current time as its creation time; that of the first import is not
  // carried over.
  EXPECT_EQ(again.createdAt, clock.nowUtc());
}

TEST_F(ReferenceStoreTest, PrimaryIsOnePerOwnerAndType) {
  import(QStringLiteral("hero-face-1"), source(QStringLiteral("1"), "1"), QStringLiteral("hero"), ReferenceType::face, true);
  import(QStringLiteral("hero-hair"), source(QStringLiteral("2"), "2"), QStringLiteral("hero"), ReferenceType::hair, true);
  import(QStringLiteral("other-face"), source(QStringLiteral("3"), "3"), QStringLiteral("other"), ReferenceType::face, true);
  import(QStringLiteral("unowned-face"), source(QStringLiteral("4"), "4"), std::nullopt, ReferenceType::face, true);
  import(QStringLiteral("hero-face-2"), source(QStringLiteral("5"), "5"), QStringLiteral("hero"), ReferenceType::face, true);

  // The last import took the flag from hero-face-1, which has the same owner and type. The other
  // three keep theirs: one differs in type, one in owner, and one has no owner.
  EXPECT_EQ(primaries(), (QStringList{"hero-face-2", "hero-hair", "other-face", "unowned-face"}));

  // Another type than the reference's own: refused, the previous primary kept.
  ReferenceDao& dao = database.referenceDao();
  EXPECT_EQ(failureOf<StateError>([&] {
              dao.setPrimary(QStringLiteral("hero"), QStringLiteral("p1"), QStringLiteral("hero-face-1"),
                             ReferenceType::hair, clock.nowUtc());
            }),
            QStringLiteral("Reference does not match primary scope: hero-face-1"));
  // The old primary is checked after the refusal because the change has two parts, clearing the
  // old flag and setting the new one. A clear that outlived the refusal would leave the scope with
  // no primary at all.
  EXPECT_EQ(primaries(), (QStringList{"hero-face-2", "hero-hair", "other-face", "unowned-face"}));
  // An owned reference is outside the unowned scope.
  EXPECT_THROW(dao.setPrimary(std::nullopt, QStringLiteral("p1"), QStringLiteral("hero-face-1"), ReferenceType::face,
                              clock.nowUtc()),
               StateError);
  EXPECT_EQ(primaries(), (QStringList{"hero-face-2", "hero-hair", "other-face", "unowned-face"}));

  // Without this step the time of the change would equal that of the import, and the check of
  // updatedAt would prove nothing.
  clock.advanceMilliseconds(1000);
  dao.setPrimary(QStringLiteral("hero"), QStringLiteral("p1"), QStringLiteral("hero-face-1"), ReferenceType::face,
                 clock.nowUtc());
  // Within hero and face the flag moved from the second reference to the first; the other scopes
  // are untouched.
  EXPECT_EQ(primaries(), (QStringList{"hero-face-1", "hero-hair", "other-face", "unowned-face"}));
  EXPECT_EQ(dao.byId(QStringLiteral("hero-face-1"))->updatedAt().toUtc(), clock.nowUtc());
}

TEST_F(ReferenceStoreTest, ListGivesPrimaryFirstThenPriorityAndFilters) {
  import(QStringLiteral("low"), source(QStringLiteral("1"), "1"), QStringLiteral("hero"), ReferenceType::face, false, 1);
  import(QStringLiteral("high"), source(QStringLiteral("2"), "2"), QStringLiteral("hero"), ReferenceType::face, false, 9);
  import(QStringLiteral("main"), source(QStringLiteral("3"), "3"), QStringLiteral("hero"), ReferenceType::face, true, 0);
  import(QStringLiteral("hair"), source(QStringLiteral("4"), "4"), QStringLiteral("hero"), ReferenceType::hair, false, 5);
  import(QStringLiteral("loose"), source(QStringLiteral("5"), "5"), std::nullopt, ReferenceType::face, false, 3);

  const auto ids = [](const std::vector<db::Reference>& rows) {
    QStringList out;
    for (const db::Reference& row : rows) out << row.id();
    return out;
  };
  ReferenceDao& dao = database.referenceDao();
  // "main" comes first in spite of its priority 0, because the primary flag outranks priority. The
  // rest follow by falling priority, 9, 5, 3, 1, across owners and types.
  EXPECT_EQ(ids(dao.list(QStringLiteral("p1"))), (QStringList{"main", "high", "hair", "loose", "low"}));
  EXPECT_EQ(ids(dao.list(QStringLiteral("p1"), QStringLiteral("hero"), ReferenceType::face)),
            (QStringList{"main", "high", "low"}));
  // No owner means no owner filter here, so the hair reference of "hero" is found. In setPrimary
  // the same empty optional means the scope of references without an owner.
  EXPECT_EQ(ids(dao.list(QStringLiteral("p1"), std::nullopt, ReferenceType::hair)), QStringList{"hair"});
  EXPECT_TRUE(dao.list(QStringLiteral("p2")).empty());
}

TEST_F(ReferenceStoreTest, StoredTextsThatNameNoValueReadAsOtherAndImported) {
  // Stored names must match exactly: a capital letter, a trailing space or an empty text is enough
  // to fall back. In the last case "linkedAsset" is a source but not a type, so the two columns
  // are read independently.
  const struct {
    const char* type;
    const char* source;
    ReferenceType readType;
    ReferenceSource readSource;
  } cases[] = {{"fullBody", "generated", ReferenceType::fullBody, ReferenceSource::generated},
               {"FullBody", "", ReferenceType::other, ReferenceSource::imported},
               {"face ", "Generated", ReferenceType::other, ReferenceSource::imported},
               {"linkedAsset", "linkedAsset", ReferenceType::other, ReferenceSource::linkedAsset}};
  for (const auto& c : cases) {
    // Each case inserts the same id, so the row of the case before has to go first.
    database.execute(QStringLiteral("DELETE FROM \"references\""));
    // Plain SQL is used because the typed model could not carry texts that name no value.
    database.execute(QStringLiteral("INSERT INTO \"references\" (id, project_id, type, source, name, file_path, "
                                    "created_at, updated_at) VALUES ('x', 'p1', ?, ?, 'n', 'f', 0, 0)"),
                     {QString::fromLatin1(c.type), QString::fromLatin1(c.source)});
    const ReferenceModel model = ReferenceModel::fromRow(*database.referenceDao().byId(QStringLiteral("x")));
    EXPECT_EQ(model.type, c.readType) << c.type;
    EXPECT_EQ(model.source, c.readSource) << c.source;
  }
}

TEST_F(ReferenceStoreTest, RulesForAssetLeaveOutDisabledRulesAndReviewsAreStoredByName) {
  // One rule for each reason to be kept or left out: enabled for this asset, disabled for this
  // asset, and enabled for another. Only "on" may come back.
  database.execute(QStringLiteral(
      "INSERT INTO consistency_rules (id, asset_id, type, description, severity, enabled) VALUES "
      "('on', 'hero', 't', 'd', 's', 1), ('off', 'hero', 't', 'd', 's', 0), ('else', 'villain', 't', 'd', 's', 1)"));
  const std::vector<db::ConsistencyRule> rules = database.referenceDao().rulesForAsset(QStringLiteral("hero"));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules.front().id(), QStringLiteral("on"));

  ReferenceDao& dao = database.referenceDao();
  // The review is saved twice under one id, so the second save has to replace the first and not
  // add a row.
  dao.saveReview({QStringLiteral("rev"), QStringLiteral("out"), QStringLiteral("hero"),
                  ConsistencyReviewStatus::notReviewed, QStringLiteral("first"), std::nullopt});
  dao.saveReview({QStringLiteral("rev"), QStringLiteral("out"), QStringLiteral("hero"),
                  ConsistencyReviewStatus::reviewRequired, QStringLiteral("second"), std::nullopt});
  dao.saveReviewItem({QStringLiteral("item"), QStringLiteral("rev"), QStringLiteral("on"),
                      ConsistencyReviewStatus::reviewRequired, QStringLiteral("n")});
  // Joining the columns into one text shows the statuses as they are stored, as names and not
  // numbers. A single row with "second" also proves that the earlier review was replaced.
  const auto rows = database.query(QStringLiteral(
      "SELECT r.status || '|' || r.notes || '|' || i.status FROM consistency_reviews r JOIN consistency_review_items i "
      "ON i.review_id = r.id"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().at(0).text(), QStringLiteral("reviewRequired|second|reviewRequired"));
}

TEST_F(ReferenceStoreTest, TwoRowsOfOneDigestStillRefuseThatContentAndAcceptOthers) {
  const QString path = source(QStringLiteral("a.png"), "twice stored");
  import(QStringLiteral("r1"), path);
  // A merged database: a second row with the same digest.
  database.execute(QStringLiteral("INSERT INTO \"references\" SELECT 'r1-copy', project_id, owner_asset_id, type, "
                                  "source, 'Copy', file_path, description, priority, primary_reference, enabled, "
                                  "content_hash, created_at, updated_at FROM \"references\" WHERE id = 'r1'"));

  // Either of the two rows may be the one named in the message, so only its beginning is compared.
  EXPECT_TRUE(importFailure(QStringLiteral("r2"), path).startsWith(QStringLiteral("Reference already exists: ")));
  // The row under the import's own id is no obstacle, as in a plain repeated import, but the copy
  // has another id and still refuses the content. Here the message can only name the copy.
  EXPECT_EQ(importFailure(QStringLiteral("r1"), path), QStringLiteral("Reference already exists: Copy (r1-copy)"));
  import(QStringLiteral("r3"), source(QStringLiteral("b.png"), "fresh"));
  EXPECT_TRUE(database.referenceDao().byId(QStringLiteral("r3")));
}

TEST_F(ReferenceStoreTest, OwnerAndReferenceIdsThatAreNotOnePlainNameAreRefusedBeforeAnythingIsWritten) {
  const QString path = source(QStringLiteral("a.png"), "bytes");
  // The owner becomes a folder name, so it may hold no separator of either kind, no drive colon
  // and no dot name. The last entry is an owner that is given but empty; unlike an absent owner,
  // it is refused.
  for (const QString& owner : {QStringLiteral("../../x"), QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"),
                              QStringLiteral("a\\b"), QStringLiteral("C:"), QStringLiteral("/abs"), QString()}) {
    EXPECT_THROW(import(QStringLiteral("r1"), path, owner), ArgumentError) << owner.toStdString();
  }
  // The reference id starts the file's name, so it falls under the same rule.
  EXPECT_THROW(import(QStringLiteral("../r1"), path), ArgumentError);
  EXPECT_TRUE(filesOutsideSources().isEmpty()) << filesOutsideSources().join(u' ').toStdString();
  // Not even the folders may exist, which shows that the names are checked before anything is
  // created.
  EXPECT_FALSE(QFileInfo::exists(packageRoot + QStringLiteral("/assets")));
  EXPECT_TRUE(database.referenceDao().list(QStringLiteral("p1")).empty());

  // A valid owner is stored as given.
  EXPECT_EQ(import(QStringLiteral("r1"), path, QStringLiteral("hero 1")).ownerAssetId, QStringLiteral("hero 1"));
}

TEST_F(ReferenceStoreTest, AMissingSourceFailsWithNothingWritten) {
  // The failure names the path as the caller gave it, and it comes before the package gets its
  // first folder.
  EXPECT_EQ(importFailure(QStringLiteral("r1"), dir.path() + QStringLiteral("/sources/none.png")),
            QStringLiteral("Reference source file not found: ") + dir.path() + QStringLiteral("/sources/none.png"));
  EXPECT_FALSE(QFileInfo::exists(packageRoot + QStringLiteral("/assets")));
}

TEST_F(ReferenceStoreTest, FailuresAfterTheCopyLeaveNoFile) {
  const QString path = source(QStringLiteral("a.png"), "bytes");
  {
    ReferenceImportService service(database, packageRoot, clock);
    // The hook runs once the copy is made, so its exception stands for a failure between the copy
    // and the row.
    service.setAfterCopyHook([] { throw StateError(QStringLiteral("injected")); });
    EXPECT_EQ(failureOf<StateError>([&] {
                blockingWait(service.importFile({.name = QStringLiteral("n"),
                                                 .ownerAssetId = std::nullopt,
                                                 .primary = false,
                                                 .projectId = QStringLiteral("p1"),
                                                 .referenceId = QStringLiteral("r1"),
                                                 .sourcePath = path}));
              }),
              QStringLiteral("injected"));
  }
  EXPECT_TRUE(filesOutsideSources().isEmpty()) << filesOutsideSources().join(u' ').toStdString();

  // The row refused by the database after the copy was renamed.
  database.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"references\" "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The error comes from the database layer and its type does not matter here, only that the
  // import fails.
  EXPECT_ANY_THROW(import(QStringLiteral("r1"), path));
  // By now the copy had its final name, so cleaning up temporary files would not be enough: the
  // placed file has to be removed too.
  EXPECT_TRUE(filesOutsideSources().isEmpty()) << filesOutsideSources().join(u' ').toStdString();
  EXPECT_TRUE(database.referenceDao().list(QStringLiteral("p1")).empty());
}

// On a slow disk the import's folders, its copy, its rename and the flush
// of its folder run on workers: the caller's thread (the window's, in the
// app) waits for none of them. The database's own commits are its own
// matter and not counted here. A row refused after the file was put in
// place takes the file away again, and two imports of one picture at once
// still keep one.
TEST_F(ReferenceStoreTest, AnImportOnASlowDiskLeavesEveryFlushToWorkersAndARefusedRowNoFile) {
  // Lists what the measured thread itself flushed, without the database's files and without the
  // temporary folder in which they lie. What remains would be a flush of the import on the
  // caller's thread, so the tests expect an empty list.
  const auto packageFlushes = [this](const SyncProbe::SlowDisk& disk) {
    QStringList flushed = disk.flushedByItsThread();
    flushed.removeIf([this](const QString& file) {
      return file.contains(QStringLiteral("/project.db")) || file == dir.path();
    });
    return flushed;
  };
  // The cases build on one another: they share a database and a package, so each expected list
  // also holds the files of earlier cases. The refused third case ends with the same list as the
  // second.
  const struct {
    const char* name;
    const char* id;
    std::optional<QString> owner;
    ReferenceType type;
    bool refused;
    QStringList files;
  } cases[] = {
      {"into new folders", "r1", std::nullopt, ReferenceType::face, false,
       {"Elsewhere/Saga/assets/references/unowned/face/r1_r1.png"}},
      {"into an owner's new folder", "r2", QStringLiteral("hero"), ReferenceType::body, false,
       {"Elsewhere/Saga/assets/references/hero/body/r2_r2.png", "Elsewhere/Saga/assets/references/unowned/face/r1_r1.png"}},
      {"a row the database refuses", "r3", QStringLiteral("hero"), ReferenceType::hair, true,
       {"Elsewhere/Saga/assets/references/hero/body/r2_r2.png", "Elsewhere/Saga/assets/references/unowned/face/r1_r1.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::fromLatin1(c.id);
    // The bytes contain the id, so no case is refused for holding the content of another.
    const QString path = source(id + QStringLiteral(".png"), "bytes of " + QByteArray(c.id));
    if (c.refused) {
      database.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"references\" "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    // Starts after the source file and the trigger are written and ends with the pass, so only the
    // import's own flushes are slowed and recorded.
    SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
    if (c.refused) {
      EXPECT_ANY_THROW(import(id, path, c.owner, c.type));
    } else {
      EXPECT_EQ(import(id, path, c.owner, c.type).id, id);
    }
    EXPECT_EQ(packageFlushes(slowDisk), QStringList());
    EXPECT_EQ(filesOutsideSources(), c.files);
  }
  // The trigger would refuse the rows of the two imports below as well.
  database.execute(QStringLiteral("DROP TRIGGER refuse"));

  const QString same = source(QStringLiteral("same.png"), "the same bytes");
  // Both imports share this service, which must outlive their tasks because they work on it until
  // they finish.
  ReferenceImportService service(database, packageRoot, clock);
  const auto start = [&](const char* id) {
    return service.importFile({.name = QString::fromLatin1(id),
                               .ownerAssetId = std::nullopt,
                               .primary = false,
                               .projectId = QStringLiteral("p1"),
                               .referenceId = QString::fromLatin1(id),
                               .sourcePath = same});
  };
  SyncProbe::SlowDisk slowDisk(kSlowFlushDelay);
  // Both tasks start here, before either is awaited, so the two imports overlap. Run one after the
  // other, they would only show the ordinary refusal of a duplicate.
  QCoro::Task<ReferenceModel> both[] = {start("r4"), start("r5")};
  QStringList kept;
  QStringList refused;
  // Which import wins is not fixed, so both outcomes are collected and the checks follow from the
  // one that was kept.
  for (QCoro::Task<ReferenceModel>& task : both) {
    try {
      kept << blockingWait(std::move(task)).id;
    } catch (const StateError& error) {
      refused << error.message();
    }
  }
  EXPECT_EQ(packageFlushes(slowDisk), QStringList());
  ASSERT_EQ(kept.size(), 1) << refused.join(u' ').toStdString();
  const QString loser = kept.front() == QStringLiteral("r4") ? QStringLiteral("r5") : QStringLiteral("r4");
  // Each import uses its id as its name, so the winner's id fills both places in the message.
  EXPECT_EQ(refused, QStringList{QStringLiteral("Reference already exists: %1 (%1)").arg(kept.front())});
  // The rows are r1, r2 and the winner; r3 was refused earlier.
  EXPECT_EQ(database.referenceDao().list(QStringLiteral("p1")).size(), 3u);
  const QString folder = QStringLiteral("Elsewhere/Saga/assets/references/unowned/face/");
  EXPECT_TRUE(filesOutsideSources().contains(folder + kept.front() + QStringLiteral("_same.png")));
  // The loser may have made its copy before it was refused, so its file must be gone as well as
  // its row.
  EXPECT_FALSE(filesOutsideSources().contains(folder + loser + QStringLiteral("_same.png")));
}

TEST_F(ReferenceStoreTest, AFailedReimportKeepsTheFileOfTheRowInPlace) {
  const QString path = source(QStringLiteral("a.png"), "bytes");
  import(QStringLiteral("r1"), path);
  // The trigger refuses updates and not inserts, because importing again under a known id changes
  // the row that is already there.
  database.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON \"references\" "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_ANY_THROW(import(QStringLiteral("r1"), path));
  // Both imports lead to the same path, r1_a.png. Removing the placed file after a failure, as is
  // right for a new reference, would here take away the file that the surviving row still points
  // to.
  EXPECT_EQ(filesOutsideSources(), QStringList{QStringLiteral("Elsewhere/Saga/assets/references/unowned/face/r1_a.png")});
}

}  // namespace
}  // namespace zelk::testing
