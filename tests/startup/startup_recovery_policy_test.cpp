/*
 * Checks how a failure counter in a small JSON file picks the start-up mode. Each decision reads
 * the count, chooses normal for 0, safe for 1 and recovery from 2 on, and stores the count plus
 * one before the window exists; a healthy first frame sets it back to 0. A start that dies early
 * thus leaves its mark for the next one. The policy tests mostly drive the store directly, while
 * the bootstrap tests go through prepareBootstrap with temporary folders and a fake clock.
 */
#include "app/bootstrap/app_bootstrap.h"
#include "app/bootstrap/startup_recovery_policy.h"
#include "startup/error_hook_restorer.h"
#include "support/fake_clock.h"
#include "support/fifo_guard.h"
#include "support/sync_probe.h"
#include "support/ui_hold_meter.h"
#include "support/temp_folders.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace zelk {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

TEST(StartupRecoveryPolicy, CounterFileDecidesTheMode) {
  struct Case {
    const char* label;
    std::optional<QByteArray> file;  // none: no file at all
    // Mode, count after this start, and a flag that is still false for a stored 2 but true for a
    // stored 3.
    StartupRecoveryOutcome expected;
  };
  // The mode follows from the stored count, the expected number is one higher: 2.9 is cut to 2,
  // giving recovery and 3. 1e300 is held at 2147483647, and adding one must not overflow. Values
  // that are no number count as 0.
  const Case cases[] = {
      {"missing file", std::nullopt, {StartupMode::normal, 1, false}},
      {"one failure", QByteArray(R"({"consecutiveFailures": 1})"), {StartupMode::safe, 2, false}},
      {"two failures", QByteArray(R"({"consecutiveFailures":2})"), {StartupMode::recovery, 3, false}},
      {"three failures", QByteArray(R"({"consecutiveFailures":3})"), {StartupMode::recovery, 4, true}},
      {"real number truncated", QByteArray(R"({"consecutiveFailures":2.9})"), {StartupMode::recovery, 3, false}},
      {"null counts as zero", QByteArray(R"({"consecutiveFailures":null})"), {StartupMode::normal, 1, false}},
      {"key absent", QByteArray(R"({"other":5})"), {StartupMode::normal, 1, false}},
      {"an array", QByteArray("[1,2,3]"), {StartupMode::normal, 1, false}},
      {"not JSON", QByteArray("garbage{"), {StartupMode::normal, 1, false}},
      {"text value", QByteArray(R"({"consecutiveFailures":"5"})"), {StartupMode::normal, 1, false}},
      {"beyond the integer range", QByteArray(R"({"consecutiveFailures":1e300})"),
       {StartupMode::recovery, 2147483647, true}},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("state/startup.json");
    // In the missing-file case the state folder is absent too, so the store has to create it when
    // it writes.
    if (c.file) writeTextFile(path, *c.file);
    const StartupFailureStore store(path);
    const StartupRecoveryOutcome outcome =
        StartupRecoveryPolicy::decide([&] { return store.read(); }, [&](const StartupFailureState& s) { store.write(s); });
    EXPECT_EQ(outcome, c.expected) << c.label;
    // Compares exact bytes: the count is written back in compact form, even where the input had a
    // space after the colon.
    EXPECT_EQ(readTextFile(path),
              QByteArray("{\"consecutiveFailures\":") + QByteArray::number(c.expected.consecutiveFailures) + "}")
        << c.label;
  }
}

// Runs one complete decision, including the write, so a second call on the same store sees a count
// one higher.
StartupRecoveryOutcome decideWith(const StartupFailureStore& store) {
  return StartupRecoveryPolicy::decide([&] { return store.read(); },
                                       [&](const StartupFailureState& s) { store.write(s); });
}

TEST(StartupRecoveryPolicy, CountsBelowZeroCountAsZero) {
  // -0.5 is cut to 0. The last two lie below the range of int and must become 0 too, not wrap
  // round to some positive count.
  for (const char* stored : {"-5", "-1", "-0.5", "-2147483648", "-9223372036854775808", "-1e300"}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("startup.json");
    writeTextFile(path, QByteArray(R"({"consecutiveFailures":)") + stored + "}");
    EXPECT_EQ(decideWith(StartupFailureStore(path)), (StartupRecoveryOutcome{StartupMode::normal, 1, false})) << stored;
    // Parsing alone already gives 0, so other readers of the state never meet a negative count
    // either.
    EXPECT_EQ(StartupFailureState::fromJsonString(std::string(R"({"consecutiveFailures":)") + stored + "}"),
              StartupFailureState{0})
        << stored;
  }
}

