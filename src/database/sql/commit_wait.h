#pragma once
// Waiting for the writes made so far to be committed, for a step that must
// not happen before that (removing a recovery copy of what was written).
#include <qcoro/qcorotask.h>

namespace zelk::sql {

class Database;

// Completes once every write made so far on `database` is committed; throws
// StateError when the database closes first.
QCoro::Task<void> writesCommitted(Database& database);

}  // namespace zelk::sql
