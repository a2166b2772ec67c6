// Faction banners and era pictures copied into the package and named by the
// entity's row: what is refused before anything is written, what an import
// leaves on disk, which replaced pictures it deletes, and where a stored
// path is found once the package has moved.
#include "assets/assets_fixture.h"
#include "core/async/worker_pool.h"
#include "features/bible/application/bible_image_importer.h"
#include "support/fold_write_hold.h"

#include <QDir>

namespace zelk::testing {
namespace {

// The twin entities, told apart by their rows.
struct PictureKind {
  // Names the failing kind in the test's trace.
  const char* name;
  const BibleImageKind& kind;
  // Table and key go into the SQL as text, since SQLite binds values but not identifiers.
  const char* table;
  const char* key;
  const char* folder;
};

// Tests refer to these by position: 0 is the faction, 1 the era.
const PictureKind kPictureKinds[] = {
    {"faction", BibleImageKind::faction(), "factions", "asset_id", "faction_images"},
    {"era", BibleImageKind::era(), "timeline_eras", "id", "era_images"},
};

// Gives the tests one set of helpers for both entities. Setup writes through the open session,
// while checks read the package from outside with the shell, so they see what was really saved.
class BibleImageTest : public AssetsProjectTest {
 protected:
  // The other columns get values so that comparing whole rows would reveal an import that blanks
  // or rewrites them. The picture path is left unset.
  void addFaction(const QString& id) {
    session->database().execute(
        QStringLiteral("INSERT INTO factions (asset_id, project_id, name, description, ideology, status, "
                       "headquarters) VALUES (?, ?, 'Salt Guild', 'd', 'i', 's', 'h')"),
        {id, projectId()});
  }
  void addEra(const QString& id) {
    session->database().execute(
        QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, description, order_index, start_label) "
                       "VALUES (?, ?, 'Dawn', 'd', 4, 'Year 0')"),
        {id, projectId()});
  }
  void add(const PictureKind& kind, const QString& id) {
    // Wrapped in QLatin1String to compare the text; comparing the bare pointers would not.
    if (QLatin1String(kind.table) == QLatin1String("factions")) {
      addFaction(id);
    } else {
      addEra(id);
    }
  }
  // The file's time stamp comes from the fixture's clock, read when the importer asks for it, so
  // tests can work out the exact name in advance.
  BibleImageImporter importer(const PictureKind& kind) {
    return BibleImageImporter(kind.kind, session,
                              [this] { return pictureClock.nowUtc().microsecondsSinceEpoch(); });
  }
  QString import(const PictureKind& kind, const QString& id, const QString& source) {
    return blockingWait(importer(kind).importFromFile(id, source));
  }
  // Turns a ZelkException into "type: message", so a table can hold the expected failure as one
  // string. An empty result means that the import succeeded.
  QString failureOf(const PictureKind& kind, const QString& id, const QString& source) {
    try {
      import(kind, id, source);
    } catch (const ZelkException& error) {
      return error.typeName() + QStringLiteral(": ") + error.message();
    }
    return {};
  }
  // Only builds the path. The folder itself appears with the first import, which the refusal test
  // relies on.
  QString folder(const PictureKind& kind) const {
    return package->assetsDirectory() + QLatin1Char('/') + QLatin1String(kind.folder);
  }
  QStringList files(const PictureKind& kind) const { return QDir(folder(kind)).entryList(QDir::Files, QDir::Name); }
  // The whole row as the `sqlite3` shell reads it.
  QString row(const PictureKind& kind, const QString& id) {
    return query(*package, QStringLiteral("SELECT * FROM %1 WHERE %2 = '%3';")
                               .arg(QLatin1String(kind.table), QLatin1String(kind.key), id));
  }
  // A row without a picture reads as an empty string.
  QString storedPicture(const PictureKind& kind, const QString& id) {
    return query(*package, QStringLiteral("SELECT image_path FROM %1 WHERE %2 = '%3';")
                               .arg(QLatin1String(kind.table), QLatin1String(kind.key), id));
  }
  // Sets the path behind the importer's back, to stage rows that an earlier import or another
  // place could have left.
  void store(const PictureKind& kind, const QString& id, const QString& path) {
    session->database().execute(
        QStringLiteral("UPDATE %1 SET image_path = ? WHERE %2 = ?").arg(QLatin1String(kind.table), QLatin1String(kind.key)),
        {path, id});
  }
};

