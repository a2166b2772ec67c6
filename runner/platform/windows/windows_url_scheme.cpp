/*
 * Registers this program under the current user's classes as the handler of a URL scheme, which
 * needs no administrator rights. The scheme key is written first, then its open command; a failure
 * returns false and leaves what was already written.
 */
#include "platform/windows/windows_url_scheme.h"

#include <windows.h>

#include <string>

namespace zelk {

namespace {

bool setString(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The size is in bytes and includes the ending zero: three characters give (3 + 1) * 2 = 8.
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
         ERROR_SUCCESS;
}

struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key != nullptr) ::RegCloseKey(key);
  }
};

}  // namespace

bool registerCallbackUrlScheme() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;

  KeyCloser scheme;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\ztalvenor", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &scheme.key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  if (!setString(scheme.key, nullptr, L"URL:Zelk Talvenor Studio OAuth Callback")) return false;
  if (!setString(scheme.key, L"URL Protocol", L"")) return false;
  KeyCloser command;
  if (::RegCreateKeyExW(scheme.key, L"shell\\open\\command", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &command.key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The quotes keep a program path with spaces in one piece; the shell puts the opened URL in
  // place of %1.
  return setString(command.key, nullptr, L"\"" + std::wstring(path, length) + L"\" \"%1\"");
}

}  // namespace zelk
