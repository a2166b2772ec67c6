#include "app/bootstrap/app_bootstrap.h"
#include "app/bootstrap/app_command_types.h"
#include "app/bootstrap/app_kept_edit_kinds.h"
#include "app/bootstrap/app_preferences.h"
#include "app/bootstrap/app_workspace_services.h"
#include "app/bootstrap/bootstrap_gate.h"
#include "app/bootstrap/kept_edits_start_notice.h"
#include "app/zelk_application.h"
#include "app/zelk_talvenor_app.h"
#include "core/async/launch.h"
#include "core/async/worker_pool.h"
#include "core/auth/account_startup.h"
#include "core/auth/auth_providers.h"
#include "core/auth/oauth_callback_bootstrap.h"
#include "core/auth/oauth_callback_router.h"
#include "core/auth/oauth_protocol_registration.h"
#include "core/platform/heap_reuse.h"
#include "core/platform/preferences.h"
#include "core/platform/process_runner.h"
#include "core/platform/system_appearance.h"
#include "core/platform/termination_signal_watcher.h"
#include "core/platform/text_scale.h"
#include "core/platform/well_known_folders.h"
#include "core/security/secure_credential_store.h"
#include "core/state/provider_container.h"
#include "core/time/clock.h"
#include "database/sql/log_flusher.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "features/connectors/application/account_cloud_connect_wiring.h"
#include "features/connectors/application/connector_providers.h"
#include "host_interface.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "project_store/persistence/kept_edits.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/persistence/project_store_providers.h"

#include <QMainWindow>
#include <QPointer>