// Walks one entity through four imports, checking the file's name, the row and what remains in the
// folder after a replacement.
TEST_F(BibleImageTest, APictureIsCopiedNamedByTheKeyAndReplacesTheEntitysOwnPreviousCopy) {
  for (const PictureKind& kind : kPictureKinds) {
    SCOPED_TRACE(kind.name);
    add(kind, QStringLiteral("k1"));
    const QString before = row(kind, QStringLiteral("k1"));
    // The suffix is in capitals here, while the copy's name is expected to end in "png".
    const QString flag = picture(QStringLiteral("Flag.PNG"));
    const std::int64_t at = pictureClock.nowUtc().microsecondsSinceEpoch();
    const QString named = folder(kind) + QStringLiteral("/k1_%1.%2");
    const QString first = named.arg(at).arg(QStringLiteral("png"));
    EXPECT_EQ(import(kind, QStringLiteral("k1"), flag), first);
    EXPECT_EQ(storedPicture(kind, QStringLiteral("k1")), first);
    EXPECT_EQ(readTextFile(first), readTextFile(flag));
    EXPECT_TRUE(QFile::exists(flag)) << "the source stays";
    // With the new path cut out, the row must equal the one read before the import.
    EXPECT_EQ(row(kind, QStringLiteral("k1")).replace(first, QString()), before) << "only image_path changes";

    // Five microseconds on, the second copy is named at + 5, and the first is deleted because the
    // row no longer names it.
    pictureClock.advanceMicroseconds(5);
    const QString second = import(kind, QStringLiteral("k1"), picture(QStringLiteral("other.jpg")));
    EXPECT_EQ(second, named.arg(at + 5).arg(QStringLiteral("jpg")));
    EXPECT_EQ(storedPicture(kind, QStringLiteral("k1")), second);
    EXPECT_EQ(files(kind), QStringList{QFileInfo(second).fileName()}) << "the first copy is deleted";

    // The clock stands still: the name is taken, so the next free one is
    // used and the picture just written is never deleted.
    const QString third = import(kind, QStringLiteral("k1"), picture(QStringLiteral("third.png")));
    // The name taken at at + 5 ends in jpg, so the png of the same moment is still free and no
    // step is needed.
    EXPECT_EQ(third, named.arg(at + 5).arg(QStringLiteral("png")));
    const QString fourth = import(kind, QStringLiteral("k1"), picture(QStringLiteral("fourth.png")));
    // Now the png of at + 5 exists too, so the number moves on to at + 6.
    EXPECT_EQ(fourth, named.arg(at + 6).arg(QStringLiteral("png")));
    EXPECT_EQ(files(kind), QStringList{QFileInfo(fourth).fileName()});
    pictureClock.advanceMicroseconds(100);
  }
}

TEST_F(BibleImageTest, RefusalsComeInTheirOrderAndWriteNothing) {
  addFaction(QStringLiteral("f1"));
  addEra(QStringLiteral("e1"));
  // A path at which nothing was ever created.
  const QString missing = m_root.path() + QStringLiteral("/gone.png");
  const QString flag = picture(QStringLiteral("Flag.png"));
  // Both unknown-id rows also give a missing source, and the message names the id, which fixes the
  // order of those two checks. Ids belong to their own table: a faction's id is unknown as an era.
  const struct {
    const char* name;
    const PictureKind& kind;
    QString id;
    QString source;
    QString failure;
  } refused[] = {
      {"a tiff", kPictureKinds[0], "f1", picture("scan.tiff"), "ArgumentError: Unsupported image extension: .tiff"},
      {"a text", kPictureKinds[1], "e1", picture("notes.TXT"), "ArgumentError: Unsupported image extension: .txt"},
      {"no extension", kPictureKinds[0], "f1", picture("scan"), "ArgumentError: Unsupported image extension: "},
      // An unknown id is reported before the source is looked at.
      {"an unknown faction", kPictureKinds[0], "nope", missing,
       "StateError: Unknown faction for image import: nope"},
      {"an unknown era", kPictureKinds[1], "nope", missing, "StateError: Unknown era for image import: nope"},
      {"a faction id given as an era", kPictureKinds[1], "f1", flag, "StateError: Unknown era for image import: f1"},
      {"a missing source", kPictureKinds[0], "f1", missing, "StateError: Source image does not exist: " + missing},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failureOf(c.kind, c.id, c.source), c.failure);
    EXPECT_FALSE(QFileInfo::exists(folder(c.kind))) << "the folder is not made";
  }
  EXPECT_EQ(storedPicture(kPictureKinds[0], QStringLiteral("f1")), QString());
  EXPECT_EQ(storedPicture(kPictureKinds[1], QStringLiteral("e1")), QString());
}

