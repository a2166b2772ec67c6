/*
 * Runs the fs functions against real temporary folders: how OS errors become FileSystemErrorKind
 * values, what readers and writers refuse, how links fare in copies and removals, and what gets
 * flushed. A test lays out its files first, then makes the call and looks at the tree or the
 * exception. Checks of a failure's kind go through kindOf. The flush tests need an FsyncRecorder
 * alive before the call, because it sees only flushes made during its life.
 */
#include "core/errors.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "fsync_recorder.h"
#include "support/fifo_guard.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace zelk {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

// Without a throw, ADD_FAILURE has already failed the test, so the Other returned after it cannot
// let a case that expects Other pass. Exceptions of other types go through to the caller.
FileSystemErrorKind kindOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileSystemException& error) {
    return error.kind();
  }
  ADD_FAILURE() << "no FileSystemException";
  return FileSystemErrorKind::Other;
}

TEST(FileSystem, OsErrorsMapToKinds) {
  const std::vector<std::pair<int, FileSystemErrorKind>> numbers = {
      {ENOENT, FileSystemErrorKind::NotFound},      {EACCES, FileSystemErrorKind::AccessDenied},
      {EEXIST, FileSystemErrorKind::AlreadyExists}, {ENOTEMPTY, FileSystemErrorKind::AlreadyExists},
      {EXDEV, FileSystemErrorKind::CrossDevice},    {EBUSY, FileSystemErrorKind::Busy},
      {ENOSPC, FileSystemErrorKind::NoSpace},       {EIO, FileSystemErrorKind::Other}};
  for (const auto& [number, kind] : numbers) EXPECT_EQ(fileSystemErrorKindFromErrno(number), kind) << number;

  QTemporaryDir dir;
  const QString root = dir.path();
  writeTextFile(root + "/full/a.txt", "a");
  EXPECT_EQ(kindOf([&] { fs::readFile(root + "/missing.txt"); }), FileSystemErrorKind::NotFound);
  // The system's rename refuses to move a folder into itself with EINVAL, which is expected to
  // have no kind of its own and land in Other.
  EXPECT_EQ(kindOf([&] { fs::renamePath(root + "/full", root + "/full/inside"); }), FileSystemErrorKind::Other);
  ::mkdir(QFile::encodeName(root + "/other").constData(), 0755);
  // Makes the target non-empty. POSIX rename may replace an empty folder, so without this file the
  // rename could succeed instead of giving ENOTEMPTY or EEXIST, which both map to AlreadyExists.
  writeTextFile(root + "/other/b.txt", "b");
  EXPECT_EQ(kindOf([&] { fs::renamePath(root + "/full", root + "/other"); }), FileSystemErrorKind::AlreadyExists);

  // kindOf drops the exception, so the read is repeated to look at its path and OS text. That it
  // throws is already required above.
  try {
    fs::readFile(root + "/missing.txt");
  } catch (const FileSystemException& error) {
    EXPECT_EQ(error.path(), root + "/missing.txt");
    EXPECT_FALSE(error.osMessage().isEmpty());
  }
}

