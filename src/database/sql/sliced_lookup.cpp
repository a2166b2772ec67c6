/*
 * Runs a long read as a series of short queries with a turn of the event loop between them. One
 * function cuts its candidate list by index, the other resumes from the last key seen; both check
 * the stop flag after the turn and before the next query.
 */
#include "database/sql/sliced_lookup.h"

#include "core/async/next_turn.h"
#include "database/sql/database.h"
#include "database/sql/result_row.h"

#include <QStringList>

#include <algorithm>

namespace zelk::sql {

namespace {

constexpr std::size_t kNamesPerSlice = 400;

}  // namespace

QCoro::Task<std::set<QString>> namesFoundAmong(Database& database, QString query, std::vector<QString> candidates,
                                                async::StopFlag stop) {
  std::set<QString> found;
  // The marks replace every %1, so a slice's values are bound once per place: 400 names and two
  // places make 800 values.
  const int places = static_cast<int>(query.count(QStringLiteral("%1")));
  for (std::size_t start = 0; start < candidates.size(); start += kNamesPerSlice) {
    if (start > 0) co_await async::nextTurn();
    if (stop.raised()) co_return found;
    // 900 candidates run as slices of 400, 400 and 100.
    const std::size_t end = std::min(candidates.size(), start + kNamesPerSlice);
    QStringList marks;
    std::vector<SqlValue> slice;
    for (std::size_t i = start; i < end; ++i) marks << QStringLiteral("?");
    for (int place = 0; place < places; ++place) {
      for (std::size_t i = start; i < end; ++i) slice.emplace_back(candidates[i]);
    }
    for (const ResultRow& row : database.query(query.arg(marks.join(QLatin1Char(','))), slice)) {
      found.insert(row.at(0).text());
    }
  }
  co_return found;
}

QCoro::Task<void> forEachRowInSlices(Database& database, QString query, std::function<void(const ResultRow&)> each,
                                     async::StopFlag stop) {
  QString last;
  for (bool first = true;; first = false) {
    if (!first) co_await async::nextTurn();
    if (stop.raised()) co_return;
    const std::vector<ResultRow> rows = database.query(query, {last});
    bool newRow = false;
    for (const ResultRow& row : rows) {
      if (!first && row.at(0).text() == last) continue;
      newRow = true;
      each(row);
    }
    // A slice with no row, or only the repeated key, ends the read; rows.back() below therefore
    // has a row to return.
    if (!newRow) co_return;
    last = rows.back().at(0).text();
  }
}

}  // namespace zelk::sql
