#include "app/bootstrap/app_bootstrap.h"
#include "app/bootstrap/bootstrap_gate.h"
#include "app/bootstrap/startup_services.h"
#include "app/zelk_application.h"
#include "app/zelk_talvenor_app.h"
#include "core/async/launch.h"
#include "core/async/worker_pool.h"
#include "core/auth/auth_providers.h"
#include "core/persistence/project_session_controller.h"
#include "core/platform/system_appearance.h"
#include "core/platform/well_known_folders.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "host_interface.h"

#include <QMainWindow>

namespace {

const char* const kWindowTitle = "Zelk Talvenor Studio";

// Everything start-up creates lives here for the life of the process.
struct AppRuntime {
  std::optional<zelk::BootstrapHandle> bootstrap;
  // Read before any theme replaces the platform's palette.
  std::unique_ptr<zelk::QtSystemAppearance> systemAppearance;
  std::unique_ptr<zelk::ProviderContainer> container;
  std::unique_ptr<QMainWindow> window;
  const ZelkHost* host = nullptr;
};

QCoro::Task<void> startApp(AppRuntime* runtime) {
  using namespace zelk;
  const StandardWellKnownFolders folders;
  runtime->bootstrap = prepareBootstrap(folders, SystemClock::instance());

  const StartupServices services = StartupServices::defaults();
  const AuthSession session = co_await loadStartupSession(services);
  try {
    co_await services.ensureProtocolRegistered();
  } catch (...) {
    // Registration is best effort; sign-in callbacks can still be pasted.
  }

  runtime->container =
      std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{initialAuthSessionProvider.overrideWithValue(session),
                                                                         openProjectPackageFromSession()});

  runtime->window = std::make_unique<QMainWindow>();
  QMainWindow& window = *runtime->window;
  const StartupRecoveryOutcome outcome = runtime->bootstrap->outcome;
  // The recovery screen starts nothing of the app, the theme preference
  // included, so it shows in the default light theme.
  if (outcome.mode != StartupMode::normal) ZelkThemeContext::instance().apply(lightTheme(ZelkThemeVariant::zelkPurple));
  window.setCentralWidget(new BootstrapGate(
      outcome,
      [runtime] { return new ZelkTalvenorApp(*runtime->container, *runtime->systemAppearance); },
      [runtime] {
        runtime->bootstrap->store.reset();
        QCoreApplication::exit(0);
      }));
  window.setWindowTitle(QString::fromUtf8(kWindowTitle));
  window.setGeometry(10, 10, 1280, 720);
  // Whatever the mode, a start that draws its first frame counts as healthy.
  onFirstFrame(&window, [runtime] {
    runtime->bootstrap->store.recordHealthyShutdown();
    if (runtime->host != nullptr && runtime->host->firstFrame != nullptr) {
      runtime->host->firstFrame(runtime->host->context);
    }
  });
  window.show();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelk_app_main(int argc, char** argv,
                                                                    const ZelkHost* host) {
  zelk::ZelkApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZelkTalvenor"));

  AppRuntime runtime;
  runtime.host = host;
  runtime.systemAppearance = std::make_unique<zelk::QtSystemAppearance>();
  zelk::async::launch(startApp(&runtime));
  const int code = QApplication::exec();
  runtime.window.reset();
  runtime.container.reset();
  runtime.systemAppearance.reset();
  // Before the application object and the libraries' exit handlers.
  zelk::async::stopWorkers();
  return code;
}
