/*
 * Tries the parent's console first, then lets consoleSetupFor decide, from that result and the
 * presence of a debugger, whether to allocate a console and reopen stdout and stderr on it.
 */
#include "platform/windows/windows_console.h"

#include "window_decisions.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace zelk {

namespace {

void openOwnConsole() {
  if (!::AllocConsole()) return;
  if (std::freopen("CONOUT$", "w", stdout) == nullptr) _dup2(_fileno(stdout), 1);
  if (std::freopen("CONOUT$", "w", stderr) == nullptr) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
}

}  // namespace

void attachConsoleForDebugging() {
  const bool attached = ::AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (consoleSetupFor(attached, ::IsDebuggerPresent() != 0) == ConsoleSetup::ownConsole) openOwnConsole();
}

}  // namespace zelk
