#pragma once
// A connection of its own to an existing project database file, for a
// worker that reads while the UI thread's connection stays the UI thread's:
// no migration and no index set-up. Saves on the UI thread wait for a read
// in progress (the busy timeout), so a long read is best made of short
// statements.
#include "database/sql/database.h"

#include <QString>

#include <memory>

namespace zelk {

// Throws StateError when the file is missing: opening would make an empty
// database there.
std::unique_ptr<sql::Database> openProjectReadConnection(const QString& path);

}  // namespace zelk
