// Binding reference images: the copy's name, the rows of the same type
// replaced with their files in one transaction, the refusals that copy
// nothing, and a failed transaction keeping the previous reference.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/async/worker_pool.h"
#include "core/errors.h"
#include "database/project/project_database.h"
#include "features/character/data/character_reference_binder.h"
#include "support/async/blocking_wait.h"
#include "support/fold_write_hold.h"
#include "support/fake_clock.h"
#include "support/thrown.h"

namespace zelk::testing {
namespace {

// Binds image files to a character's reference rows in a temporary project and checks the rows and
// the image folder afterwards. A bind copies the source into the folder under a name made from the
// character, the type and the clock, then replaces the rows of the same type. The character must
// exist first, which the setup takes care of. Rows and copies are rendered as short texts and
// lists, so one comparison covers the whole state and also reveals leftovers.
class CharacterReferenceBinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(assets + QStringLiteral("/character_references")));
    database.execute(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) "
                                    "VALUES ('c1', 'p1', 'Ada')"));
    // A fixed clock makes the names of copies predictable: its microseconds become the last part,
    // as in c1_face_1700000000000001.jpg.
    clock.set(DateTime::fromMicrosecondsSinceEpoch(1700000000000001, true));
  }
  // The default bytes are no real image. Binds of such files succeed, so the binder goes by the
  // extension and not by the content.
  QString file(const QString& path, const QByteArray& bytes = "img") {
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }
  // Writes a row directly, past the binder, so a test can choose its exact type text, path and
  // priority.
  void addRow(const QString& id, const QString& type, const QString& path, int priority) {
    database.execute(QStringLiteral("INSERT INTO character_references (id, character_id, type, file_path, priority) "
                                    "VALUES (?, 'c1', ?, ?, ?)"),
                     {id, type, path, priority});
  }
  // Renders each row as type, priority and bare file name, for example "Hair|1|c1_hair_2.png", in
  // order of priority and joined by commas.
  QString rows() {
    QStringList out;
    for (const auto& row : database.query(QStringLiteral("SELECT type, CAST(priority AS TEXT), file_path FROM character_references "
                                                         "ORDER BY priority, type"),
                                          {})) {
      out << row.at(0).text() + QLatin1Char('|') + row.at(1).text() + QLatin1Char('|') +
                 QFileInfo(row.at(2).text()).fileName();
    }
    return out.join(QLatin1Char(','));
  }
  // Lists plain files by name and leaves out subfolders. A folder that does not exist gives an
  // empty list.
  QStringList copies() {
    return QDir(binder.imageDirectory()).entryList(QDir::Files, QDir::Name);
  }
  QString bind(const QString& character, const QString& type, const QString& source) {
    return blockingWait(binder.bind(character, type, source));
  }

  // The order of these members matters: the paths come from the temporary folder, and the binder
  // is built from the database, the folder and the clock. Destruction runs in reverse, so the
  // database is closed before its folder is deleted.
  QTemporaryDir dir;
  QString assets = dir.path() + QStringLiteral("/Saga/assets");
  FakeClock clock;
  ProjectDatabase database{dir.path() + QStringLiteral("/project.db")};
  CharacterReferenceBinder binder{database, assets, clock};
};

