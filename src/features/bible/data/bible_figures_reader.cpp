/*
 * Counts a project's bible rows in one SQL statement over a connection opened for the call. The
 * columns are matched to the fields of BibleFigures by position, so the SELECT and the reads below
 * it must change together.
 */
#include "features/bible/data/bible_figures_reader.h"

#include "database/project/project_read_connection.h"
#include "database/sql/result_row.h"

namespace zelk {

namespace {

BibleFigures countIn(sql::Database& database, const QString& projectId) {
  // ?1 binds the one project id to every subquery. The outer SELECT has no FROM and so yields
  // exactly one row, even for a project without rows, which is why rows.front() can be read
  // unchecked.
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
  figures.canonRules = sql::countAt(row, 0);
  // The sum of four counts: 10 entries, 3 species, 2 technologies and 1 power system give 16.
  figures.loreEntities = sql::countAt(row, 1);
  figures.historicalEvents = sql::countAt(row, 2);
  figures.conflicts = sql::countAt(row, 3);
  figures.unresolvedConflicts = sql::countAt(row, 4);
  return figures;
}

}  // namespace

BibleFigures readBibleFigures(const QString& databasePath, const QString& projectId) {
  return countIn(*openProjectReadConnection(databasePath), projectId);
}

}  // namespace zelk
