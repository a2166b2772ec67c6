#pragma once
// The program's start-up order: console, URL scheme, callback argument,
// single instance, app library, brand window, then the app.
#include <string>
#include <vector>

namespace zelk {

class RunnerPlatform;

struct RunnerPaths {
  std::string program;
  std::string dataDir;
  std::string logo;
};

// Where the brand window's logo lies inside the data folder.
std::string brandLogoPath(const std::string& dataDir);

// `arguments` excludes the program name. Returns the exit code: the app's
// own, 0 for a later start that handed its callback over, 1 for any
// failure (told on standard error).
int runRunner(RunnerPlatform& platform, const RunnerPaths& paths, const std::vector<std::string>& arguments);

}  // namespace zelk