TEST(StartupRecoveryPolicy, ADamagedCounterReadsAsItsBackup) {
  struct Case {
    const char* label;
    // No value means the file is absent, an empty QByteArray that it exists with no bytes; both
    // lead to the backup.
    std::optional<QByteArray> file;  // none: no file at all
    std::optional<QByteArray> backup;
    StartupRecoveryOutcome expected;
  };
  const QByteArray two(R"({"consecutiveFailures":2})");
  // The backup serves only when the main file is absent or unreadable: an empty file beside a
  // backup of 2 gives recovery and 3, while a sound 0 beside the same backup gives normal and 1.
  const Case cases[] = {
      {"empty file", QByteArray(), two, {StartupMode::recovery, 3, false}},
      {"torn file", QByteArray(R"({"consecutiveFai)"), two, {StartupMode::recovery, 3, false}},
      {"killed between the renames", std::nullopt, QByteArray(R"({"consecutiveFailures":1})"),
       {StartupMode::safe, 2, false}},
      {"empty file without a backup", QByteArray(), std::nullopt, {StartupMode::normal, 1, false}},
      {"damaged backup too", QByteArray(), QByteArray("{"), {StartupMode::normal, 1, false}},
      {"sound file wins over its backup", QByteArray(R"({"consecutiveFailures":0})"), two,
       {StartupMode::normal, 1, false}},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("state/startup.json");
    if (c.file) writeTextFile(path, *c.file);
    if (c.backup) writeTextFile(path + ".bak", *c.backup);
    EXPECT_EQ(decideWith(StartupFailureStore(path)), c.expected) << c.label;
    // Whichever file supplied the count, the new one goes to the main file, which is sound again
    // afterwards.
    EXPECT_EQ(readTextFile(path),
              QByteArray("{\"consecutiveFailures\":") + QByteArray::number(c.expected.consecutiveFailures) + "}")
        << c.label;
  }
}

TEST(StartupRecoveryPolicy, ReplacesTheCounterThroughARenameAndKeepsThePreviousOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath("state/startup.json");
  const StartupFailureStore store(path);
  store.write(StartupFailureState{1});
  // A second name for the file: a write in place would change it too.
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("held")).constData()), 0);
  // The rename gives the path a new file holding 2. The hard link still names the old one, so it
  // must keep 1, and the previous count becomes the backup.
  store.write(StartupFailureState{2});
  EXPECT_EQ(readTextFile(path), QByteArray(R"({"consecutiveFailures":2})"));
  EXPECT_EQ(readTextFile(dir.filePath("held")), QByteArray(R"({"consecutiveFailures":1})"));
  EXPECT_EQ(readTextFile(path + ".bak"), QByteArray(R"({"consecutiveFailures":1})"));
  EXPECT_FALSE(QFile::exists(path + ".tmp"));

  // A damaged file is replaced, but not kept in place of the sound backup.
  writeTextFile(path, "");
  // The main file is empty here. Moving it to .bak as usual would lose the last sound count, so
  // the backup must still hold 1.
  store.recordHealthyShutdown();
  EXPECT_EQ(readTextFile(path), QByteArray(R"({"consecutiveFailures":0})"));
  EXPECT_EQ(readTextFile(path + ".bak"), QByteArray(R"({"consecutiveFailures":1})"));

  // Both files have to go: a backup of 1 left behind would be read in place of the missing
  // counter, and the next start would be safe with 2 instead of normal with 1.
  store.reset();
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + ".bak"));
  EXPECT_EQ(decideWith(store), (StartupRecoveryOutcome{StartupMode::normal, 1, false}));
}