TEST_F(BibleImageTest, OnlyAPictureOfThePackagesOwnFolderIsDeletedAndAMissingOneIsNoError) {
  const PictureKind& faction = kPictureKinds[0];
  addFaction(QStringLiteral("f1"));
  // The user's own file, which happens to be what the row names.
  const QString outside = picture(QStringLiteral("outside.png"));
  // Another folder that differs only in letter case is another folder here.
  const QString cased = package->assetsDirectory() + QStringLiteral("/Faction_Images");
  QDir().mkpath(cased);
  writeTextFile(cased + QStringLiteral("/f1_1.png"), "kept");
  // In the last row the file never existed, so "kept" is false from the start; what counts there
  // is that the import goes through without an error.
  const struct {
    const char* name;
    QString stored;
    bool kept;
  } previous[] = {
      {"outside the package", outside, true},
      {"a folder of another case", cased + "/f1_1.png", true},
      {"already gone", folder(faction) + "/f1_2.png", false},
  };
  for (const auto& c : previous) {
    SCOPED_TRACE(c.name);
    // Makes the case's path the previous picture, the one an import would consider deleting.
    store(faction, QStringLiteral("f1"), c.stored);
    // Moves the clock so that the copies made in this loop get different numbers.
    pictureClock.advanceMicroseconds(10);
    const QString made = import(faction, QStringLiteral("f1"), picture(QStringLiteral("new.png")));
    EXPECT_EQ(storedPicture(faction, QStringLiteral("f1")), made);
    EXPECT_EQ(QFile::exists(c.stored), c.kept);
  }
}

TEST_F(BibleImageTest, AKeyThatIsNoFileNameStaysInsideTheFolder) {
  const PictureKind& faction = kPictureKinds[0];
  // Used unchanged in a file name, this key would lead out of the folder.
  addFaction(QStringLiteral("../x"));
  const QString made = import(faction, QStringLiteral("../x"), picture(QStringLiteral("flag.gif")));
  // The slash becomes an underscore while the dots stay, harmless without a separator after them.
  // The digits are the fixture clock's microseconds.
  EXPECT_EQ(made, folder(faction) + QStringLiteral("/.._x_1735689600000007.gif"));
  EXPECT_TRUE(QFile::exists(made));
  EXPECT_EQ(storedPicture(faction, QStringLiteral("../x")), made);
  // An unchanged key would have put the file here: faction_images/../x_… is a file directly in the
  // assets folder.
  EXPECT_EQ(QDir(package->assetsDirectory()).entryList(QDir::Files), QStringList{});
}