TEST_F(CharacterReferenceBinderTest, ReplacesTheRowsOfTheSameTypeWithTheirFiles) {
  const QString oldFace = file(binder.imageDirectory() + QStringLiteral("/c1_face_1.png"));
  const QString hair = file(binder.imageDirectory() + QStringLiteral("/c1_hair_2.png"));
  // The stored type "face " has to match the bound type "Face", so types are compared without
  // outer spaces and letter case.
  addRow(QStringLiteral("r1"), QStringLiteral("face "), oldFace, 0);
  addRow(QStringLiteral("r2"), QStringLiteral("Hair"), hair, 1);
  const QString source = file(dir.path() + QStringLiteral("/in/Portrait.JPG"));

  const QString copy = bind(QStringLiteral("c1"), QStringLiteral("Face"), source);
  // The extension is put in small letters, so Portrait.JPG gives a copy ending in .jpg.
  EXPECT_EQ(copy, binder.imageDirectory() + QStringLiteral("/c1_face_1700000000000001.jpg"));
  // The new row gets priority 2, one above the highest before the bind, and not the 0 of the row
  // it replaces.
  EXPECT_EQ(rows(), QStringLiteral("Hair|1|c1_hair_2.png,Face|2|c1_face_1700000000000001.jpg"));
  EXPECT_EQ(copies(), QStringList({"c1_face_1700000000000001.jpg", "c1_hair_2.png"}));
  // The source is copied, not moved.
  EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(CharacterReferenceBinderTest, NamesCopiesAfterTheSlugAndRefusesWhatItCannotUse) {
  const QString png = file(dir.path() + QStringLiteral("/in/a.png"));
  // In names the type is trimmed, put in small letters, and other characters become underscores: "
  // Rüstung Teil " gives "r_stung_teil". A blank type leaves that part empty, hence the two
  // underscores in a row. A file called just ".png" counts as having no extension.
  const struct {
    const char* name;
    QString character;
    QString type;
    QString source;
    QString outcome;  // the copy's name, or the failure
  } cases[] = {
      {"blank type", "c1", "   ", png, "c1__1700000000000001.png"},
      {"letters outside a to z", "c1", " Rüstung Teil ", png, "c1_r_stung_teil_1700000000000001.png"},
      {"a text file", "c1", "Face", file(dir.path() + QStringLiteral("/in/notes.txt")),
       "Unsupported image extension: .txt"},
      {"no extension", "c1", "Face", file(dir.path() + QStringLiteral("/in/picture")),
       "Unsupported image extension: "},
      {"a dot file", "c1", "Face", file(dir.path() + QStringLiteral("/in/.png")), "Unsupported image extension: "},
      {"a missing source", "c1", "Face", dir.path() + QStringLiteral("/in/gone.png"),
       "Source image does not exist: " + dir.path() + "/in/gone.png"},
      {"an unknown character", "c9", "Face", png, "Unknown character for reference bind: c9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    database.execute(QStringLiteral("DELETE FROM character_references"));
    // Removing the folder as well means that a successful case also has to create it again.
    // Leftover copies or rows would upset the exact comparisons below.
    QDir(binder.imageDirectory()).removeRecursively();
    const auto failure = thrownBy<ZelkException>([&] { bind(c.character, c.type, c.source); });
    if (failure) {
      EXPECT_EQ(failure->message(), c.outcome);
      // The unknown character comes with a usable image, so this also shows that no copy is left
      // behind when the character is what fails.
      EXPECT_TRUE(copies().isEmpty());
      EXPECT_EQ(rows(), QString());
    } else {
      EXPECT_EQ(copies(), QStringList{c.outcome});
      // The row keeps the trimmed type with its own letters, while the file name uses the reduced
      // form. With no other rows the priority starts at 0.
      EXPECT_EQ(rows(), c.type.trimmed() + QStringLiteral("|0|") + c.outcome);
    }
  }
}

TEST_F(CharacterReferenceBinderTest, AFailedInsertKeepsThePreviousReferenceAndLeavesNoCopy) {
  const QString oldFace = file(binder.imageDirectory() + QStringLiteral("/c1_face_1.png"));
  addRow(QStringLiteral("r1"), QStringLiteral("Face"), oldFace, 0);
  // Only inserts are refused. A removal of the old row would succeed, so the row is still there
  // afterwards only if the whole change is rolled back.
  database.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON character_references "
                                  "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
  EXPECT_TRUE(thrownBy<std::exception>(
      [&] { bind(QStringLiteral("c1"), QStringLiteral("Face"), file(dir.path() + QStringLiteral("/in/a.png"))); }));
  EXPECT_EQ(rows(), QStringLiteral("Face|0|c1_face_1.png"));
  // The old file has to outlive the failure too, so it must not be deleted before the new row is
  // stored.
  EXPECT_EQ(copies(), QStringList{QStringLiteral("c1_face_1.png")});
}

TEST_F(CharacterReferenceBinderTest, LeavesFilesOutsideItsOwnFolderAlone) {
  // A folder whose name differs only in letter case is another folder here.
  const QString cased = file(assets + QStringLiteral("/Character_References/c1_face_1.png"));
  // A subfolder of the image folder does not count as the binder's own place either.
  const QString nested = file(binder.imageDirectory() + QStringLiteral("/old/c1_face_2.png"));
  addRow(QStringLiteral("r1"), QStringLiteral("Face"), cased, 0);
  addRow(QStringLiteral("r2"), QStringLiteral("face"), nested, 1);
  bind(QStringLiteral("c1"), QStringLiteral("Face"), file(dir.path() + QStringLiteral("/in/a.webp")));
  // Both rows, at 0 and 1, are replaced and the new one still gets 2, so the highest priority is
  // taken before they are removed.
  EXPECT_EQ(rows(), QStringLiteral("Face|2|c1_face_1700000000000001.webp"));
  EXPECT_TRUE(QFileInfo::exists(cased));
  EXPECT_TRUE(QFileInfo::exists(nested));
}

// The copy is made on a worker; the rows then wait for a fold write holding
// the gate as a coroutine does, not on the window's thread.
TEST_F(CharacterReferenceBinderTest, TheRowsWaitForAHeldFoldWriteWithoutHoldingTheThread) {
  const QString source = file(dir.path() + QStringLiteral("/in/Portrait.png"));
  // The hold has to be in place before the bind starts, or the rows could be written before it.
  FoldWriteHold fold(database);
  QCoro::Task<QString> running = binder.bind(QStringLiteral("c1"), QStringLiteral("Face"), source);
  // The copy ends and what awaited it goes on, up to the row's write.
  async::settleWorkers(std::chrono::seconds(5));
  // The copy is already there while the row is still missing, which places the wait between the
  // two steps.
  ASSERT_EQ(copies().size(), 1);
  EXPECT_TRUE(fold.holding()) << "the rows' write held the thread until the fold's write ended";
  EXPECT_EQ(rows(), QString());
  fold.release();
  // The bind can finish only after the release; waiting for it any earlier would block on the held
  // write.
  EXPECT_EQ(blockingWait(std::move(running)), binder.imageDirectory() + QStringLiteral("/c1_face_1700000000000001.png"));
  EXPECT_EQ(rows(), QStringLiteral("Face|0|c1_face_1700000000000001.png"));
}

}  // namespace
}  // namespace zelk::testing
