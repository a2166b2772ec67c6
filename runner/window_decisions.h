#pragma once
// Decisions the platform layers take, as plain functions: window placement
// for a display's density, the title bar's mode and the console set-up.
#include <cstdint>
#include <optional>

namespace zelk {

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// Logical origin and size scaled by dpi / 96, each product cut toward zero.
WindowRect scaleWindowRect(WindowRect logical, unsigned dpi);

// The brand window's top-left corner, centred in a monitor's work area.
WindowRect centredInWorkArea(WindowRect workArea, int width, int height);

// From the user's "apps use the light theme" setting: a dark title bar when
// it is 0, a light one otherwise, and the system's own look when it could
// not be read.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

enum class ConsoleSetup { none, parentConsole, ownConsole };
// A parent's console is used when there is one; a debugging session without
// one gets a console of its own; otherwise the program runs without.
ConsoleSetup consoleSetupFor(bool attachedToParentConsole, bool debuggerPresent);

}  // namespace zelk
