// The program refuses an app library that a torn install left incomplete
// with the same readable message as any other broken library, instead of
// dying from SIGBUS when the loader touches the missing part.
#include "support/temp_folders.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace zelk {
namespace {

struct RunnerRun {
  bool exitedNormally = false;
  int exitCode = -1;
  QString errors;
};

RunnerRun runWithLibrary(const QByteArray& library) {
  QTemporaryDir install;
  const QString program = install.filePath("zelk_talvenor");
  EXPECT_TRUE(QFile::copy(QStringLiteral(ZELK_RUNNER_PATH), program));
  testing::writeTextFile(install.filePath("data/app.so"), library);
  QProcess process;
  process.start(program, {});
  // A guard against a runner that went on to start the app; never a measurement.
  if (!process.waitForFinished(120'000)) {
    process.kill();
    process.waitForFinished();
    return {false, -1, QStringLiteral("still running")};
  }
  return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(Runner, RefusesAnIncompleteAppLibraryWithAReadableMessage) {
  QFile real(QStringLiteral(ZELK_APP_LIBRARY_PATH));
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  const QByteArray whole = real.readAll();
  ASSERT_GT(whole.size(), 1 << 20);

  struct Case {
    const char* label;
    QByteArray library;
    const char* reason;
  };
  const Case cases[] = {
      {"empty file", QByteArray(), "truncated"},
      {"cut inside the ELF header", whole.left(20), "truncated"},
      {"cut after the program headers", whole.left(4096), "beyond its end"},
      {"cut after the first megabyte", whole.left(1 << 20), "beyond its end"},
      {"last byte missing", whole.left(whole.size() - 1), "beyond its end"},
      {"not a library at all", QByteArray("#!/bin/sh\necho hello\n"), "not an ELF file"},
  };
  for (const Case& c : cases) {
    const RunnerRun run = runWithLibrary(c.library);
    EXPECT_TRUE(run.exitedNormally) << c.label;
    EXPECT_EQ(run.exitCode, 1) << c.label;
    EXPECT_TRUE(run.errors.startsWith("zelk_talvenor: cannot load the app library ")) << c.label << ": "
                                                                                        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("/data/app.so: ")) << c.label;
    EXPECT_TRUE(run.errors.contains(c.reason)) << c.label << ": " << run.errors.toStdString();
  }
}

}  // namespace
}  // namespace zelk
