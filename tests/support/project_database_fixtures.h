#pragma once
#include <QString>

namespace zelk::testing {

// Writes a project database file as schema `version` (1 to 62) left it,
// made from a new database: the tables and columns that later steps add are
// dropped, and so are the indexes that did not exist yet (all before 37);
// `user_version` and the "schemaVersion" row say `version`. Tables keep
// their current definitions otherwise, so an upgrade must end at exactly the
// shape of a new file, apart from the columns that the upgrade adds with
// statements of their own.
void writeProjectDatabaseAtVersion(const QString& path, int version);

}  // namespace zelk::testing
