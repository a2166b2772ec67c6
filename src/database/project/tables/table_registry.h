#pragma once
// Every declared table of the project database, read from the generated
// registry (tools/tablegen writes its definitions from registry.txt and the
// declarations beside it).
#include <span>
#include <string_view>

namespace zelk::sql {
struct TableSpec;
}

namespace zelk::db {

// The declared tables in registry order, which is the order the database
// creates them in.
std::span<const sql::TableSpec* const> registeredTables();
// "CREATE INDEX IF NOT EXISTS ..." for the indexes of those tables, in the
// order they are created: after all tables, positioned ones first.
std::span<const char* const> createIndexStatements();
// The declared table with this SQL name, or nullptr.
const sql::TableSpec* findRegisteredTable(std::string_view sqlName);

}  // namespace zelk::db
