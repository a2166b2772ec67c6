#include "core/errors.h"
#include "core/persistence/project_session_lock.h"
#include "core/platform/process_probe.h"
#include "support/async/blocking_wait.h"
#include "support/async/fake_timer_source.h"
#include "support/fake_clock.h"
#include "support/fake_process_probe.h"
#include "support/temp_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::readTextFile;
using testing::writeTextFile;

constexpr std::int64_t kOwner = 4242;

class SessionLockTest : public ::testing::Test {
 protected:
  SessionLockTest() { QDir().mkpath(m_package.root()); }

  ProjectSessionLock makeLock() { return ProjectSessionLock(m_package, m_probe, m_clock, m_timers); }
  QString lockFile() const { return m_package.sessionFile(); }
  QString archivedLock() const {
    return m_package.recoveryDirectory() + "/stale-session-" +
           QString::number(m_clock.nowUtc().microsecondsSinceEpoch()) + "/session.lock";
  }
  // A lock written by another instance at `openedAt` milliseconds.
  QByteArray foreignLock(std::int64_t openedAtMs) const {
    return QStringLiteral(
               R"({"sessionId":"other","projectId":"p1","processId":%1,"openedAt":"%2","appVersion":"1.2.0-rc.1"})")
        .arg(kOwner)
        .arg(DateTime::fromMillisecondsSinceEpoch(openedAtMs, true).toIso8601String())
        .toUtf8();
  }
  std::int64_t nowMs() const { return m_clock.nowUtc().millisecondsSinceEpoch(); }
  QStringList recoveryEntries() const {
    return QDir(m_package.recoveryDirectory()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  }

  QTemporaryDir m_dir;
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
            QStringLiteral(R"({"sessionId":"%1","projectId":"p1","processId":%2,)"
                           R"("openedAt":"2024-01-02T03:04:05.000Z","appVersion":"1.2.0-rc.1"})")
                .arg(*lock.ownSessionId())
                .arg(QCoreApplication::applicationPid())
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
  writeTextFile(lockFile(), "{\"sessionId\":\"x\"}");
  blockingWait(lock.release());  // released already: another file stays
  EXPECT_TRUE(QFile::exists(lockFile()));
}

TEST_F(SessionLockTest, ReleaseLeavesALockThatAnotherSessionTookOver) {
  ProjectSessionLock lock = makeLock();
  blockingWait(lock.acquire());
  const QByteArray other = foreignLock(nowMs());
  writeTextFile(lockFile(), other);
  blockingWait(lock.release());
  EXPECT_EQ(readTextFile(lockFile()), other);
  EXPECT_TRUE(lock.ownSessionId());
}

TEST_F(SessionLockTest, ReleaseAfterTheFileVanishedForgetsTheSession) {
  ProjectSessionLock lock = makeLock();
  blockingWait(lock.acquire());
  QFile::remove(lockFile());
  blockingWait(lock.release());
  EXPECT_FALSE(lock.ownSessionId());
}

struct StaleCase {
  const char* name;
  std::function<QByteArray(std::int64_t nowMs)> content;
  bool alive;
  std::optional<std::int64_t> startAfterOpenedMs;  // relative to the lock's openedAt (= now - 1 h)
  bool startProbeFails;
  bool recovered;
};

void PrintTo(const StaleCase& c, std::ostream* out) { *out << c.name; }

class StaleLockTest : public SessionLockTest, public ::testing::WithParamInterface<StaleCase> {};

constexpr std::int64_t kHourMs = 3'600'000;

TEST_P(StaleLockTest, RecoversOnlyAProvablyStaleLock) {
  const StaleCase& c = GetParam();
  const QByteArray stale = c.content(nowMs());
  writeTextFile(lockFile(), stale);
  if (c.alive) {
    m_probe.setAlive(kOwner,
                     c.startAfterOpenedMs ? std::optional(nowMs() - kHourMs + *c.startAfterOpenedMs) : std::nullopt);
  }
  m_probe.failStartProbe(c.startProbeFails);

  ProjectSessionLock lock = makeLock();
  if (c.recovered) {
    blockingWait(lock.acquire());
    EXPECT_EQ(readTextFile(archivedLock()), stale);
    EXPECT_TRUE(readTextFile(lockFile()).contains(lock.ownSessionId()->toUtf8()));
  } else {
    try {
      blockingWait(lock.acquire());
      FAIL() << "acquired a held lock";
    } catch (const ProjectSessionBusyException& error) {
      EXPECT_EQ(error.message(), "Project has an active or stale session");
    }
    EXPECT_EQ(readTextFile(lockFile()), stale);
    EXPECT_TRUE(recoveryEntries().isEmpty());
    EXPECT_FALSE(lock.ownSessionId());
  }
}

QByteArray withOwner(const QString& processId, std::int64_t openedAtMs) {
  return QStringLiteral(R"({"sessionId":"s","processId":%1,"openedAt":"%2"})")
      .arg(processId, DateTime::fromMillisecondsSinceEpoch(openedAtMs, true).toIso8601String())
      .toUtf8();
}
QByteArray hourOld(std::int64_t now) { return withOwner(QString::number(kOwner), now - kHourMs); }

INSTANTIATE_TEST_SUITE_P(
    Cases, StaleLockTest,
    ::testing::Values(
        StaleCase{"DeadOwner", hourOld, false, std::nullopt, false, true},
        StaleCase{"ReusedIdStartedTwoMinutesLater", hourOld, true, 120'000, false, true},
        StaleCase{"OwnerStartedThirtySecondsLater", hourOld, true, 30'000, false, false},
        StaleCase{"OwnerStartedJustAtTheMargin", hourOld, true, 60'000, false, false},
        StaleCase{"StartTimeUnknown", hourOld, true, std::nullopt, false, false},
        StaleCase{"StartProbeFails", hourOld, true, 120'000, true, false},
        StaleCase{"OpenedAtInTheFuture",
                  [](std::int64_t now) { return withOwner(QString::number(kOwner), now + kHourMs); }, true, 3 * kHourMs,
                  false, false},
        StaleCase{"OpenedAtNotADate",
                  [](std::int64_t) { return QByteArray(R"({"processId":4242,"openedAt":"yesterday"})"); }, true,
                  120'000, false, false},
        StaleCase{"EmptyFile", [](std::int64_t) { return QByteArray(); }, false, std::nullopt, false, false},
        StaleCase{"NotJson", [](std::int64_t) { return QByteArray("{\"processId\":"); }, false, std::nullopt, false,
                  false},
        StaleCase{"NotAnObject", [](std::int64_t) { return QByteArray("[4242]"); }, false, std::nullopt, false, false},
        StaleCase{"ZeroProcessId", [](std::int64_t now) { return withOwner("0", now); }, false, std::nullopt, false,
                  false},
        StaleCase{"NegativeProcessId", [](std::int64_t now) { return withOwner("-7", now); }, false, std::nullopt,
                  false, false},
        StaleCase{"FractionalProcessId", [](std::int64_t now) { return withOwner("4242.0", now); }, false, std::nullopt,
                  false, false},
        StaleCase{"TextProcessId", [](std::int64_t now) { return withOwner("\"4242\"", now); }, false, std::nullopt,
                  false, false}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

// Moves the stale file back whenever the lock reads the time, which it does
// after removing the file and before creating its own.
class ReappearingLockClock final : public Clock {
 public:
  ReappearingLockClock(QString file, QByteArray content) : m_file(std::move(file)), m_content(std::move(content)) {}
  DateTime now() const override {
    writeTextFile(m_file, m_content);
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
  EXPECT_EQ(m_probe.aliveQueries(), 3);
}

TEST_F(SessionLockTest, MissingPackageFolderFailsWithTheFileSystemError) {
  ProjectSessionLock lock(ProjectPackage("p1", m_dir.path() + "/missing.zelkproject"), m_probe, m_clock, m_timers);
  try {
    blockingWait(lock.acquire());
    FAIL() << "acquired in a missing folder";
  } catch (const FileSystemException& error) {
    EXPECT_EQ(error.kind(), FileSystemErrorKind::NotFound);
  }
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
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(blockingWait(probe.isAlive(child))) << "an ended, unreaped child";
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(blockingWait(probe.isAlive(child)));
  EXPECT_FALSE(blockingWait(probe.startTimeMs(child)));

  for (const std::int64_t impossible : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 40}) {
    EXPECT_FALSE(blockingWait(probe.isAlive(impossible))) << impossible;
    EXPECT_FALSE(blockingWait(probe.startTimeMs(impossible))) << impossible;
  }
}

}  // namespace
}  // namespace zelk
