#include "features/bible/data/lore_backlink_service.h"

#include "core/async/next_turn.h"
#include "database/project/project_database.h"
#include "database/project/tables/story_scenes.h"
#include "database/sql/fold_gate_pass.h"
#include "database/sql/result_row.h"
#include "database/sql/sql_value.h"
#include "features/bible/domain/inline_lore_links.h"

#include <functional>
#include <vector>

namespace zelk {

namespace {

const QString kHasScenesSql = QStringLiteral(
    R"(SELECT 1 FROM "story_scenes" s JOIN "stories" t ON t."asset_id" = s."story_id" WHERE t."project_id" = ? LIMIT 1)");

// CROSS JOIN keeps the beats the outer loop, walked by rowid from the
// slice's start: `scene_beats` has no index on its scene, so with the scenes
// outside SQLite would scan every beat once per scene.
const QString kSliceSql = QStringLiteral(
    R"(SELECT b."rowid", b."id", b."content" FROM "scene_beats" b )"
    R"(CROSS JOIN "story_scenes" s ON s."id" = b."scene_id" CROSS JOIN "stories" t ON t."asset_id" = s."story_id" )"
    R"(WHERE t."project_id" = ?1 AND b."rowid" > ?2 ORDER BY b."rowid" LIMIT ?3)");

struct Beat {
  QString id;
  QString content;
};

// Hands each slice to `visit` until it returns false or the beats end.
using VisitSlice = std::function<bool(const std::vector<Beat>&)>;

enum class SliceUse { reads, writes };

QCoro::Task<void> forEachSlice(ProjectDatabase* database, QString projectId, SliceUse use, VisitSlice visit) {
  if (database->query(kHasScenesSql, {projectId}).empty()) co_return;
  long long after = -1;
  for (bool first = true;; first = false) {
    if (!first) co_await async::nextTurn();
    // A slice that writes waits for the fold before it reads, so what it
    // writes back is what it read.
    sql::FoldGate::Pass passed;
    if (use == SliceUse::writes) passed = co_await sql::passFoldGate(*database);
    const std::vector<sql::ResultRow> rows =
        database->query(kSliceSql, {projectId, after, static_cast<long long>(LoreBacklinkService::kSliceRows)});
    std::vector<Beat> beats;
    beats.reserve(rows.size());
    for (const sql::ResultRow& row : rows) beats.push_back({sql::toText(row.at(1)), sql::toText(row.at(2))});
    if (!rows.empty()) after = sql::toInteger(rows.back().at(0));
    const bool more = visit(beats) && rows.size() == static_cast<std::size_t>(LoreBacklinkService::kSliceRows);
    // Not held across the next turn.
    passed.reset();
    if (!more) co_return;
  }
}

QCoro::Task<int> retarget(ProjectDatabase* database, QString projectId, QString oldName, QString newName) {
  int rewritten = 0;
  VisitSlice rewrite = [&](const std::vector<Beat>& beats) {
    // Inside the caller's held transaction, whatever waits came before.
    const auto held = database->enterHeldTransaction();
    for (const Beat& beat : beats) {
      const QString renamed = InlineLoreLinkEditor::renameTarget(beat.content, oldName, newName);
      if (renamed == beat.content) continue;
      database->update(db::SceneBeatsCompanion{.content = renamed}, db::SceneBeatsTable::id.equals(beat.id));
      ++rewritten;
    }
    return true;
  };
  co_await forEachSlice(database, projectId, SliceUse::writes, rewrite);
  co_return rewritten;
}

QCoro::Task<bool> findTarget(ProjectDatabase* database, QString projectId, QString name) {
  bool found = false;
  VisitSlice look = [&](const std::vector<Beat>& beats) {
    for (const Beat& beat : beats) {
      if (InlineLoreLinkEditor::linksTo(beat.content, name)) {
        found = true;
        return false;
      }
    }
    return true;
  };
  co_await forEachSlice(database, projectId, SliceUse::reads, look);
  co_return found;
}

QCoro::Task<int> none() { co_return 0; }

}  // namespace

QCoro::Task<int> LoreBacklinkService::retargetOccurrences(ProjectDatabase* database, QString projectId,
                                                          QString oldName, QString newName) {
  if (oldName.trimmed() == newName.trimmed() || !InlineLoreLinkEditor::isValidTarget(newName)) return none();
  return retarget(database, std::move(projectId), std::move(oldName), std::move(newName));
}

QCoro::Task<bool> LoreBacklinkService::isLinkTarget(ProjectDatabase* database, QString projectId, QString name) {
  return findTarget(database, std::move(projectId), std::move(name));
}

}  // namespace zelk