TEST(StartupRecoveryPolicy, StateFilesThatAreNotRegularFilesAreRefused) {
  const testing::ErrorHookRestorer restore;
  const testing::FakeClock clock(DateTime::utcFromFields(2024, 5, 6, 7, 8, 9));
  testing::TemporaryWellKnownFolders folders;
  const QString state = folders.applicationSupport() + "/ZelkTalvenor/state";
  QDir().mkpath(state);
  const QStringList fifos = {state + "/startup.json", state + "/startup-decision.json"};
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain open
  // would hang the start.
  for (const QString& fifo : fifos) ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  std::optional<BootstrapHandle> handle;
  // The handle is built inside the callback, hence the optional; the ASSERT below guards the
  // access to it.
  EXPECT_TRUE(testing::finishesWithoutBlocking([&] { handle.emplace(prepareBootstrap(folders, clock)); }, fifos));
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->outcome, (StartupRecoveryOutcome{StartupMode::normal, 1, false}));
  // The counter replaced the FIFO; the decision record was skipped.
  EXPECT_EQ(readTextFile(state + "/startup.json"), QByteArray(R"({"consecutiveFailures":1})"));
  struct stat info {};
  // lstat looks at the entry itself without opening it, so this check cannot block on the FIFO.
  ASSERT_EQ(::lstat(QFile::encodeName(state + "/startup-decision.json").constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  // A folder in place of the counter reads as 0 and cannot be replaced.
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("startup.json"));
  const StartupFailureStore store(dir.filePath("startup.json"));
  // The decision still reports 1 although nothing could be stored; a failing write does not stop
  // the start.
  EXPECT_EQ(decideWith(store), (StartupRecoveryOutcome{StartupMode::normal, 1, false}));
  EXPECT_TRUE(QFileInfo(dir.filePath("startup.json")).isDir());
}

TEST(StartupRecoveryPolicy, StoreFilesAndFailures) {
  QTemporaryDir dir;
  const QString path = dir.filePath("state/startup.json");
  const StartupFailureStore store(path);
  store.write(StartupFailureState{7});
  store.recordHealthyShutdown();
  EXPECT_EQ(readTextFile(path), QByteArray(R"({"consecutiveFailures":0})"));
  store.reset();
  EXPECT_FALSE(QFile::exists(path));
  // After a reset there is no file, which reads as 0, just like a first start.
  EXPECT_EQ(store.read().consecutiveFailures, 0);

  // A state folder that cannot be created (its parent is a file) is ignored.
  writeTextFile(dir.filePath("blocker"), "file");
  const StartupFailureStore blocked(dir.filePath("blocker/state/startup.json"));
  // The counter is a help, not a condition for starting, so a failed write must not throw.
  EXPECT_NO_THROW(blocked.write(StartupFailureState{3}));
  EXPECT_EQ(blocked.read().consecutiveFailures, 0);

  // The replacements stand in for every file operation.
  std::string memory;
  // In order: exists, read, write and delete. An empty string plays the missing file, so clearing
  // it makes the next read give 0.
  const StartupFailureStore inMemory(
      "unused", {[&] { return !memory.empty(); }, [&] { return memory; },
                 [&](const std::string& text) { memory = text; }, [&] { memory.clear(); }});
  inMemory.write(StartupFailureState{2});
  EXPECT_EQ(memory, R"({"consecutiveFailures":2})");
  EXPECT_EQ(inMemory.read().consecutiveFailures, 2);
  inMemory.reset();
  EXPECT_EQ(inMemory.read().consecutiveFailures, 0);
  // This text carries the type's name, unlike the decision file, which holds just the mode, such
  // as "safe".
  EXPECT_EQ(toString(StartupMode::recovery), QStringLiteral("StartupMode.recovery"));
}

TEST(AppBootstrap, DecisionFileHasExactBytes) {
  QTemporaryDir dir;
  // With 6 ms and 7 µs the time ends in .006007; a whole second, as in the next test, is written
  // with three digits as .000.
  testing::FakeClock clock(DateTime::utcFromFields(2024, 1, 2, 3, 4, 5, 6, 7));
  writeStartupDecision(dir.filePath("state"), {StartupMode::safe, 2, false}, clock);
  EXPECT_EQ(readTextFile(dir.filePath("state/startup-decision.json")),
            QByteArray(R"({"mode":"safe","attempt":2,"decidedAt":"2024-01-02T03:04:05.006007Z"})"));
}