// The copy is made before the row is written, so a refused row means the new file has to be
// removed again. The old picture may go only once the row has been saved.
TEST_F(BibleImageTest, AFailingSaveLeavesNoNewFileAndTheOldPicture) {
  for (const PictureKind& kind : kPictureKinds) {
    SCOPED_TRACE(kind.name);
    add(kind, QStringLiteral("k1"));
    const QString first = import(kind, QStringLiteral("k1"), picture(QStringLiteral("one.png")));
    // Created after the first import, since it refuses any update of the table and would have
    // stopped that one as well.
    session->database().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE UPDATE ON %1 "
                                               "BEGIN SELECT RAISE(ABORT, 'row refused'); END")
                                    .arg(QLatin1String(kind.table)));
    // Gives the second copy a name of its own, so that a leftover would show up beside the first.
    pictureClock.advanceMicroseconds(1);
    EXPECT_TRUE(failureOf(kind, QStringLiteral("k1"), picture(QStringLiteral("two.png"))).contains("row refused"));
    EXPECT_EQ(files(kind), QStringList{QFileInfo(first).fileName()});
    EXPECT_EQ(storedPicture(kind, QStringLiteral("k1")), first);
  }
}

// The copy runs on a worker; the row is read again when the picture is set,
// so a reorder or a rename made meanwhile stays, and a row deleted meanwhile
// keeps no orphaned copy.
TEST_F(BibleImageTest, EditsMadeWhileThePictureIsCopiedAreKept) {
  for (const PictureKind& kind : kPictureKinds) {
    SCOPED_TRACE(kind.name);
    add(kind, QStringLiteral("k1"));
    // A column the import has no business with; an import that wrote back a whole row read earlier
    // would undo the edit to it.
    const QString column = QLatin1String(kind.table) == QLatin1String("factions") ? QStringLiteral("ideology")
                                                                                 : QStringLiteral("order_index");
    const QString update = QStringLiteral("UPDATE %1 SET %2 = '9' WHERE %3 = 'k1'")
                               .arg(QLatin1String(kind.table), column, QLatin1String(kind.key));
    // The call runs up to its first wait and returns a task, leaving this thread free to edit the
    // row in the meantime.
    QCoro::Task<QString> running = importer(kind).importFromFile(QStringLiteral("k1"), picture(QStringLiteral("a.png")));
    session->database().execute(update);
    // Read after the edit, so a stale value written back by the import would differ from it.
    QString before = row(kind, QStringLiteral("k1"));
    const QString stored = blockingWait(std::move(running));
    // On a loaded machine the worker can finish before the import first
    // waits, and the import then sets the path before the edit is made.
    EXPECT_EQ(row(kind, QStringLiteral("k1")).replace(stored, QString()), before.replace(stored, QString()))
        << "only image_path changes";
    EXPECT_EQ(storedPicture(kind, QStringLiteral("k1")), stored);

    pictureClock.advanceMicroseconds(1);
    running = importer(kind).importFromFile(QStringLiteral("k1"), picture(QStringLiteral("b.png")));
    // The row goes while the second copy is being made, so there is nothing left to name the new
    // file.
    session->database().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 'k1'")
                                    .arg(QLatin1String(kind.table), QLatin1String(kind.key)));
    try {
      blockingWait(std::move(running));
      ADD_FAILURE() << "the row is gone";
    } catch (const StateError& error) {
      // The error names the key that could not be found.
      EXPECT_TRUE(error.message().endsWith(QStringLiteral("k1"))) << error.message().toStdString();
    }
    // The earlier picture remains: a failed import removes just what it wrote itself.
    EXPECT_EQ(files(kind), QStringList{QFileInfo(stored).fileName()}) << "the new copy is not left behind";
    pictureClock.advanceMicroseconds(100);
  }
}

