#pragma once
#include <QString>

namespace zelk {

class WellKnownFolders;

// The two folders of the app's state root `ZelkTalvenor`. Resolving them
// creates nothing.
struct BootstrapDirectories {
  QString crashDirectory;
  QString stateDirectory;

  // Under the per-user application-support folder, or under the system
  // temporary folder when that is unavailable. Never fails.
  static BootstrapDirectories resolve(const WellKnownFolders& folders);
  static BootstrapDirectories under(const QString& root);
};

}  // namespace zelk
