/*
 * Connects the runner's start-up steps to the Windows helpers, and loads the app library itself,
 * reporting a failure as a null entry with `error` filled.
 */
#include "platform/windows/windows_runner_platform.h"

#include "application_hook.h"
#include "platform/windows/windows_command_line.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_url_scheme.h"

namespace zelk {

WindowsRunnerPlatform::WindowsRunnerPlatform(HINSTANCE instance, std::wstring libraryPath)
    : m_libraryPath(std::move(libraryPath)), m_instance(instance) {}

void WindowsRunnerPlatform::attachConsole() { attachConsoleForDebugging(); }

// The zelk:: prefix picks the free function; the bare name would find this method and recurse
// without end.
bool WindowsRunnerPlatform::registerCallbackUrlScheme() { return zelk::registerCallbackUrlScheme(); }

ZelkAppEntry WindowsRunnerPlatform::loadApp(std::string& error) {
  // The handle is not freed, even on success, because the returned entry points into the library
  // and unloading would leave it dangling.
  const HMODULE library = ::LoadLibraryW(m_libraryPath.c_str());
  if (library == nullptr) {
    error = "cannot load the app library " + wideToUtf8(m_libraryPath.c_str());
    return nullptr;
  }
  const FARPROC address = ::GetProcAddress(library, ZELK_APP_ENTRY_SYMBOL);
  auto entry = reinterpret_cast<ZelkAppEntry>(reinterpret_cast<void*>(address));
  if (entry == nullptr) error = "the app library has no entry '" ZELK_APP_ENTRY_SYMBOL "'";
  return entry;
}

void WindowsRunnerPlatform::whenApplicationRuns(std::function<void()> action, std::function<void()> atExit) {
  zelk::whenApplicationRuns(std::move(action), std::move(atExit));
}

}  // namespace zelk
