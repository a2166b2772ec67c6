// The program. It owns the process: one instance per user, the brand window
// while the app starts, and the app library from the data folder beside it.
#include "platform/linux/linux_app_library.h"
#include "platform/linux/linux_runner_platform.h"
#include "runner_entry.h"

#include <cstdio>

int main(int argc, char** argv) {
  using namespace zelk;
  const std::string program = programPath();
  if (program.empty()) {
    std::fprintf(stderr, "zelk_talvenor: cannot determine the program's own path\n");
    return 1;
  }
  RunnerPaths paths;
  paths.program = program;
  paths.dataDir = directoryOf(program) + "/data";
  paths.logo = brandLogoPath(paths.dataDir);

  LinuxRunnerPlatform platform(paths.dataDir + "/app.so", LinuxSingleInstance::defaultFolder());
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return runRunner(platform, paths, arguments);
}
