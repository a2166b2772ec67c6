/*
 * Passes each start-up step on to a free function or to the LinuxSingleInstance it owns.
 */
#include "platform/linux/linux_runner_platform.h"

#include "application_hook.h"
#include "platform/linux/linux_app_library.h"

namespace zelk {

LinuxRunnerPlatform::LinuxRunnerPlatform(std::string libraryPath, std::string instanceFolder)
    : m_libraryPath(std::move(libraryPath)), m_instance(std::move(instanceFolder)) {}

ZelkAppEntry LinuxRunnerPlatform::loadApp(std::string& error) { return loadAppLibrary(m_libraryPath, error); }

void LinuxRunnerPlatform::whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) {
  // The zelk:: prefix is needed: without it the name finds this method, which would call itself.
  zelk::whenApplicationRuns(std::move(action), std::move(atExit));
}

}  // namespace zelk
