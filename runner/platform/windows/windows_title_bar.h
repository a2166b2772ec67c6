#pragma once
// The title bar follows the user's light or dark setting for apps.
#include <windows.h>

namespace zelk {

void applyTitleBarTheme(HWND window);

}  // namespace zelk
