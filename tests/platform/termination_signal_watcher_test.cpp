// SIGTERM, SIGINT and SIGHUP reach the event loop as one close request; a
// second signal, or a close that outlasts its bound, ends the process at
// once with the signal's status.
#include "core/platform/termination_signal_watcher.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"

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

TEST(TerminationSignalWatcherTest, ASecondSignalOrAnOverlongCloseEndsAtOnce) {
  // The close request never lets the process end by itself.
  EXPECT_EQ(endOfChild([] {
              TerminationSignalWatcher watcher([] {});
              ::raise(SIGTERM);
              ::raise(SIGINT);
              ::_exit(7);
            }),
            QStringLiteral("exit 130"));
  EXPECT_EQ(endOfChild([] {
              TerminationSignalWatcher watcher([] {}, nullptr, std::chrono::milliseconds(50));
              ::raise(SIGHUP);
              waitUntil([] { return false; });
              ::_exit(7);
            }),
            QStringLiteral("exit 129"));
}

}  // namespace
}  // namespace zelk
