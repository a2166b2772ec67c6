#pragma once
// Opens project databases behind the version check and turns every failure
// of the opening sequence into one of the typed exceptions of
// project_database_errors.h. Stateless; build one wherever a database is
// opened. Virtual so that callers can be tested with a fake.
#include "database/project/project_database.h"

#include <QString>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProjectDatabaseService {
 public:
  virtual ~ProjectDatabaseService() = default;

  // The stored version, as readProjectDatabaseSchemaVersion gives it; the
  // session compares it with 62 to decide on a backup before migrating.
  virtual std::optional<int> schemaVersion(const QString& path) const;

  // An open database migrated to version 62. Throws
  // ProjectDatabaseUnavailableException when no file exists (creating
  // nothing), SchemaVersionTooNewException for a newer file (before opening
  // it for writing), and the classified exception for a SQLite or file-system
  // failure of the open; other errors pass unchanged.
  virtual std::unique_ptr<ProjectDatabase> open(const QString& path) const;
  // As open, with every step of the open that waits on the disk (the
  // migration, the session's token and the record of its log, each
  // flushed) on a worker while the caller awaits: the calling thread waits
  // for none of them. The database is the calling thread's (it made it)
  // once this completes.
  virtual QCoro::Task<std::unique_ptr<ProjectDatabase>> openOnWorker(QString path) const;
  // As openOnWorker, with the opening's own write (the "schemaVersion" row)
  // left in a transaction handed back still open: the caller's first writes
  // join it, and one commit puts them all on the disk.
  struct Opened {
    std::unique_ptr<ProjectDatabase> database;
    std::unique_ptr<sql::Transaction> opening;
  };
  virtual QCoro::Task<Opened> openWithOpeningTransaction(QString path) const;
};

}  // namespace zelk
