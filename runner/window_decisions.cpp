/*
 * Plain calculations that make no system calls.
 */
#include "window_decisions.h"

namespace zelk {

WindowRect scaleWindowRect(WindowRect logical, unsigned dpi) {
  // Dividing by a double keeps the fraction: 144 dpi gives 1.5, so x = 15 becomes 22, where 144 /
  // 96 in integers would give 1.
  const double scale = dpi / 96.0;
  return {static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale),
          static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)};
}

WindowRect centredInWorkArea(WindowRect workArea, int width, int height) {
  // A window wider than the work area starts left of it: 800 in 600 gives x - 100.
  return {workArea.x + (workArea.width - width) / 2, workArea.y + (workArea.height - height) / 2, width, height};
}

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
  if (!appsUseLightTheme) return std::nullopt;
  return *appsUseLightTheme == 0;
}

ConsoleSetup consoleSetupFor(bool attachedToParentConsole, bool debuggerPresent) {
  if (attachedToParentConsole) return ConsoleSetup::parentConsole;
  return debuggerPresent ? ConsoleSetup::ownConsole : ConsoleSetup::none;
}

}  // namespace zelk
