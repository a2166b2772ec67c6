#pragma once
#include <QString>

namespace zelk::testing {

// Runs the sqlite3 command-line shell on a database file and returns what it
// printed (UTF-8). A non-zero exit fails the calling test with the shell's
// error text and returns an empty string.
QString sqliteShell(const QString& databasePath, const QString& sql);

}  // namespace zelk::testing
