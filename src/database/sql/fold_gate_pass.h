#pragma once
// The owner's coroutines pass the fold's gate (fold_gate.h) without holding
// their thread: while a fold write holds it (the one that begins the log's
// next round waits on the disk for the round's header) they wait as a
// coroutine does, and the window keeps turning.
#include "database/sql/fold_gate.h"

#include <qcoro/qcorotask.h>

namespace zelk::sql {

class Database;

// The owner inside `database`'s gate while the pass lives: a transaction
// begun meanwhile enters without waiting. Throws StateError when the
// application ends before the gate opens.
QCoro::Task<FoldGate::Pass> passFoldGate(Database& database);

}  // namespace zelk::sql
