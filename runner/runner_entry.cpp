#include "runner_entry.h"

#include "callback_arguments.h"
#include "host_window.h"
#include "runner_platform.h"
#include "single_instance.h"

#include <QString>

#include <cstdio>

namespace zelk {

namespace {

void report(const std::string& message) { std::fprintf(stderr, "zelk_talvenor: %s\n", message.c_str()); }

}  // namespace

std::string brandLogoPath(const std::string& dataDir) {
  return dataDir + "/app_assets/assets/logos/zelk_talvenor_logo.png";
}

int runRunner(RunnerPlatform& platform, const RunnerPaths& paths, const std::vector<std::string>& arguments) {
  platform.attachConsole();
  // Every start writes it, a later one too, so the scheme follows the
  // program when it moves.
  platform.registerCallbackUrlScheme();
  const std::string url = findCallbackArgument(arguments);

  SingleInstance& instance = platform.singleInstance();
  bool forwarded = false;
  if (!instance.acquire(url, forwarded)) {
    if (!forwarded) report("not started: " + instance.failure());
    return secondInstanceExitCode(forwarded);
  }

  std::string error;
  const ZelkAppEntry entry = platform.loadApp(error);
  if (entry == nullptr) {
    report(error);
    return 1;
  }

  // Kept alive for the whole run: the application object holds on to argc
  // and argv.
  std::vector<std::string> appArgs = zelk::appArguments(arguments, url);
  appArgs.insert(appArgs.begin(), paths.program);
  std::vector<char*> argv;
  for (std::string& argument : appArgs) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(appArgs.size());

  HostWindow host(QString::fromStdString(paths.logo));
  instance.setCallbackHandler([&host](const std::string& received) { host.deliverOAuthCallback(received); });
  platform.whenApplicationRuns(
      [&host, &instance] {
        host.showBrandWindow();
        instance.startReceiving();
      },
      [&host, &instance] {
        instance.stopReceiving();
        host.destroyBrandWindow();
      });

  const ZelkHost hostInterface = host.hostInterface(paths.dataDir.c_str(), paths.program.c_str());
  const int code = entry(argc, argv.data(), &hostInterface);
  // After the app's event loop no hand-over can reach the host any more.
  instance.setCallbackHandler({});
  return code;
}

}  // namespace zelk
