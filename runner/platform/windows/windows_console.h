#pragma once
// Where a debugging session writes: the parent's console, or one of its own.
namespace zelk {

// Attaches to the parent's console, or opens one under a debugger.
void attachConsoleForDebugging();

}  // namespace zelk
