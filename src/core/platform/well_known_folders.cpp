#include "core/platform/well_known_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace zelk {

QString StandardWellKnownFolders::applicationSupport() const {
  // The per-user data folder (~/.local/share); the program keeps its own
  // "ZelkTalvenor" folder inside it.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString StandardWellKnownFolders::documents() const {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString StandardWellKnownFolders::temporary() const { return QDir::tempPath(); }

}  // namespace zelk
