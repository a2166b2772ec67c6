#pragma once
// The program's operating-system steps on Windows.
#include "platform/windows/windows_single_instance.h"
#include "runner_platform.h"

#include <string>

namespace zelk {

class WindowsRunnerPlatform final : public RunnerPlatform {
 public:
  WindowsRunnerPlatform(HINSTANCE instance, std::wstring libraryPath);

  void attachConsole() override;
  bool registerCallbackUrlScheme() override;
  SingleInstance& singleInstance() override { return m_instance; }
  ZelkAppEntry loadApp(std::string& error) override;
  // The receiver window is served by the application's own message loop.
  void whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) override;

 private:
  std::wstring m_libraryPath;
  WindowsSingleInstance m_instance;
};

}  // namespace zelk
