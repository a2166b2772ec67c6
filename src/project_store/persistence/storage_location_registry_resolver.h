#pragma once
// Where `storage_locations.json` lives: in the application-support folder.
// An older copy found at the legacy place is brought over once.
#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class StorageLocationRegistryResolver {
 public:
  // `<applicationSupport>/ZelkTalvenor/storage_locations.json`. When it is
  // missing and `legacyFile` exists, the legacy text is written there and
  // the legacy file renamed to "storage_locations.json.imported".
  static QCoro::Task<QString> resolve(QString applicationSupport, QString legacyFile);
};

}  // namespace zelk
