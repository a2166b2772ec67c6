#include "features/bible/data/bible_figures_reader.h"

#include "database/project/project_read_connection.h"
#include "database/sql/result_row.h"

namespace zelk {

namespace {

std::int64_t countAt(const sql::ResultRow& row, std::size_t column) { return row.at(column).integer(); }

BibleFigures countIn(sql::Database& database, const QString& projectId) {
  const std::vector<sql::ResultRow> rows = database.query(
      QStringLiteral("SELECT (SELECT COUNT(*) FROM \"canon_rules\" WHERE \"project_id\" = ?1), "
                     "(SELECT COUNT(*) FROM \"bible_entries\" WHERE \"project_id\" = ?1) + "
                     "(SELECT COUNT(*) FROM \"species\" WHERE \"project_id\" = ?1) + "
                     "(SELECT COUNT(*) FROM \"technologies\" WHERE \"project_id\" = ?1) + "
                     "(SELECT COUNT(*) FROM \"power_systems\" WHERE \"project_id\" = ?1), "
                     "(SELECT COUNT(*) FROM \"historical_events\" WHERE \"project_id\" = ?1), "
                     "(SELECT COUNT(*) FROM \"canon_conflicts\" WHERE \"project_id\" = ?1), "
                     "(SELECT COUNT(*) FROM \"canon_conflicts\" WHERE \"project_id\" = ?1 AND \"resolved\" = 0)"),
      {projectId});
  BibleFigures figures;
  const sql::ResultRow& row = rows.front();
  figures.canonRules = countAt(row, 0);
  figures.loreEntities = countAt(row, 1);
  figures.historicalEvents = countAt(row, 2);
  figures.conflicts = countAt(row, 3);
  figures.unresolvedConflicts = countAt(row, 4);
  return figures;
}

}  // namespace

BibleFigures readBibleFigures(const QString& databasePath, const QString& projectId) {
  return countIn(*openProjectReadConnection(databasePath), projectId);
}

}  // namespace zelk
