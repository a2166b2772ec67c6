/*
 * Checks how state files survive interrupted writes and damage, using real files in temporary
 * folders. An atomic write leaves the new text in the file and the previous version beside it as
 * .bak; the recovery calls move that backup back, and a read with fallback turns to it when the
 * decoder throws the named exception type. Writes to one file take turns through a lock for that
 * file. The tests look at the folder contents as well as the results, since leftover or vanished
 * files are part of the behaviour.
 */
#include "core/errors.h"
#include "core/json/json.h"
#include "project_store/persistence/project_recovery_service.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

const ProjectRecoveryService& service() { return ProjectRecoveryService::instance(); }

// Hidden files are included and names are sorted, so a leftover temporary file shows up and whole
// listings can be compared.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicWrite, FirstWriteCreatesFoldersAndLaterWritesKeepThePreviousVersion) {
  QTemporaryDir dir;
  const QString file = dir.filePath("state/nested/projects.json");
  blockingWait(service().atomicWrite(QStringLiteral("first\n"), file));
  EXPECT_EQ(readTextFile(file), QByteArray("first\n"));
  // There was no earlier version to keep, so the first write leaves no .bak.
  EXPECT_EQ(entries(dir.filePath("state/nested")), QStringList{"projects.json"});

  blockingWait(service().atomicWrite(QStringLiteral("zweite · second\n"), file));
  EXPECT_EQ(readTextFile(file), QStringLiteral("zweite · second\n").toUtf8());
  EXPECT_EQ(readTextFile(file + ".bak"), QByteArray("first\n"));
  EXPECT_EQ(entries(dir.filePath("state/nested")), (QStringList{"projects.json", "projects.json.bak"}));
}

QCoro::Task<void> holdUntil(SharedFuture<void> release) { co_await release; }

TEST(AtomicWrite, TenWritesToOneFileLandInCallOrderWhateverThePathSpelling) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("store/sub");
  const QString file = dir.filePath("store/projects.json");
  // Three spellings of one path. The index i % 3 changes with each write, so neighbouring writes
  // never share a spelling and keep their order only if the lock treats all three as one file.
  const QStringList spellings = {file, dir.filePath("store/./projects.json"), dir.filePath("store/sub/../projects.json")};

  // Hold the file's write turn so that all ten writes are queued at once.
  Completer<void> release;
  auto holder = ProjectRecoveryService::writeLockFor(file).run([&] { return holdUntil(release.future()); });
  std::vector<QCoro::Task<void>> writes;
  for (int i = 1; i <= 10; ++i) {
    writes.push_back(service().atomicWrite(QStringLiteral("text %1").arg(i), spellings[i % spellings.size()]));
  }
  testing::drainEvents();
  // The drain gives the queued writes a chance to run; the file is still absent because the holder
  // has the turn.
  EXPECT_FALSE(QFile::exists(file));

  release.complete();
  blockingWait(std::move(holder));
  for (auto& write : writes) blockingWait(std::move(write));
  EXPECT_EQ(readTextFile(file), QByteArray("text 10"));
  EXPECT_EQ(readTextFile(file + ".bak"), QByteArray("text 9"));
  EXPECT_FALSE(QFile::exists(file + ".tmp"));
}

TEST(RecoveryFiles, RecoverIfInterruptedAndRestoreBackup) {
  QTemporaryDir dir;
  const QString file = dir.filePath("storage_locations.json");

  // A write cut off after the old file became the backup.
  writeTextFile(file + ".bak", "previous");
  // The half-written text is not taken as the file's content; recovery uses the complete backup.
  writeTextFile(file + ".tmp", "half written");
  service().recoverIfInterrupted(file);
  EXPECT_EQ(readTextFile(file), QByteArray("previous"));
  EXPECT_FALSE(QFile::exists(file + ".bak"));

  // With both present nothing moves.
  writeTextFile(file + ".bak", "older");
  service().recoverIfInterrupted(file);
  EXPECT_EQ(readTextFile(file), QByteArray("previous"));
  EXPECT_EQ(readTextFile(file + ".bak"), QByteArray("older"));

  EXPECT_TRUE(service().restoreBackup(file));
  EXPECT_EQ(readTextFile(file), QByteArray("older"));
  EXPECT_FALSE(QFile::exists(file + ".bak"));

  // The first restore used up the backup, so this one returns false and leaves the file alone.
  EXPECT_FALSE(service().restoreBackup(file));
  EXPECT_EQ(readTextFile(file), QByteArray("older"));
}

// A small state file: {"schemaVersion": 1, "name": ...}; a missing file reads
// as "none". Only unparsable text counts as unreadable.
QString decodeName(const QString& file) {
  if (!QFile::exists(file)) return QStringLiteral("none");
  const Json json = parseJson(readTextFile(file));
  // A missing schemaVersion reads as 0 and is refused too. The error is a StateError, not a
  // FormatException, so the read with fallback below does not turn to the backup for it.
  if (json.value("schemaVersion", 0) != 1) throw StateError(QStringLiteral("Unsupported schema version"));
  return QString::fromStdString(json.at("name").get<std::string>());
}

TEST(ReadWithFallback, ADamagedFileIsSetAsideAndTheBackupIsRead) {
  QTemporaryDir dir;
  const QString file = dir.filePath("projects.json");
  blockingWait(service().atomicWrite(QStringLiteral(R"({"schemaVersion":1,"name":"good"})"), file));
  blockingWait(service().atomicWrite(QStringLiteral(R"({"schemaVersion":1,"name":"newer"})"), file));
  writeTextFile(file, "{\"schemaVersion\":1,\"na");  // torn by a crash of another writer

  const auto read = service().readWithFallback<FormatException>(file, decodeName);
  EXPECT_EQ(read.value, QStringLiteral("good"));
  EXPECT_TRUE(read.fromBackup);
  const QStringList left = entries(dir.path());
  // Two files remain: the backup has become projects.json, and the damaged text is kept under a
  // new name.
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(left[0], QStringLiteral("projects.json"));
  EXPECT_TRUE(left[1].startsWith(QStringLiteral("projects.json.unreadable-")));
  EXPECT_EQ(readTextFile(dir.filePath(left[1])), QByteArray("{\"schemaVersion\":1,\"na"));
}

TEST(ReadWithFallback, WithoutBackupOrForOtherErrorsNothingChanges) {
  QTemporaryDir dir;
  const QString file = dir.filePath("projects.json");
  writeTextFile(file, "not json");
  EXPECT_THROW(service().readWithFallback<FormatException>(file, decodeName), FormatException);
  EXPECT_EQ(entries(dir.path()), QStringList{"projects.json"});

  writeTextFile(file, R"({"schemaVersion":2,"name":"future"})");
  writeTextFile(file + ".bak", R"({"schemaVersion":1,"name":"old"})");
  EXPECT_THROW(service().readWithFallback<FormatException>(file, decodeName), StateError);
  EXPECT_EQ(readTextFile(file), QByteArray(R"({"schemaVersion":2,"name":"future"})"));

  // An interrupted write is recovered first and is not a fall-back.
  QFile::remove(file);
  const auto read = service().readWithFallback<FormatException>(file, decodeName);
  // The decoder alone would answer "none" for a missing file, so "old" shows that recovery ran
  // before it.
  EXPECT_EQ(read.value, QStringLiteral("old"));
  EXPECT_FALSE(read.fromBackup);

  EXPECT_EQ(service().readWithFallback<FormatException>(dir.filePath("missing.json"), decodeName).value,
            QStringLiteral("none"));
}

}  // namespace
}  // namespace zelk
