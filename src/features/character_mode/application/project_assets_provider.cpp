/*
 * Loads the open project's assets in slices, so that a large table does not hold the thread in one
 * long query. Each round finds the last rowid of the next slice, selects the rows up to it and
 * gives way to the event loop before going on.
 */
#include "features/character_mode/application/project_assets_provider.h"

#include "core/async/next_turn.h"
#include "core/persistence/project_mutation_refresh.h"
#include "core/persistence/project_session.h"
#include "core/persistence/project_session_controller.h"
#include "database/project/project_database.h"
#include "database/sql/result_row.h"
#include "features/projects/application/project_providers.h"

namespace zelk {

QCoro::Task<std::vector<db::Asset>> loadProjectAssets(Ref ref) {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = ref.watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession> session = sessions.valueOrNull() != nullptr ? *sessions.valueOrNull() : nullptr;
  if (!session) co_return std::vector<db::Asset>{};
  refreshOnProjectMutation(ref, session);
  const QString projectId = session->manifest().projectId();
  std::vector<db::Asset> assets;
  // The bound itself is excluded. With slices of 3 and rowids 1, 2, 5, 9, the first round ends at
  // 5 and the second finds only 9, which is short and ends the loop.
  long long after = -1;
  for (;;) {
    // A slice's last rowid first, so the rows themselves come from the
    // table's own typed select.
    const std::vector<sql::ResultRow> last = session->database().query(
        QStringLiteral(R"(SELECT max("rowid"), count(*) FROM (SELECT "rowid" FROM "assets" WHERE "rowid" > ? )"
                       R"(ORDER BY "rowid" LIMIT ?))"),
        {after, static_cast<long long>(kProjectAssetsSliceRows)});
    const long long count = sql::toInteger(last.at(0).at(1));
    // Must come before the rowid is read, since max() over no rows is NULL. Reached with an empty
    // table or when the previous slice was exactly full.
    if (count == 0) break;
    const long long upTo = sql::toInteger(last.at(0).at(0));
    for (db::Asset& asset : session->database().assets().select(
             {.where = sql::Expr::raw(QStringLiteral(R"("assets"."rowid" > ? AND "assets"."rowid" <= ?)"), {after, upTo}),
              .orderBy = {sql::Expr::raw(QStringLiteral(R"("assets"."rowid")")).asc()}})) {
      // Filtered after counting, so a slice full of another project's rows does not end the loop
      // early.
      if (asset.projectId() == projectId) assets.push_back(std::move(asset));
    }
    if (count < kProjectAssetsSliceRows) break;
    after = upTo;
    co_await async::nextTurn();
  }
  co_return assets;
}

}  // namespace zelk