TEST(AppBootstrap, StartsThatNeverDrawAFrameLeadToSafeModeAndAFrameResetsTheCounter) {
  testing::TemporaryWellKnownFolders folders;
  testing::FakeClock clock(DateTime::utcFromFields(2024, 5, 6, 7, 8, 9));
  const testing::ErrorHookRestorer restore;
  const QString state = folders.applicationSupport() + "/ZelkTalvenor/state";

  // No frame follows, so this start leaves 1 behind. The second reads 1 and is safe with 2, the
  // third reads 2 and is in recovery.
  prepareBootstrap(folders, clock);
  const BootstrapHandle second = prepareBootstrap(folders, clock);
  EXPECT_EQ(second.outcome, (StartupRecoveryOutcome{StartupMode::safe, 2, false}));
  EXPECT_EQ(readTextFile(state + "/startup-decision.json"),
            QByteArray(R"({"mode":"safe","attempt":2,"decidedAt":"2024-05-06T07:08:09.000Z"})"));
  EXPECT_TRUE(QFileInfo(folders.applicationSupport() + "/ZelkTalvenor/diagnostics/crash").absolutePath().size() > 0);

  BootstrapHandle third = prepareBootstrap(folders, clock);
  EXPECT_EQ(third.outcome.mode, StartupMode::recovery);
  bool drawn = false;
  QMainWindow window;
  // The callback refers to the handle and the flag; both are declared before the window and so
  // outlive it.
  onFirstFrame(&window, [&] {
    third.store.recordHealthyShutdown();
    drawn = true;
  });
  window.show();
  // Waiting this way runs the event loop, without which the window would never paint its first
  // frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return drawn; }, 5000));
  EXPECT_EQ(readTextFile(state + "/startup.json"), QByteArray(R"({"consecutiveFailures":0})"));
}

// On a slow disk the start, its healthy first frame and a reset wait on no
// flush: each count is in place when the call returns (a start that kills
// the process still counts), and reaches the disk from a worker.
TEST(AppBootstrap, TheCounterIsInPlaceAtOnceAndFlushedOffTheWindowsThread) {
  testing::TemporaryWellKnownFolders folders;
  testing::FakeClock clock(DateTime::utcFromFields(2024, 5, 6, 7, 8, 9));
  const testing::ErrorHookRestorer restore;
  const QString file = folders.applicationSupport() + "/ZelkTalvenor/state/startup.json";
  // Taken before the first start, since the check below looks for an increase and not for an
  // absolute number.
  const int flushedBefore = testing::SyncProbe::flushesOf(QStringLiteral("/startup.json"));
  testing::SyncProbe::SlowDisk slowDisk(testing::kSlowFlushDelay);

  std::optional<BootstrapHandle> handle;
  for (const int start : {1, 2}) {
    handle.emplace(prepareBootstrap(folders, clock));
    EXPECT_EQ(handle->outcome.consecutiveFailures, start);
    // Read straight after the call, with no event loop in between: the new count must be visible
    // before its slow flush ends.
    EXPECT_EQ(readTextFile(file), QByteArray(R"({"consecutiveFailures":)") + QByteArray::number(start) + "}");
  }
  EXPECT_EQ(readTextFile(file + ".bak"), QByteArray(R"({"consecutiveFailures":1})"));
  // The flush comes from another thread at some later time, so the test waits for it, up to 20
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return testing::SyncProbe::flushesOf(QStringLiteral("/startup.json")) > flushedBefore; }, 20000));
  handle->store.recordHealthyShutdown();
  EXPECT_EQ(readTextFile(file), QByteArray(R"({"consecutiveFailures":0})"));
  // "Reset configuration": after the writes, whatever their flushes do.
  handle->store.reset();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(file + ".bak"));
  // Gives work still under way two flush delays to end; a late write must not bring back the
  // deleted counter.
  QTest::qWait(int(2 * testing::kSlowFlushDelay.count()));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(handle->store.read().consecutiveFailures, 0);
  // No flush may have run on the test's own thread, which stands for the window's thread.
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList());
}

TEST(AppBootstrap, StateRootFallsBackToTheTemporaryFolder) {
  // Both the support and the documents folder are empty, so the resolved paths can only come from
  // the temporary one.
  class NoSupportFolders final : public WellKnownFolders {
   public:
    QString applicationSupport() const override { return {}; }
    QString documents() const override { return {}; }
    QString temporary() const override { return "/tmp/x"; }
  };
  const BootstrapDirectories directories = BootstrapDirectories::resolve(NoSupportFolders());
  EXPECT_EQ(directories.stateDirectory, QStringLiteral("/tmp/x/ZelkTalvenor/state"));
  EXPECT_EQ(directories.crashDirectory, QStringLiteral("/tmp/x/ZelkTalvenor/diagnostics/crash"));
}

}  // namespace
}  // namespace zelk
