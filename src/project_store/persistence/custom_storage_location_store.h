#pragma once
// The user's choice of projects root, kept in `storage_locations.json` in
// the application-support folder. A location is saved only after it passed
// the write probe and the free-space check.
#include "core/errors.h"
#include "project_store/persistence/custom_storage_location_state.h"

#include <QString>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class AsyncMutex;
class DriveSpaceReader;

class CustomStorageRegistryUnreadableException : public ZelkException {
 public:
  CustomStorageRegistryUnreadableException(QString path, QString error);
  QString typeName() const override { return QStringLiteral("CustomStorageRegistryUnreadableException"); }
  const QString& path() const { return m_path; }
  const QString& error() const { return m_error; }

 private:
  QString m_path;
  QString m_error;
};

class CustomStorageLocationStore {
 public:
  static inline const QString kFileName = QStringLiteral("storage_locations.json");

  CustomStorageLocationStore(QString file, const DriveSpaceReader& reader);
  ~CustomStorageLocationStore();

  // An unreadable file is replaced by its backup when there is one.
  QCoro::Task<CustomStorageLocationState> load();
  // Makes the folder `raw` the projects root, creating it when its drive
  // exists.
  QCoro::Task<void> setActiveLocation(QString raw);
  // Points the active location at another folder holding the same projects;
  // the bound project's package must be there.
  QCoro::Task<void> relinkLocation(QString raw);

  const QString& file() const { return m_file; }

 private:
  QCoro::Task<CustomStorageLocationState> loadUnlocked();
  QCoro::Task<void> setActiveLocationUnlocked(QString raw);
  QCoro::Task<void> relinkLocationUnlocked(QString raw);
  QCoro::Task<void> save(CustomStorageLocationState state);

  QString m_file;
  const DriveSpaceReader* m_reader;
  std::unique_ptr<AsyncMutex> m_mutex;
};

}  // namespace zelk
