#pragma once
// Runs operations in the crash child. The child program is started once as
// a server that forks a fresh process per operation, since loading the app
// library costs far more than most operations.
#include <QString>
#include <QStringList>

#include <cstdio>
#include <sys/types.h>

namespace zelk::testing {

struct ChildRun {
  bool killed = false;  // ended by SIGKILL
  int exitCode = -1;    // when it ended by itself
  QString output;       // standard output and error
  QStringList trace;    // the counted changes, "KILLED" and "END <outcome>"

  // The number the child printed: the changes of an uncut run.
  long changes() const;
  // "END <outcome>" without "END ".
  QString outcome() const;
};

class CrashChildRunner {
 public:
  // Only changes below `watchedRoot` count; the child's files go to
  // `scratch`, which must lie outside it.
  CrashChildRunner(QString watchedRoot, QString scratch);
  ~CrashChildRunner();
  CrashChildRunner(const CrashChildRunner&) = delete;
  CrashChildRunner& operator=(const CrashChildRunner&) = delete;

  // Runs `arguments` uncut (killAt 0) or killed before change `killAt`.
  ChildRun run(const QStringList& arguments, long killAt);

 private:
  bool startServer();
  void stopServer();

  QString m_watchedRoot;
  QString m_scratch;
  pid_t m_server = 0;
  std::FILE* m_requests = nullptr;
  std::FILE* m_answers = nullptr;
};

}  // namespace zelk::testing
