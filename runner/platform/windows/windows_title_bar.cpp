/*
 * Reads the user's app theme from the registry and lets darkTitleBarFor choose; without a choice
 * the window keeps its title bar as it is.
 */
#include "platform/windows/windows_title_bar.h"

#include "window_decisions.h"

#include <dwmapi.h>

namespace zelk {

namespace {

// Not named in older SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;

std::optional<std::uint32_t> appsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

void applyTitleBarTheme(HWND window) {
  const std::optional<bool> dark = darkTitleBarFor(appsUseLightTheme());
  if (!dark) return;
  // The attribute is read as a four-byte BOOL, so a one-byte bool would not do.
  const BOOL value = *dark ? TRUE : FALSE;
  ::DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &value, sizeof value);
}

}  // namespace zelk
