/*
 * These tests run the trash and cache services against a real temporary folder and judge them by
 * what is left on disk: names, bytes, link targets and the exception thrown. The fixture works out
 * the package's paths but creates nothing, so each test writes the files it needs first. The
 * services' tasks are run to their end with blockingWait before anything is inspected. Many checks
 * compare a folder's whole listing, so a stray file fails them as surely as a missing one.
 */
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "project_store/persistence/project_cache_service.h"
#include "project_store/persistence/project_trash_service.h"
#include "support/async/blocking_wait.h"
#include "support/fake_clock.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

// Hidden and system entries are included so that leftovers cannot escape the exact comparisons,
// and sorting by name makes the order predictable. A folder that does not exist also gives an
// empty list, so emptiness alone does not prove the folder is there.
QStringList entriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class TrashAndCacheTest : public ::testing::Test {
 protected:
  QString root() const { return m_dir.path() + "/p.zelkproject"; }
  QString at(const QString& relative) const { return root() + "/" + relative; }
  ProjectPackage package() const { return ProjectPackage("p", root()); }

  // Declaration order matters: m_trash is built from package(), which reads m_dir, and from
  // m_clock, so both must be declared before it.
  QTemporaryDir m_dir;
  // The clock hands out local time on purpose: the record is expected to hold the same instant in
  // UTC, 05:06:07.008Z, whatever the machine's time zone.
  testing::FakeClock m_clock{DateTime::utcFromFields(2024, 3, 4, 5, 6, 7, 8).toLocal()};
  ProjectTrashService m_trash{package(), m_clock};
};

TEST_F(TrashAndCacheTest, MoveToTrashMovesTheFileAndWritesItsRecord) {
  writeTextFile(at("assets/images/a.png"), "picture");
  const QString trashed = blockingWait(m_trash.moveToTrash(at("assets/images/a.png")));

  // The pattern accepts a lower-case version 4 UUID and captures it, since the id is random and
  // the record's name and contents have to repeat it.
  const auto match = QRegularExpression("^" + QRegularExpression::escape(at("trash/files/")) +
                                        "([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})\\.png$")
                         .match(trashed);
  ASSERT_TRUE(match.hasMatch()) << trashed.toStdString();
  const QString id = match.captured(1);
  EXPECT_EQ(readTextFile(trashed), "picture");
  EXPECT_FALSE(fs::exists(at("assets/images/a.png")));
  // The record sorts before "files" for any id: even one starting with f has a hex digit or a
  // hyphen next, and those come before the i.
  EXPECT_EQ(entriesOf(at("trash")), (QStringList{id + ".json", "files"}));
  // Comparing bytes pins the key order and the absence of whitespace as well as the values;
  // originalPath and trashPath are relative to the package root.
  EXPECT_EQ(readTextFile(at("trash/" + id + ".json")),
            ("{\"id\":\"" + id + "\",\"originalPath\":\"assets/images/a.png\",\"trashPath\":\"trash/files/" + id +
             ".png\",\"entityId\":null,\"deletedAt\":\"2024-03-04T05:06:07.008Z\"}")
                .toUtf8());
}

TEST_F(TrashAndCacheTest, TheTrashFileKeepsOnlyTheLastExtension) {
  const std::pair<QString, QString> cases[] = {
      {"notes", ""}, {"archive.tar.gz", ".gz"}, {".env", ""}, {"Scene One.MD", ".MD"}};
  for (const auto& [name, extension] : cases) {
    writeTextFile(at("assets/" + name), "x");
    const QString trashed = blockingWait(m_trash.moveToTrash(at("assets/" + name)));
    const QString fileName = QFileInfo(trashed).fileName();
    // A UUID takes 36 characters, so archive.tar.gz must give 36 + 3 = 39. The ending alone would
    // also accept a name that kept .tar.gz.
    EXPECT_EQ(fileName.size(), 36 + extension.size()) << name.toStdString();
    EXPECT_TRUE(fileName.endsWith(extension)) << name.toStdString();
  }
}

