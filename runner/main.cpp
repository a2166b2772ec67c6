// The program. It owns the process, finds the app library in the data folder
// beside itself, and hands it the command line.
#include "host_interface.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::string programPath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::string directoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = programPath();
  if (program.empty()) {
    std::fprintf(stderr, "zelk_talvenor: cannot determine the program's own path\n");
    return 1;
  }
  const std::string dataDir = directoryOf(program) + "/data";
  const std::string libraryPath = dataDir + "/app.so";

  if (::access(libraryPath.c_str(), F_OK) != 0) {
    std::fprintf(stderr, "zelk_talvenor: the app library is missing: %s\n", libraryPath.c_str());
    return 1;
  }
  void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "zelk_talvenor: cannot load the app library %s: %s\n", libraryPath.c_str(),
                 ::dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<ZelkAppEntry>(::dlsym(library, ZELK_APP_ENTRY_SYMBOL));
  if (entry == nullptr) {
    std::fprintf(stderr, "zelk_talvenor: the app library %s has no entry '%s'\n",
                 libraryPath.c_str(), ZELK_APP_ENTRY_SYMBOL);
    return 1;
  }

  ZelkHost host{};
  host.version = ZELK_HOST_INTERFACE_VERSION;
  host.size = sizeof(ZelkHost);
  host.dataDir = dataDir.c_str();
  host.programPath = program.c_str();
  host.context = nullptr;
  host.firstFrame = nullptr;
  // The library stays loaded until the process ends: Qt's statics and
  // registered atexit handlers live in it.
  return entry(argc, argv, &host);
}
