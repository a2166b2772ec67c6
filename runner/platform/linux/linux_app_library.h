#pragma once
// Finding and loading the app library on Linux.
#include "host_interface.h"

#include <string>

namespace zelk {

// The program's own path, or empty.
std::string programPath();
// The folder part of a path; "." when it has none.
std::string directoryOf(const std::string& path);

// The entry of the library at `libraryPath`, or null with `error` telling
// why: missing, incomplete (a torn install), not loadable, no entry.
ZelkAppEntry loadAppLibrary(const std::string& libraryPath, std::string& error);

}  // namespace zelk