TEST_F(TrashAndCacheTest, AFileOutsideThePackageIsRefusedAndNothingChanges) {
  writeTextFile(m_dir.path() + "/outside.png", "x");
  writeTextFile(m_dir.path() + "/p.zelkproject-copy/a.png", "x");  // shares the root's name as a prefix
  writeTextFile(at("assets/a.png"), "x");
  QDir().mkpath(m_dir.path() + "/elsewhere");
  writeTextFile(m_dir.path() + "/elsewhere/b.png", "x");
  // This path lies inside the package by its text; only resolving the link shows that b.png is
  // elsewhere.
  ASSERT_TRUE(QFile::link(m_dir.path() + "/elsewhere", at("assets/linked")));

  // The third path climbs from assets to the root and then out of it, reaching outside.png. The
  // root itself is refused too, as it is not a file within the package.
  for (const QString& path : {m_dir.path() + "/outside.png", m_dir.path() + "/p.zelkproject-copy/a.png",
                              at("assets/../../outside.png"), root(), at("assets/linked/b.png")}) {
    try {
      blockingWait(m_trash.moveToTrash(path));
      ADD_FAILURE() << "moved " << path.toStdString();
    } catch (const TrashSourceOutsideProjectError& error) {
      EXPECT_EQ(error.message(), "must be inside project");
      EXPECT_EQ(error.name(), "source");
      // The error carries the path as the caller gave it, with its ".." parts and links
      // unresolved.
      EXPECT_EQ(error.invalidValue(), path);
    }
  }
  EXPECT_TRUE(fs::exists(m_dir.path() + "/outside.png"));
  EXPECT_TRUE(fs::exists(m_dir.path() + "/elsewhere/b.png"));
  // The refusal comes before the trash folder is made.
  EXPECT_FALSE(fs::exists(at("trash")));
}

TEST_F(TrashAndCacheTest, AFailedMoveLeavesNoRecord) {
  EXPECT_THROW(blockingWait(m_trash.moveToTrash(at("assets/missing.png"))), FileSystemException);
  // The destination folder may remain after a failed move, but no record may describe a file that
  // never arrived.
  EXPECT_EQ(entriesOf(at("trash")), QStringList{"files"});
  EXPECT_TRUE(entriesOf(at("trash/files")).isEmpty());
}

TEST_F(TrashAndCacheTest, RestoreRecreatesTheFolderButNeverReplacesAFile) {
  writeTextFile(at("assets/images/a.png"), "old");
  const QString trashed = blockingWait(m_trash.moveToTrash(at("assets/images/a.png")));
  // With the original folder gone, restore has to create it again before it can put the file back.
  QDir(at("assets/images")).removeRecursively();

  blockingWait(m_trash.restore(trashed, at("assets/images/a.png")));
  EXPECT_EQ(readTextFile(at("assets/images/a.png")), "old");
  EXPECT_FALSE(fs::exists(trashed));

  const QString again = blockingWait(m_trash.moveToTrash(at("assets/images/a.png")));
  writeTextFile(at("assets/images/a.png"), "made since");
  try {
    blockingWait(m_trash.restore(again, at("assets/images/a.png")));
    ADD_FAILURE() << "restored over a newer file";
  } catch (const FileSystemException& error) {
    EXPECT_EQ(error.kind(), FileSystemErrorKind::AlreadyExists);
  }
  EXPECT_EQ(readTextFile(at("assets/images/a.png")), "made since");
  // The refused restore leaves the trashed copy in place, so neither text is lost.
  EXPECT_EQ(readTextFile(again), "old");
}

