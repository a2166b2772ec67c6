// The program on Windows: the same start-up as on Linux, with the Windows
// layer's lock, receiver window, console and URL-scheme registration.
#include "platform/windows/windows_command_line.h"
#include "platform/windows/windows_runner_platform.h"
#include "runner_entry.h"

#include <objbase.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace zelk;
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  std::wstring folder(path, length);
  const auto slash = folder.find_last_of(L"\\/");
  folder = slash == std::wstring::npos ? std::wstring(L".") : folder.substr(0, slash);

  RunnerPaths paths;
  paths.program = wideToUtf8(path);
  paths.dataDir = wideToUtf8(folder.c_str()) + "/data";
  paths.logo = brandLogoPath(paths.dataDir);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WindowsRunnerPlatform platform(instance, folder + L"\\data\\app.dll");
  const int code = runRunner(platform, paths, commandLineArgumentsUtf8());
  ::CoUninitialize();
  return code;
}
