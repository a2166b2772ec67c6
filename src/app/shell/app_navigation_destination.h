#pragma once
// The fixed places the shells offer: the desktop bar's primary and optional
// destinations and the mobile shell's bottom navigation.
#include <QString>

#include <vector>

namespace zelk {

enum class AppNavigationId {
  dashboard,
  novels,
  write,
  characters,
  world,
  search,
  backupExport,
  settings,
  aiStudio,
  assets,
  projectBible,
  moduleCoverage,
  diagnostics,
  accountCloud,
  modules,
  support,
};

struct AppNavigationDestination {
  AppNavigationId id;
  QString key;
  QString label;
  QString icon;
  QString route;
  bool requiresProject = false;
};

const std::vector<AppNavigationDestination>& primaryNavigationDestinations();
// The "Optional tools".
const std::vector<AppNavigationDestination>& optionalNavigationDestinations();
const std::vector<AppNavigationDestination>& mobileNavigationDestinations();

}  // namespace zelk
