#pragma once
// Waiting for the writes made so far to be committed and on the disk, for a
// step that must not happen before that (saying saved, removing a recovery
// copy of what was written).
#include <qcoro/qcorotask.h>

namespace zelk::sql {

class Database;

// Completes once every write made so far on `database` is committed and
// its log flushed (log_flusher.h); throws StateError when the database
// closes first, FileSystemException when the flush failed.
QCoro::Task<void> writesCommitted(Database& database);

// Completes once every commit made so far on `database` is on the disk, in
// the order of the calls; a transaction still open is not waited for.
// Throws FileSystemException when the flush failed.
QCoro::Task<void> writesDurable(Database& database);

}  // namespace zelk::sql
