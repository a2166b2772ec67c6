#pragma once
// Reads that grow with the project, cut into slices with a turn of the UI
// thread's event loop between two, so that no one of them holds the window.
// A stop raised meanwhile ends the read before its next slice: the answer is
// then incomplete and the caller acts on none of it.
#include "core/async/stop_flag.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <set>
#include <vector>

namespace zelk::sql {

class Database;
class ResultRow;

// Which of `candidates` the rows of `query` name in their first column.
// `query` holds "%1" once or more where a slice's placeholder list goes,
// e.g. `SELECT "id" FROM "assets" WHERE "id" IN (%1)`.
QCoro::Task<std::set<QString>> namesFoundAmong(Database& database, QString query, std::vector<QString> candidates,
                                                async::StopFlag stop);

// Every row of `query`, in slices ordered by a unique text key: `query`
// answers that key in its first column and takes the last key seen as its
// one parameter, the first slice an empty text, e.g.
// `SELECT "id", ... WHERE "id" >= ? ORDER BY "id" LIMIT 500` (its limit at
// least 2). The row of the key seen last is not handed on twice.
QCoro::Task<void> forEachRowInSlices(Database& database, QString query, std::function<void(const ResultRow&)> each,
                                     async::StopFlag stop);

}  // namespace zelk::sql
