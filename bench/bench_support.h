#pragma once
// Small helpers shared by the benchmarks that compare our code with a
// reference run in the same process.
#include <QByteArray>
#include <QString>

#include <functional>

namespace zelk::bench {

// Wall time of one call, in seconds.
double seconds(const std::function<void()>& action);

// Runs `sql` through the sqlite3 shell on the database at `path`; what it
// prints goes to the null device. True when the shell ran it without error.
bool runSqliteShell(const QString& path, const QByteArray& sql);

}  // namespace zelk::bench
