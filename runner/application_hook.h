#pragma once
// The app makes the application object, in the Qt libraries it shares with
// the program; this is how the program learns that it exists.
#include <functional>

namespace zelk {

// `action` runs on the application's event loop before anything the app
// queued; `atExit` when that loop ends. Once per process.
void whenApplicationRuns(std::function<void()> action, std::function<void()> atExit);

}  // namespace zelk
