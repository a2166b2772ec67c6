// A process must not reach its exit handlers while a worker thread is still
// running its thread-exit clean-up (the thread-local state of OpenSSL and Qt
// that hashing on a worker leaves): the two free the same structures.
#include "core/async/worker.h"
#include "support/async/blocking_wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace zelk {
namespace {

const char kChildVariable[] = "ZELK_WORKER_EXIT_CHILD";
const char kCleanUpDone[] = "[worker clean-up done]\n";
const char kExitHandlers[] = "[exit handlers]\n";

void writeOut(const char* text) {
  const ssize_t written = ::write(STDOUT_FILENO, text, std::strlen(text));
  (void)written;
}

// Stands in for those thread-exit handlers, slow enough that a process that
// does not wait for its workers reaches its exit handlers first.
void slowThreadCleanUp(void*) {
  ::usleep(300'000);
  writeOut(kCleanUpDone);
}

void runAsChild() {
  std::atexit([] { writeOut(kExitHandlers); });
  testing::blockingWait(async::runOnWorker([] {
    static pthread_key_t key;
    ::pthread_key_create(&key, slowThreadCleanUp);
    ::pthread_setspecific(key, &key);
  }));
}

TEST(WorkerShutdown, ProcessExitWaitsUntilWorkerThreadsHaveEnded) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    runAsChild();
    return;
  }
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=WorkerShutdown.ProcessExitWaitsUntilWorkerThreadsHaveEnded")});
  // A guard against a hung child; never a measurement.
  ASSERT_TRUE(child.waitForFinished(120'000));
  const QByteArray output = child.readAllStandardOutput();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
  const qsizetype cleanUp = output.indexOf(kCleanUpDone);
  const qsizetype exitHandlers = output.indexOf(kExitHandlers);
  EXPECT_GE(cleanUp, 0) << output.toStdString();
  EXPECT_GT(exitHandlers, cleanUp) << output.toStdString();
}

}  // namespace
}  // namespace zelk
