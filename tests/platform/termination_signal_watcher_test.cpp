// SIGTERM, SIGINT and SIGHUP reach the event loop as one close request; a
// second signal, or a close that outlasts its bound, ends the process with
// the signal's status once what would be lost is written down; the user's
// answer to stay disarms the bound.
#include "core/platform/termination_signal_watcher.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace zelk {
namespace {

using testing::drainEvents;
using testing::waitUntil;

TEST(TerminationSignalWatcherTest, EachSignalAsksToCloseOnceOnTheEventLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int requests = 0;
    {
      TerminationSignalWatcher watcher([&requests] { ++requests; });
      ASSERT_EQ(::raise(signal), 0);
      EXPECT_EQ(requests, 0) << "nothing runs inside the handler";
      EXPECT_TRUE(waitUntil([&] { return requests == 1; })) << signal;
    }
    drainEvents();
    EXPECT_EQ(requests, 1) << signal;
  }
}

// Runs in a child: returns how the child ended ("exit 143", "signal 15").
QString endOfChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    // A child that hangs ends with SIGALRM rather than holding the test.
    ::alarm(30);
    body();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return QStringLiteral("lost");
  if (WIFEXITED(status)) return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return QStringLiteral("signal %1").arg(WTERMSIG(status));
  return QStringLiteral("other");
}

// Turns the event loop until `ms` have passed.
void runEventsFor(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(TerminationSignalWatcherTest, ASecondSignalOrAnOverlongCloseEndsAfterWritingDownWhatWouldBeLost) {
  const QTemporaryDir folder;
  const QString marker = folder.path() + QStringLiteral("/kept");
  const auto keep = [marker] { QFile(marker).open(QIODevice::WriteOnly); };
  struct Case {
    const char* name;
    std::function<void()> body;
    const char* end;
    bool kept;
  };
  const Case cases[] = {
      {"second signal",
       [&] {
         TerminationSignalWatcher watcher([] {}, nullptr, TerminationSignalWatcher::kCloseBound, keep);
         ::raise(SIGTERM);
         ::raise(SIGINT);
         waitUntil([] { return false; });
         ::_exit(7);
       },
       "exit 130", true},
      {"close outlasts its bound",
       [&] {
         TerminationSignalWatcher watcher([] {}, nullptr, std::chrono::milliseconds(50), keep);
         ::raise(SIGHUP);
         waitUntil([] { return false; });
         ::_exit(7);
       },
       "exit 129", true},
      // The UI thread may be the one that hangs.
      {"third signal",
       [&] {
         TerminationSignalWatcher watcher([] {}, nullptr, TerminationSignalWatcher::kCloseBound, keep);
         ::raise(SIGTERM);
         ::raise(SIGTERM);
         ::raise(SIGHUP);
         ::_exit(7);
       },
       "exit 129", false},
  };
  for (const Case& c : cases) {
    QFile::remove(marker);
    EXPECT_EQ(endOfChild(c.body), QString::fromLatin1(c.end)) << c.name;
    EXPECT_EQ(QFile::exists(marker), c.kept) << c.name;
  }
}

// "Stay open": the user's answer keeps the process past the bound, and the
// next signal asks again instead of ending it.
TEST(TerminationSignalWatcherTest, StayingOpenDisarmsTheBoundAndTheNextSignalAsksAgain) {
  EXPECT_EQ(endOfChild([] {
              int requests = 0;
              TerminationSignalWatcher watcher([&requests] { ++requests; }, nullptr, std::chrono::milliseconds(50),
                                               [] { ::_exit(3); });
              ::raise(SIGTERM);
              waitUntil([&] { return requests == 1; });
              TerminationSignalWatcher::closeDeclined();
              runEventsFor(300);
              ::raise(SIGTERM);
              if (!waitUntil([&] { return requests == 2; })) ::_exit(4);
              TerminationSignalWatcher::closeDeclined();
              runEventsFor(300);
              ::_exit(requests);
            }),
            QStringLiteral("exit 2"));
}

}  // namespace
}  // namespace zelk