TEST_F(BibleImageTest, ReadingGivesTheStoredPictureOrNoneAndFindsAMovedPackagesOwnFile) {
  addFaction(QStringLiteral("f1"));
  addEra(QStringLiteral("e1"));
  // Reads the row anew at every call, so it sees what store() has just set.
  const auto faction = [this] { return blockingWait(FactionImageCard::read(session, QStringLiteral("f1"))); };
  // Reading an unknown id gives no picture, where importing for one throws a StateError.
  EXPECT_EQ(blockingWait(FactionImageCard::read(session, QStringLiteral("nope"))), std::nullopt);
  EXPECT_EQ(blockingWait(TimelineEraImageCard::read(session, QStringLiteral("nope"))), std::nullopt);
  EXPECT_EQ(faction(), std::nullopt) << "an empty path";
  EXPECT_EQ(blockingWait(TimelineEraImageCard::read(session, QStringLiteral("e1"))), std::nullopt);

  // The package owns f1_5.png, while f1_6.png lies in another project's folder with the same
  // trailing folders. The table below plays the two against each other.
  const QString own = folder(kPictureKinds[0]);
  QDir().mkpath(own);
  writeTextFile(own + QStringLiteral("/f1_5.png"), "own");
  const QString other = m_root.path() + QStringLiteral("/Old/Saga/assets/faction_images");
  QDir().mkpath(other);
  writeTextFile(other + QStringLiteral("/f1_6.png"), "still there");
  // A path that still exists is used as it stands. One that is gone is looked up by file name in
  // the package if it ended in assets/faction_images, with either kind of slash:
  // Gone/assets/faction_images/f1_5.png becomes the package's f1_5.png. With no such file, as for
  // f1_7.png, or from a folder of another name, the stored path comes back unchanged.
  const struct {
    const char* name;
    QString stored;
    QString read;
  } cases[] = {
      {"moved away", m_root.path() + "/Gone/assets/faction_images/f1_5.png", own + "/f1_5.png"},
      {"written on Windows", "D:\\Saga\\assets\\faction_images\\f1_5.png", own + "/f1_5.png"},
      {"still at its place", other + "/f1_6.png", other + "/f1_6.png"},
      {"gone everywhere", m_root.path() + "/Gone/assets/faction_images/f1_7.png",
       m_root.path() + "/Gone/assets/faction_images/f1_7.png"},
      {"gone from another folder", m_root.path() + "/Gone/pictures/f1_5.png", m_root.path() + "/Gone/pictures/f1_5.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(kPictureKinds[0], QStringLiteral("f1"), c.stored);
    EXPECT_EQ(faction(), c.read);
  }

  // A re-rooted picture is the package's own: a new import replaces it.
  store(kPictureKinds[0], QStringLiteral("f1"), m_root.path() + "/Gone/assets/faction_images/f1_5.png");
  import(kPictureKinds[0], QStringLiteral("f1"), picture(QStringLiteral("new.png")));
  // The row named a file under Gone; what was deleted is the package's file that this path
  // resolves to.
  EXPECT_FALSE(QFile::exists(own + QStringLiteral("/f1_5.png")));
  // Not named by the row any more and outside the package, so the import leaves it alone.
  EXPECT_TRUE(QFile::exists(other + QStringLiteral("/f1_6.png")));
}

// The copy is made on a worker; the row then waits for a fold write holding
// the gate as a coroutine does, not on the window's thread.
TEST_F(BibleImageTest, TheRowWaitsForAHeldFoldWriteWithoutHoldingTheWindow) {
  for (const PictureKind& kind : kPictureKinds) {
    SCOPED_TRACE(kind.name);
    add(kind, QStringLiteral("k1"));
    BibleImageImporter importing = importer(kind);
    // Takes the write gate before the import starts, so the row's write is bound to find it held.
    FoldWriteHold fold(session->database());
    QCoro::Task<QString> running = importing.importFromFile(QStringLiteral("k1"), picture(QStringLiteral("flag.png")));
    // The copy ends and what awaited it goes on, up to the row's write.
    async::settleWorkers(std::chrono::seconds(5));
    // The copy is already on disk while the row is still empty, so the import is stopped between
    // its two steps.
    ASSERT_EQ(files(kind).size(), 1);
    // Reaching this line with the hold still in force shows that the import gave the thread back
    // instead of blocking on the gate.
    EXPECT_TRUE(fold.holding()) << "the row's write held the window until the fold's write ended";
    EXPECT_EQ(storedPicture(kind, QStringLiteral("k1")), QString());
    // Must come before the wait below, since the import cannot finish while the gate is held.
    fold.release();
    const QString stored = blockingWait(std::move(running));
    EXPECT_EQ(storedPicture(kind, QStringLiteral("k1")), stored);
    EXPECT_EQ(files(kind), QStringList{QFileInfo(stored).fileName()});
  }
}

}  // namespace
}  // namespace zelk::testing
