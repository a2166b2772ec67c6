// Shared main of every test executable: an offscreen QApplication in UTC with
// HOME and the XDG folders pointing into a temporary folder, so no test
// touches the real user's files.
#include "app/zelk_application.h"
#include "core/async/worker_pool.h"
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

void setEnv(const char* name, const QByteArray& value) { ::setenv(name, value.constData(), 1); }

}  // namespace

int main(int argc, char** argv) {
  setEnv("QT_QPA_PLATFORM", "offscreen");
  setEnv("TZ", "UTC");
  ::tzset();

  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zelk-test-home-XXXXXX"));
  if (!home.isValid()) {
    std::fprintf(stderr, "cannot create a temporary HOME\n");
    return 2;
  }
  const QByteArray root = QFile::encodeName(home.path());
  for (const char* sub : {"config", "data", "cache", "state", "runtime", "documents"}) {
    QDir(home.path()).mkpath(QString::fromLatin1(sub));
  }
  QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  setEnv("HOME", root);
  setEnv("XDG_CONFIG_HOME", root + "/config");
  setEnv("XDG_DATA_HOME", root + "/data");
  setEnv("XDG_CACHE_HOME", root + "/cache");
  setEnv("XDG_STATE_HOME", root + "/state");
  setEnv("XDG_RUNTIME_DIR", root + "/runtime");
  setEnv("XDG_DOCUMENTS_DIR", root + "/documents");

  zelk::ZelkApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Worker threads end before the application object and the exit handlers.
  zelk::async::stopWorkers();
  return result;
}