TEST_F(TrashAndCacheTest, ClearEmptiesTheCacheFolderAndKeepsIt) {
  ProjectCacheService cache(package());
  // The package exists without a cache here: clearing must succeed and must not create the folder.
  QDir().mkpath(root());
  blockingWait(cache.clear());
  EXPECT_FALSE(fs::exists(at("cache")));

  writeTextFile(at("cache/thumbnails/a/b.png"), "x");
  writeTextFile(at("cache/.hidden"), "x");
  writeTextFile(at("cache/previews.json"), "x");
  writeTextFile(m_dir.path() + "/kept/file.txt", "x");
  ASSERT_TRUE(QFile::link(m_dir.path() + "/kept", at("cache/link")));
  blockingWait(cache.clear());
  // Checked separately because the listing below would be empty for a deleted folder too.
  EXPECT_TRUE(QDir(at("cache")).exists());
  EXPECT_TRUE(entriesOf(at("cache")).isEmpty());
  // A link is removed itself, never what it points to.
  EXPECT_EQ(readTextFile(m_dir.path() + "/kept/file.txt"), "x");
}

// A link in place of `cache` is never followed, wherever it leads: into
// another folder of the package, the package itself or out of it.
TEST_F(TrashAndCacheTest, ACacheThatIsALinkIsNotEmptied) {
  writeTextFile(m_dir.path() + "/documents/letter.txt", "x");
  writeTextFile(at("assets/images/a.png"), "picture");
  for (const QString& target : {at("assets"), root(), m_dir.path() + "/documents"}) {
    SCOPED_TRACE(target.toStdString());
    // Takes away the link from the pass before, not its target, as QFile::link fails when the name
    // is taken. On the first pass there is nothing to remove.
    QFile::remove(at("cache"));
    ASSERT_TRUE(QFile::link(target, at("cache")));
    EXPECT_THROW(blockingWait(ProjectCacheService(package()).clear()), PathEscapeException);
    EXPECT_EQ(readTextFile(m_dir.path() + "/documents/letter.txt"), "x");
    EXPECT_EQ(readTextFile(at("assets/images/a.png")), "picture");
    EXPECT_EQ(QFileInfo(at("cache")).symLinkTarget(), target);
  }
}

// A link in place of `trash` or `trash/files` would carry the file, and its
// record, somewhere else: out of the package or into another of its folders.
TEST_F(TrashAndCacheTest, ATrashThatIsALinkIsRefusedAndNothingMoves) {
  const QString elsewhere = m_dir.path() + "/elsewhere";
  struct Case {
    const char* name;
    QString link;
    QString target;
  };
  const Case cases[] = {
      {"trash out of the package", at("trash"), elsewhere},
      {"trash into the assets", at("trash"), at("assets")},
      {"trash files out of the package", at("trash/files"), elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous pass may have left a real folder or a link. The recursive removal deals with
    // the folder, and the remove after it with a link, which is not a directory that can be
    // removed as one.
    QDir(at("trash")).removeRecursively();
    QFile::remove(at("trash"));
    QDir(elsewhere).removeRecursively();
    QDir().mkpath(elsewhere);
    // Written again on each pass, after the cleanup, because removing recursively through a link
    // to assets can empty assets itself.
    writeTextFile(at("assets/images/a.png"), "picture");
    // For the trash/files case this makes a real trash folder to hold the link; for the others it
    // only ensures the root.
    QDir().mkpath(paths::dirName(c.link));
    ASSERT_TRUE(QFile::link(c.target, c.link));

    EXPECT_THROW(blockingWait(m_trash.moveToTrash(at("assets/images/a.png"))), PathEscapeException);
    EXPECT_EQ(readTextFile(at("assets/images/a.png")), "picture");
    // Had the link into assets been followed, a "files" folder or a record would show up here
    // beside "images".
    EXPECT_EQ(entriesOf(at("assets")), QStringList{"images"});
    EXPECT_EQ(entriesOf(elsewhere), QStringList{});
    EXPECT_EQ(QFileInfo(c.link).symLinkTarget(), c.target);
  }
}

}  // namespace
}  // namespace zelk
