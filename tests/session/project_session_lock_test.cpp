/*
 * Checks the lock file that keeps a project open in one session at a time: how it is written and
 * released, and when a lock left behind by another session may be taken over. The lock tests write
 * a lock file by hand or through a first lock, tell a fake probe which processes live, and then
 * acquire. A takeover moves the old file into a folder below recovery before the new lock is
 * written, so the tests look at both places. The fake clock sets the time that ages are measured
 * against, which is why files get their modification time set to match it. Races are staged
 * without threads, by a probe and a clock that act on the lock file when the lock calls them. The
 * last test asks the platform's real probe about real processes.
 */
#include "core/errors.h"
#include "core/platform/process_probe.h"
#include "project_store/persistence/project_session_lock.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_clock.h"
#include "support/fake_process_probe.h"
#include "support/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

// The process id in locks that the tests write by hand. The fake probe takes it for ended until
// setAlive is called for it.
constexpr std::int64_t kOwner = 4242;

// Gives a file the modification time `ms` milliseconds since the epoch.
void setModifiedMs(const QString& file, std::int64_t ms) {
  // Splits milliseconds into whole seconds and nanoseconds: 1,500 becomes 1 s and 500,000,000 ns.
  // The pair is given twice because utimensat takes the access time first and the modification
  // time second.
  const timespec times[2] = {{ms / 1000, (ms % 1000) * 1'000'000}, {ms / 1000, (ms % 1000) * 1'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

class SessionLockTest : public ::testing::Test {
 protected:
  // Creates the package folder alone, since acquire does not create a missing one. There is no
  // lock file and no recovery folder at the start.
  SessionLockTest() { QDir().mkpath(m_package.root()); }

  // Each call gives a separate lock on the same package, as two running instances would have,
  // while the probe, the clock and the timers are shared.
  ProjectSessionLock makeLock() { return ProjectSessionLock(m_package, m_probe, m_clock, m_timers); }
  QString lockFile() const { return m_package.sessionFile(); }
  // The folder's name holds the time of the takeover in microseconds. The path can be worked out
  // afterwards only because the fake clock still shows the time it had during the acquire.
  QString archivedLock() const {
    return m_package.recoveryDirectory() + "/stale-session-" +
           QString::number(m_clock.nowUtc().microsecondsSinceEpoch()) + "/session.lock";
  }
  // A lock written by another instance at `openedAt` milliseconds.
  QByteArray foreignLock(std::int64_t openedAtMs) const {
    // Has no hostName member, unlike the locks that acquire writes.
    return QStringLiteral(
               R"({"sessionId":"other","projectId":"p1","processId":%1,"openedAt":"%2","appVersion":"1.2.0-rc.1"})")
        .arg(kOwner)
        .arg(DateTime::fromMillisecondsSinceEpoch(openedAtMs, true).toIso8601String())
        .toUtf8();
  }
  std::int64_t nowMs() const { return m_clock.nowUtc().millisecondsSinceEpoch(); }
  // A takeover adds one folder here, so the number of entries is the number of locks archived. A
  // missing recovery folder gives an empty list.
  QStringList recoveryEntries() const {
    return QDir(m_package.recoveryDirectory()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  }

  QTemporaryDir m_dir;
  // Uses the path of m_dir, which therefore has to be declared first; its destructor removes the
  // folder with everything in it.
  ProjectPackage m_package{"p1", m_dir.path() + "/p1.zelkproject"};
  testing::FakeProcessProbe m_probe;
  testing::FakeClock m_clock;
  testing::FakeTimerSource m_timers;
};

TEST_F(SessionLockTest, AcquireWritesTheOwnerAndReleaseRemovesOnlyOwnLock) {
  ProjectSessionLock lock = makeLock();
  blockingWait(lock.acquire());
  ASSERT_TRUE(lock.ownSessionId());
  EXPECT_EQ(readTextFile(lockFile()),
            QStringLiteral(R"({"sessionId":"%1","projectId":"p1","processId":%2,"hostName":"%3",)"
                           R"("openedAt":"2024-01-02T03:04:05.000Z","appVersion":"1.2.0-rc.1"})")
                .arg(*lock.ownSessionId())
                .arg(QCoreApplication::applicationPid())
                .arg(QSysInfo::machineHostName())
                .toUtf8());

  // A second lock on the same package finds this process alive.
  m_probe.setAlive(QCoreApplication::applicationPid());
  ProjectSessionLock second = makeLock();
  try {
    blockingWait(second.acquire());
    FAIL() << "second acquire succeeded";
  } catch (const ProjectSessionBusyException& error) {
    EXPECT_EQ(error.message(), "Project has an active or stale session");
  }
  blockingWait(second.release());  // never held: nothing happens
  EXPECT_TRUE(QFile::exists(lockFile()));

  blockingWait(lock.release());
  EXPECT_FALSE(QFile::exists(lockFile()));
  EXPECT_FALSE(lock.ownSessionId());
  // Written in the place of the released lock, to show that a second release goes by the session
  // it holds, which is none, and not by the file being there.
  writeTextFile(lockFile(), "{\"sessionId\":\"x\"}");
  blockingWait(lock.release());  // released already: another file stays
  EXPECT_TRUE(QFile::exists(lockFile()));
}

TEST_F(SessionLockTest, ReleaseLeavesALockThatAnotherSessionTookOver) {
  ProjectSessionLock lock = makeLock();
  blockingWait(lock.acquire());
  const QByteArray other = foreignLock(nowMs());
  // Stands for another instance that took over while this one still believed it held the lock.
  // Removing the file now would leave that instance without its lock.
  writeTextFile(lockFile(), other);
  blockingWait(lock.release());
  EXPECT_EQ(readTextFile(lockFile()), other);
  // The session is not forgotten here, unlike when the file is unreadable or gone.
  EXPECT_TRUE(lock.ownSessionId());
}

TEST_F(SessionLockTest, ReleaseReportsAnUnreadableLockOnceAndLeavesIt) {
  ProjectSessionLock lock = makeLock();
  blockingWait(lock.acquire());
  // An empty file does not say whose it is, so release can neither remove it as its own nor pass
  // over it as another's, and reports it.
  writeTextFile(lockFile(), "");
  EXPECT_THROW(blockingWait(lock.release()), StateError);
  // The session is given up although release threw, which is why the second release below has
  // nothing to do and does not throw again.
  EXPECT_FALSE(lock.ownSessionId());
  // Not this lock's to remove, and not this lock's any more.
  blockingWait(lock.release());
  EXPECT_EQ(readTextFile(lockFile()), "");
}

TEST_F(SessionLockTest, ReleaseAfterTheFileVanishedForgetsTheSession) {
  ProjectSessionLock lock = makeLock();
  blockingWait(lock.acquire());
  // The file that release would remove is already gone, which counts as released and not as an
  // error.
  QFile::remove(lockFile());
  blockingWait(lock.release());
  EXPECT_FALSE(lock.ownSessionId());
}

// One lock file found on opening, what the probe says of its owner, and whether the lock may be
// taken over.
struct StaleCase {
  const char* name;
  // Given the fake clock's time, because the openedAt in most of the contents is relative to it.
  std::function<QByteArray(std::int64_t nowMs)> content;
  bool alive;
  std::optional<std::int64_t> startAfterOpenedMs;  // relative to the lock's openedAt (= now - 1 h)
  bool startProbeFails;
  // How long ago the file was last written.
  std::int64_t fileAgeMs;
  bool recovered;
};

void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

class StaleLockTest : public SessionLockTest, public ::testing::WithParamInterface<StaleCase> {};

constexpr std::int64_t kHourMs = 3'600'000;

TEST_P(StaleLockTest, RecoversOnlyAProvablyStaleLock) {
  const StaleCase& c = GetParam();
  const QByteArray stale = c.content(nowMs());
  // The age has to be set after the write, since writing stamps the file with the real time, which
  // has nothing to do with the fake clock.
  writeTextFile(lockFile(), stale);
  setModifiedMs(lockFile(), nowMs() - c.fileAgeMs);
  if (c.alive) {
    // Turns the offset into a start time: with 120,000 the process started at now - 3,600,000 +
    // 120,000, two minutes after the lock was opened. Without an offset the process is alive but
    // its start time is unknown.
    m_probe.setAlive(kOwner,
                     c.startAfterOpenedMs ? std::optional(nowMs() - kHourMs + *c.startAfterOpenedMs) : std::nullopt);
  }
  m_probe.failStartProbe(c.startProbeFails);

  ProjectSessionLock lock = makeLock();
  if (c.recovered) {
    blockingWait(lock.acquire());
    // The old lock is kept to the byte, even where its content could not be read as JSON.
    EXPECT_EQ(readTextFile(archivedLock()), stale);
    EXPECT_TRUE(readTextFile(lockFile()).contains(lock.ownSessionId()->toUtf8()));
  } else {
    try {
      blockingWait(lock.acquire());
      FAIL() << "acquired a held lock";
    } catch (const ProjectSessionBusyException& error) {
      EXPECT_EQ(error.message(), "Project has an active or stale session");
    }
    // A refusal must leave no trace: the lock is as it was, nothing is archived and no session is
    // held.
    EXPECT_EQ(readTextFile(lockFile()), stale);
    EXPECT_TRUE(recoveryEntries().isEmpty());
    EXPECT_FALSE(lock.ownSessionId());
  }
}

// The process id goes in as raw JSON, so a caller can write a number, a fraction or, with its own
// quotes, a text. A null host leaves the member out; otherwise it brings its own comma, so the
// object is valid in both forms.
QByteArray withOwner(const QString& processId, std::int64_t openedAtMs, const QString& host = {}) {
  const QString hostMember = host.isNull() ? QString() : QStringLiteral(R"("hostName":"%1",)").arg(host);
  return QStringLiteral(R"({"sessionId":"s","processId":%1,%2"openedAt":"%3"})")
      .arg(processId, hostMember, DateTime::fromMillisecondsSinceEpoch(openedAtMs, true).toIso8601String())
      .toUtf8();
}
// The hour matches the one that the test assumes when it works out the owner's start time.
QByteArray hourOld(std::int64_t now) { return withOwner(QString::number(kOwner), now - kHourMs); }
QByteArray constant(const char* text) { return QByteArray(text); }

// The two ages lie on either side of the limit after which an unreadable lock counts as abandoned.
// A readable lock with a dead owner is taken over at either age, so those cases use the younger
// one.
constexpr std::int64_t kJustWritten = 1'000;
constexpr std::int64_t kAFewSecondsOld = 10'000;

// An owner that started 60,000 ms after openedAt still holds the lock, while one at 120,000 is
// another process that got the same id. With openedAt one hour ahead and an offset of three hours,
// the process started at now + 2 h, an hour after openedAt, and the lock is still kept: a time in
// the future proves nothing. Where the start probe fails, the offset of 120,000 would otherwise
// allow the takeover, so the failure alone decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaleLockTest,
    ::testing::Values(
        StaleCase{"DeadOwner", hourOld, false, std::nullopt, false, kJustWritten, true},
        StaleCase{"ReusedIdStartedTwoMinutesLater", hourOld, true, 120'000, false, kJustWritten, true},
        StaleCase{"OwnerStartedThirtySecondsLater", hourOld, true, 30'000, false, kJustWritten, false},
        StaleCase{"OwnerStartedJustAtTheMargin", hourOld, true, 60'000, false, kJustWritten, false},
        StaleCase{"StartTimeUnknown", hourOld, true, std::nullopt, false, kJustWritten, false},
        StaleCase{"StartProbeFails", hourOld, true, 120'000, true, kJustWritten, false},
        StaleCase{"OpenedAtInTheFuture",
                  [](std::int64_t now) { return withOwner(QString::number(kOwner), now + kHourMs); }, true, 3 * kHourMs,
                  false, kJustWritten, false},
        StaleCase{"OpenedAtNotADate",
                  [](std::int64_t) { return constant(R"({"processId":4242,"openedAt":"yesterday"})"); }, true, 120'000,
                  false, kJustWritten, false},
        // A lock another machine holds on a shared folder: its process ids
        // mean nothing here.
        StaleCase{"DeadOwnerOnAnotherHost",
                  [](std::int64_t now) { return withOwner(QString::number(kOwner), now - kHourMs, "elsewhere"); },
                  false, std::nullopt, false, kAFewSecondsOld, false},
        StaleCase{"HostNameNotText",
                  [](std::int64_t now) { return withOwner(QString::number(kOwner), now - kHourMs).replace(
                                             "\"processId\"", "\"hostName\":7,\"processId\""); },
                  false, std::nullopt, false, kAFewSecondsOld, false},
        StaleCase{"DeadOwnerOnThisHost",
                  [](std::int64_t now) {
                    // In capitals, because host names are compared without regard to case.
                    return withOwner(QString::number(kOwner), now - kHourMs, QSysInfo::machineHostName().toUpper());
                  },
                  false, std::nullopt, false, kJustWritten, true},
        // Its writer may still be filling it.
        StaleCase{"EmptyFileJustWritten", [](std::int64_t) { return QByteArray(); }, false, std::nullopt, false,
                  kJustWritten, false},
        StaleCase{"NotJsonJustWritten", [](std::int64_t) { return constant("{\"processId\":"); }, false, std::nullopt,
                  false, kJustWritten, false},
        // Its writer died while filling it.
        StaleCase{"EmptyFileAFewSecondsOld", [](std::int64_t) { return QByteArray(); }, false, std::nullopt, false,
                  kAFewSecondsOld, true},
        StaleCase{"NotJsonAFewSecondsOld", [](std::int64_t) { return constant("{\"processId\":"); }, false,
                  std::nullopt, false, kAFewSecondsOld, true},
        StaleCase{"NotAnObjectAFewSecondsOld", [](std::int64_t) { return constant("[4242]"); }, false, std::nullopt,
                  false, kAFewSecondsOld, true},
        // Whole locks without a usable owner are not guessed at.
        StaleCase{"ZeroProcessId", [](std::int64_t now) { return withOwner("0", now); }, false, std::nullopt, false,
                  kAFewSecondsOld, false},
        StaleCase{"NegativeProcessId", [](std::int64_t now) { return withOwner("-7", now); }, false, std::nullopt,
                  false, kAFewSecondsOld, false},
        StaleCase{"FractionalProcessId", [](std::int64_t now) { return withOwner("4242.0", now); }, false, std::nullopt,
                  false, kAFewSecondsOld, false},
        StaleCase{"TextProcessId", [](std::int64_t now) { return withOwner("\"4242\"", now); }, false, std::nullopt,
                  false, kAFewSecondsOld, false}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

// Runs `meanwhile` once, in the middle of a recovery: after the lock was
// judged and before it is moved aside.
class InterleavingProbe final : public ProcessProbe {
 public:
  explicit InterleavingProbe(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile)) {}
  QCoro::Task<bool> isAlive(std::int64_t) const override {
    // Empties the member before calling, so a later query finds nothing to run and the
    // interruption happens once.
    if (m_meanwhile) std::exchange(m_meanwhile, {})();
    // The owner is dead for whoever asks, so the lock goes on with its recovery after the
    // interruption.
    co_return false;
  }
  QCoro::Task<std::optional<std::int64_t>> startTimeMs(std::int64_t) const override { co_return std::nullopt; }

 private:
  // Mutable because isAlive is const in the interface and still has to use up the function.
  mutable std::function<void()> m_meanwhile;
};

TEST_F(SessionLockTest, TwoInstancesRecoveringOneStaleLockLeaveOneHolder) {
  const QByteArray stale = hourOld(nowMs());
  writeTextFile(lockFile(), stale);
  ProjectSessionLock first = makeLock();
  // The first lock asks the fixture's probe, not this one, and finishes its whole takeover while
  // the second waits for an answer. The second then believes the lock stale although the file is
  // already the first one's new lock, and has to notice that before moving it.
  InterleavingProbe probe([&] { blockingWait(first.acquire()); });
  ProjectSessionLock second(m_package, probe, m_clock, m_timers);

  try {
    blockingWait(second.acquire());
    FAIL() << "the second instance took the lock the first one holds";
  } catch (const ProjectSessionBusyException& error) {
    EXPECT_EQ(error.message(), "Project has an active or stale session");
  }
  ASSERT_TRUE(first.ownSessionId());
  EXPECT_FALSE(second.ownSessionId());
  EXPECT_TRUE(readTextFile(lockFile()).contains(first.ownSessionId()->toUtf8()));
  // The stale lock was archived once, by the first instance.
  EXPECT_EQ(recoveryEntries().size(), 1);
  EXPECT_EQ(readTextFile(archivedLock()), stale);
}

// Moves the stale file back whenever the lock reads the time, which it does
// after removing the file and before creating its own.
class ReappearingLockClock final : public Clock {
 public:
  ReappearingLockClock(QString file, QByteArray content) : m_file(std::move(file)), m_content(std::move(content)) {}
  DateTime now() const override {
    writeTextFile(m_file, m_content);
    // The same instant that the fixture's clock shows, so the reappearing lock stays exactly one
    // hour old for this lock too.
    return DateTime::utcFromFields(2024, 1, 2, 3, 4, 5).toLocal();
  }

 private:
  QString m_file;
  QByteArray m_content;
};

TEST_F(SessionLockTest, GivesUpAfterThreeRecoveriesOfAReappearingLock) {
  const QByteArray stale = hourOld(nowMs());
  ReappearingLockClock clock(lockFile(), stale);
  ProjectSessionLock lock(m_package, m_probe, clock, m_timers);
  try {
    blockingWait(lock.acquire());
    FAIL() << "acquired a contested lock";
  } catch (const ProjectSessionBusyException& error) {
    EXPECT_EQ(error.message(), "Project session lock stayed contested after 3 recovery attempts");
  }
  // One query for each attempt: the reappeared file is judged anew every time and not removed on
  // the strength of the first answer. After the third the lock gives up with a message of its own,
  // where it could otherwise go on forever.
  EXPECT_EQ(m_probe.aliveQueries(), 3);
}

TEST_F(SessionLockTest, MissingPackageFolderFailsWithTheFileSystemError) {
  ProjectSessionLock lock(ProjectPackage("p1", m_dir.path() + "/missing.zelkproject"), m_probe, m_clock, m_timers);
  try {
    blockingWait(lock.acquire());
    FAIL() << "acquired in a missing folder";
  } catch (const FileSystemException& error) {
    // The missing folder is reported as such, since calling the project busy would send the user
    // looking for another session.
    EXPECT_EQ(error.kind(), FileSystemErrorKind::NotFound);
  }
  // Acquire must not create the package folder just to have a place for its lock.
  EXPECT_FALSE(QFile::exists(m_dir.path() + "/missing.zelkproject"));
}

TEST(PlatformProcessProbeTest, AnswersForThisProcessAChildAndImpossibleIds) {
  const PlatformProcessProbe& probe = PlatformProcessProbe::instance();
  const std::int64_t self = QCoreApplication::applicationPid();
  EXPECT_TRUE(blockingWait(probe.isAlive(self)));
  const std::optional<std::int64_t> started = blockingWait(probe.startTimeMs(self));
  ASSERT_TRUE(started);
  const std::int64_t now = SystemClock::instance().nowUtc().millisecondsSinceEpoch();
  // Boot time has whole seconds only.
  EXPECT_LE(*started, now + 1000);
  EXPECT_GT(*started, now - 7LL * 24 * kHourMs);

  const pid_t child = ::fork();
  // The child leaves through _exit, which skips the exit handlers and buffers it has inherited
  // from the test process.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  siginfo_t info{};
  // WNOWAIT waits for the child's end without reaping it. The id then still belongs to an ended
  // process, which a mere check that the id exists would report as alive.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(blockingWait(probe.isAlive(child))) << "an ended, unreaped child";
  // Reaps the child, after which the system no longer knows the id, the second way in which a
  // process can be gone.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(blockingWait(probe.isAlive(child)));
  EXPECT_FALSE(blockingWait(probe.startTimeMs(child)));

  // Zero and -1 mean groups of processes to kill(), not one process. 1 << 40 does not fit a 32-bit
  // id, and cut down to its low 32 bits it would turn into 0.
  for (const std::int64_t impossible : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 40}) {
    EXPECT_FALSE(blockingWait(probe.isAlive(impossible))) << impossible;
    EXPECT_FALSE(blockingWait(probe.startTimeMs(impossible))) << impossible;
  }
}

}  // namespace
}  // namespace zelk