// Whatever stands where a state file belongs, the reader answers at once:
// with the bytes of a regular file within its bound, else with the refusal
// callers take for damaged content.
TEST(FileSystem, ReaderRefusesAnythingButABoundedRegularFile) {
  QTemporaryDir dir;
  const QString root = dir.path();
  writeTextFile(root + "/small.json", "{}");
  // With a bound of 16, this file and the 17-byte one below show that the bound is inclusive: 16
  // bytes are read, 17 refused.
  writeTextFile(root + "/exact.json", QByteArray(16, 'x'));
  writeTextFile(root + "/large.json", QByteArray(17, 'x'));
  ASSERT_TRUE(testing::makeFifo(root + "/fifo.json"));
  ASSERT_TRUE(QFile::link(root + "/fifo.json", root + "/fifo-link.json"));
  ASSERT_TRUE(QFile::link(root + "/small.json", root + "/small-link.json"));
  // Reading /dev/zero never reaches an end, so with no bound only a check of the file's type can
  // stop the reader.
  ASSERT_TRUE(QFile::link("/dev/zero", root + "/device.json"));
  QDir().mkpath(root + "/folder.json");
  const struct {
    const char* name;
    qint64 bound;
    std::optional<QByteArray> read;  // none: refused
  } cases[] = {
      {"small.json", fs::kUnbounded, QByteArray("{}")},
      {"small-link.json", 16, QByteArray("{}")},
      {"exact.json", 16, QByteArray(16, 'x')},
      {"large.json", 16, std::nullopt},
      {"large.json", fs::kUnbounded, QByteArray(17, 'x')},
      {"fifo.json", fs::kUnbounded, std::nullopt},
      {"fifo-link.json", fs::kUnbounded, std::nullopt},
      {"device.json", fs::kUnbounded, std::nullopt},
      {"folder.json", fs::kUnbounded, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<QByteArray> read;
    bool refused = false;
    EXPECT_TRUE(testing::finishesWithoutBlocking(
        [&] {
          try {
            read = fs::readFile(root + "/" + c.name, c.bound);
          } catch (const fs::UnusableFileException&) {
            refused = true;
          }
        },
        {root + "/fifo.json"}));
    // Both outcomes are checked: large.json at bound 16 must leave `read` unset and set `refused`,
    // while exact.json must return its bytes with `refused` still false.
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(refused, !c.read.has_value());
  }

  // The writer that overwrites in place fails at once too, with no reader
  // on the other end, and leaves the FIFO where it is.
  EXPECT_TRUE(testing::finishesWithoutBlocking(
      [&] { EXPECT_THROW(fs::overwriteRegularFile(root + "/fifo.json", "{}"), FileSystemException); },
      {root + "/fifo.json"}));
  struct stat info {};
  // lstat does not follow links, so a link put in the FIFO's place would not pass for it.
  ASSERT_EQ(::lstat(QFile::encodeName(root + "/fifo.json").constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // Shorter than the 17 bytes already there, so the comparison also fails if an old tail is left
  // behind.
  fs::overwriteRegularFile(root + "/large.json", "new");
  EXPECT_EQ(fs::readFile(root + "/large.json"), QByteArray("new"));
}

TEST(FileSystem, WriteSyncedReplacesContent) {
  QTemporaryDir dir;
  const QString path = dir.filePath("state.json");
  fs::writeFileSynced(path, "first, and longer");
  // Six bytes over seventeen: without truncation, eleven bytes of the first text would follow the
  // second.
  fs::writeFileSynced(path, "second");
  EXPECT_EQ(fs::readFile(path), QByteArray("second"));
}

TEST(FileSystem, CopyFollowsLinksInsideTheTreeAndRefusesLinksOut) {
  QTemporaryDir dir;
  const QString root = dir.path();
  writeTextFile(root + "/src/a/one.txt", "one");
  writeTextFile(root + "/src/two.txt", "two");
  writeTextFile(root + "/outside/secret.txt", "secret");
  ASSERT_TRUE(QFile::link(root + "/src/two.txt", root + "/src/a/link-to-two.txt"));

  fs::copyRecursive(root + "/src", root + "/dst");
  EXPECT_EQ(readTextFile(root + "/dst/a/one.txt"), QByteArray("one"));
  EXPECT_EQ(readTextFile(root + "/dst/a/link-to-two.txt"), QByteArray("two"));

  // Added only after the first copy, which has to succeed and would be refused with this link in
  // the tree.
  ASSERT_TRUE(QFile::link(root + "/outside", root + "/src/escape"));
  EXPECT_EQ(kindOf([&] { fs::copyRecursive(root + "/src", root + "/dst2"); }), FileSystemErrorKind::AccessDenied);
  // The exception alone would not show that nothing was copied through the link before the
  // refusal.
  EXPECT_FALSE(QFile::exists(root + "/dst2/escape/secret.txt"));
}

TEST(FileSystem, RemoveDoesNotFollowLinks) {
  QTemporaryDir dir;
  const QString root = dir.path();
  writeTextFile(root + "/keep/precious.txt", "keep");
  writeTextFile(root + "/doomed/x/y.txt", "y");
  // A removal that followed this link would delete precious.txt, which lies outside the doomed
  // tree.
  ASSERT_TRUE(QFile::link(root + "/keep", root + "/doomed/link"));

  fs::removeRecursive(root + "/doomed");
  EXPECT_FALSE(fs::exists(root + "/doomed"));
  EXPECT_EQ(readTextFile(root + "/keep/precious.txt"), QByteArray("keep"));
  // The folder is already gone: removing a missing path is no error, so a removal can be repeated.
  EXPECT_NO_THROW(fs::removeRecursive(root + "/doomed"));
}

TEST(FileSystem, CreateDirectoriesRefusesANameHeldByAnythingButAFolder) {
  QTemporaryDir dir;
  const QString root = dir.path();
  writeTextFile(root + "/file", "x");
  // The target is never created, so a check that follows the link finds nothing, although the name
  // is taken.
  ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/dangling"));
  QDir().mkpath(root + "/real");
  ASSERT_TRUE(QFile::link(root + "/real", root + "/to-folder"));

  for (const QString& taken : {root + "/file", root + "/dangling"}) {
    EXPECT_EQ(kindOf([&] { fs::createDirectories(taken); }), FileSystemErrorKind::AlreadyExists)
        << taken.toStdString();
  }
  // Here a parent is the file. mkdir reports that as ENOTDIR, yet the kind expected is the same as
  // for the taken name itself.
  EXPECT_EQ(kindOf([&] { fs::createDirectories(root + "/file/below"); }), FileSystemErrorKind::AlreadyExists);
  for (const QString& folder : {root + "/real", root + "/to-folder", root + "/new/deeper"}) {
    EXPECT_NO_THROW(fs::createDirectories(folder)) << folder.toStdString();
    EXPECT_TRUE(fs::isDirectory(folder));
  }
}

TEST(FileSystem, CopiesAreOnTheDiskWhenTheCopyReturns) {
  QTemporaryDir dir;
  const QString root = dir.path();
  writeTextFile(root + "/src/a/one.txt", "one");
  writeTextFile(root + "/src/two.txt", "two");
  QDir().mkpath(root + "/src/empty");
  QDir().mkpath(root + "/out");

  // Created after the sources are laid out, so only what the two copies flush is listed.
  const testing::FsyncRecorder recorder;
  fs::copyRecursive(root + "/src", root + "/out/dst");
  fs::copyRecursive(root + "/src/two.txt", root + "/single.txt");
  // Folders count as well as files: flushing a file does not make its entry in the folder durable,
  // so "out" must be flushed for "out/dst" to last.
  for (const char* copied : {"out/dst", "out/dst/a", "out/dst/a/one.txt", "out/dst/two.txt", "out/dst/empty",
                             "out", "single.txt", ""}) {
    EXPECT_TRUE(recorder.wasFlushed(root + "/" + copied)) << copied;
  }
  // The source is only read. This also shows that the recorder tells paths apart.
  EXPECT_FALSE(recorder.wasFlushed(root + "/src/two.txt"));
}

TEST(FileSystem, FailedFlushesAreReported) {
  struct Case {
    const char* name;
    const char* failing;  // relative to the temporary folder
    std::function<void(const QString&)> action;
  };
  const std::vector<Case> cases = {
      {"folder", "src", [](const QString& root) { fs::syncDirectory(root + "/src"); }},
      {"written file", "state.json", [](const QString& root) { fs::writeFileSynced(root + "/state.json", "{}"); }},
      {"copied file", "copy.txt",
       [](const QString& root) { fs::copyFileSynced(root + "/src/a/one.txt", root + "/copy.txt"); }},
      {"file of a copied tree", "dst/a/one.txt",
       [](const QString& root) { fs::copyRecursive(root + "/src", root + "/dst"); }},
      {"folder of a copied tree", "dst/a",
       [](const QString& root) { fs::copyRecursive(root + "/src", root + "/dst"); }},
      {"parent of a copied tree", "", [](const QString& root) { fs::copyRecursive(root + "/src", root + "/dst"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    writeTextFile(dir.path() + "/src/a/one.txt", "one");
    testing::FsyncRecorder recorder;
    // Matched against the name the descriptor has when it is flushed; a flush under a temporary
    // name, before a rename, would not fail.
    recorder.failFor(dir.path() + "/" + c.failing);
    try {
      c.action(dir.path());
      ADD_FAILURE() << "the failed flush went unnoticed";
    } catch (const FileSystemException& error) {
      EXPECT_TRUE(error.operation().startsWith("Cannot flush")) << error.message().toStdString();
      // The C library's text for EIO, which the recorder's fsync sets: errno must reach the
      // exception unchanged by any cleanup in between.
      EXPECT_EQ(error.osMessage(), "Input/output error");
    }
  }
}

}  // namespace
}  // namespace zelk