namespace {

const char* const kWindowTitle = "Zelk Talvenor Studio";

// Everything start-up creates lives here for the life of the process.
struct AppRuntime {
  std::optional<zelk::BootstrapHandle> bootstrap;
  // Read before any theme replaces the platform's palette.
  std::unique_ptr<zelk::QtSystemAppearance> systemAppearance;
  std::unique_ptr<zelk::ProviderContainer> container;
  std::unique_ptr<zelk::OAuthCallbackBootstrap> callbacks;
  std::unique_ptr<QMainWindow> window;
  std::unique_ptr<zelk::TerminationSignalWatcher> terminationSignals;
  const ZelkHost* host = nullptr;
  // Takes the start's notice of kept edits away once a project opens: the
  // project's own notice names them from then on.
  zelk::ProviderSubscription keptEditsNoticeOnOpen;
};

QString keptEditsFolder(const AppRuntime& runtime) {
  if (!runtime.bootstrap) return {};
  return runtime.bootstrap->directories.stateDirectory + QStringLiteral("/kept-edits");
}

// The process is about to end without the final saves: what the editors
// hold goes where the next start offers it.
void keepUnsavedEdits(const AppRuntime& runtime) {
  if (!runtime.container || !runtime.container->exists(zelk::projectSessionProvider)) return;
  const zelk::AsyncValue<std::shared_ptr<zelk::ProjectSession>> open =
      runtime.container->read(zelk::projectSessionProvider);
  const std::shared_ptr<zelk::ProjectSession>* session = open.valueOrNull();
  if (session == nullptr || !*session) return;
  zelk::KeptEdits::keep(**session, keptEditsFolder(runtime), zelk::SystemClock::instance().now());
}

// Told at each start while a record holds texts. The records are read
// on a worker: one may be large, and the first window does not wait for it.
QCoro::Task<void> tellOfKeptEdits(AppRuntime* runtime) {
  const std::vector<zelk::KeptEditsRecord> records = co_await zelk::KeptEdits::list(keptEditsFolder(*runtime));
  const QString told = zelk::keptEditsStartNotice(records);
  if (told.isEmpty()) co_return;
  zelk::NoticeHost* notices = runtime->window ? runtime->window->findChild<zelk::NoticeHost*>() : nullptr;
  if (notices == nullptr) co_return;
  notices->show(told, std::chrono::seconds(12));
  const QPointer<zelk::ZelkNotice> shown = notices->current();
  runtime->keptEditsNoticeOnOpen = runtime->container->listen(
      zelk::projectSessionProvider, [shown](const zelk::AsyncValue<std::shared_ptr<zelk::ProjectSession>>& open) {
        const std::shared_ptr<zelk::ProjectSession>* session = open.valueOrNull();
        if (session == nullptr || !*session || !shown) return;
        shown->hide();
        shown->deleteLater();
      });
}

void receiveHandedOverCallback(void* context, const char* url) {
  auto* runtime = static_cast<AppRuntime*>(context);
  if (runtime->callbacks == nullptr || url == nullptr) return;
  const QStringList arguments{zelk::OAuthCallbackRouter::kArgumentPrefix + QString::fromUtf8(url)};
  zelk::async::launch(runtime->callbacks->process(arguments));
}

QCoro::Task<void> startApp(AppRuntime* runtime) {
  using namespace zelk;
  const StandardWellKnownFolders folders;
  runtime->bootstrap = prepareBootstrap(folders, SystemClock::instance());

  const QSettingsPreferences preferences;
  const std::shared_ptr<CredentialStore> credentials(&SecureCredentialStore::instance(), [](CredentialStore*) {});
  const std::unique_ptr<OAuthProtocolRegistration> registration =
      OAuthProtocolRegistration::forThisPlatform(ProcessRunner::system(), QCoreApplication::applicationFilePath());
  // A named argument: g++ 12 destroys a temporary inside a co_await twice.
  AccountStartupEnvironment environment{&folders, &preferences, credentials, &ProcessRunner::system(),
                                        registration.get()};
  const AccountStartup account = co_await prepareAccountStartup(std::move(environment));

  std::vector<ProviderOverride> overrides = account.overrides();
  overrides.push_back(openProjectPackageFromSession());
  overrides.push_back(appCommandTypesOverride());
  overrides.push_back(appKeptEditKindsOverride());
  overrides.push_back(appWorkspaceServicesOverride());
  overrides.push_back(keptEditsFolderProvider.overrideWithValue(keptEditsFolder(*runtime)));
  for (ProviderOverride& entry : appPreferencesOverrides(std::make_shared<QSettingsPreferences>())) {
    overrides.push_back(std::move(entry));
  }
  runtime->container = std::make_unique<ProviderContainer>(std::move(overrides));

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
    // A sign-in callback passed as a start argument is taken after the first frame.
    runtime->callbacks = std::make_unique<OAuthCallbackBootstrap>(
        makeOAuthCallbackDispatch(runtime->container->read(authIdentityProviderProvider),
                                  connectorCallbackHandler(runtime->container->read(oauthWiringProvider))));
    async::launch(runtime->callbacks->process(QCoreApplication::arguments()));
    // Later starts of the program hand their callbacks over to this one.
    if (ZELK_HOST_HAS(runtime->host, setCallbackReceiver)) {
      runtime->host->setCallbackReceiver(runtime->host->context, &receiveHandedOverCallback, runtime);
    }
    async::launch(tellOfKeptEdits(runtime));
    if (runtime->host != nullptr && runtime->host->firstFrame != nullptr) {
      runtime->host->firstFrame(runtime->host->context);
    }
  });
  window.show();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelk_app_main(int argc, char** argv,
                                                                    const ZelkHost* host) {
  zelk::keepFreedHeapForReuse();
  zelk::ZelkApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZelkTalvenor"));

  AppRuntime runtime;
  runtime.host = host;
  runtime.systemAppearance = std::make_unique<zelk::QtSystemAppearance>();
  // A logout ends the app as closing its window does, through the project's
  // close and every editor's final save.
  runtime.terminationSignals = std::make_unique<zelk::TerminationSignalWatcher>(
      [&runtime] {
        if (runtime.window) {
          runtime.window->close();
        } else {
          QCoreApplication::exit(0);
        }
      },
      nullptr, zelk::TerminationSignalWatcher::kCloseBound, [&runtime] {
        // What was committed reaches the disk before the end, as a close
        // would have seen to.
        zelk::sql::LogFlusher::waitForEveryFlush();
        keepUnsavedEdits(runtime);
      });
  zelk::async::launch(startApp(&runtime));
  const int code = QApplication::exec();
  runtime.terminationSignals.reset();
  if (ZELK_HOST_HAS(host, setCallbackReceiver)) host->setCallbackReceiver(host->context, nullptr, nullptr);
  runtime.window.reset();
  // What the window's views still awaited ends while the app is whole.
  zelk::async::settleWorkers(std::chrono::seconds(5));
  runtime.callbacks.reset();
  runtime.container.reset();
  runtime.systemAppearance.reset();
  // Before the application object and the libraries' exit handlers.
  zelk::async::stopWorkers();
  return code;
}
