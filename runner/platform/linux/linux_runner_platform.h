#pragma once
// The program's operating-system steps on Linux.
#include "platform/linux/linux_single_instance.h"
#include "runner_platform.h"

namespace zelk {

class LinuxRunnerPlatform final : public RunnerPlatform {
 public:
  LinuxRunnerPlatform(std::string libraryPath, std::string instanceFolder);

  // A process started from a terminal already writes to it.
  void attachConsole() override {}
  // The desktop entry that claims the scheme is written by the app.
  bool registerCallbackUrlScheme() override { return false; }
  SingleInstance& singleInstance() override { return m_instance; }
  ZelkAppEntry loadApp(std::string& error) override;
  void whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) override;

 private:
  std::string m_libraryPath;
  LinuxSingleInstance m_instance;
};

}  // namespace zelk
