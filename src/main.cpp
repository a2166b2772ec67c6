#include "app/bootstrap/app_bootstrap.h"
#include "app/zelk_application.h"
#include "core/auth/auth_providers.h"
#include "core/state/provider_container.h"
#include "core/platform/well_known_folders.h"
#include "core/time/clock.h"
#include "host_interface.h"

#include <QMainWindow>

namespace {

const char* const kWindowTitle = "Zelk Talvenor Studio";

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelk_app_main(int argc, char** argv,
                                                                    const ZelkHost* host) {
  using namespace zelk;
  ZelkApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZelkTalvenor"));

  const StandardWellKnownFolders folders;
  BootstrapHandle handle = prepareBootstrap(folders, SystemClock::instance());

  // Until the account service lands, every start runs with the offline
  // session, which is what a missing or unreadable session file gives.
  ProviderContainer container({initialAuthSessionProvider.overrideWithValue(AuthSession::offline())});

  QMainWindow window;
  window.setWindowTitle(QString::fromUtf8(kWindowTitle));
  window.setGeometry(10, 10, 1280, 720);

  // Whatever the mode, a start that draws its first frame counts as healthy.
  onFirstFrame(&window, [&handle, host] {
    handle.store.recordHealthyShutdown();
    if (host != nullptr && host->firstFrame != nullptr) host->firstFrame(host->context);
  });
  window.show();
  return QApplication::exec();
}
