/*
 * Picks a base folder, then derives both directories from it by joining names.
 */
#include "core/platform/bootstrap_directories.h"

#include "core/platform/paths.h"
#include "core/platform/well_known_folders.h"

namespace zelk {

BootstrapDirectories BootstrapDirectories::resolve(const WellKnownFolders& folders) {
  QString base;
  try {
    base = folders.applicationSupport();
  } catch (...) {
    // A throw and an empty answer end alike: an empty base selects the temporary folder.
    base.clear();
  }
  if (base.isEmpty()) base = folders.temporary();
  return under(paths::join(base, QStringLiteral("ZelkTalvenor")));
}

BootstrapDirectories BootstrapDirectories::under(const QString& root) {
  return {paths::join(root, QStringLiteral("diagnostics"), QStringLiteral("crash")),
          paths::join(root, QStringLiteral("state"))};
}

}  // namespace zelk
