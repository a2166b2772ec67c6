/*
 * Fills the project's database with a fixed set of rows by running plain INSERT statements through
 * a single function, with no service or command in between. Ids are written out or built from a
 * loop counter, so other code can refer to a row by name: the relations and the canon conflicts
 * below do so, and the scene code looks for tour-faction-1. The rows go in so that a row comes
 * after those it names, characters ahead of relations and the first rule ahead of the conflicts.
 * Created and updated times are 0, which keeps the data the same from run to run.
 */
#pragma once
// The sample bible the tour pictures show: factions, characters with
// relations between them, and eras, written into an open project.
#include "database/project/project_database.h"

#include <QString>

namespace zelk::testing {

inline void seedBibleSample(ProjectDatabase& database, const QString& projectId) {
  // Values are bound to the question marks in order, so each list below must follow the column
  // order of its statement.
  const auto run = [&database](const QString& sql, const std::vector<sql::SqlValue>& params) {
    database.execute(sql, params);
  };
  const struct {
    const char* id;
    const char* name;
    const char* ideology;
    const char* status;
    const char* headquarters;
  } factions[] = {{"tour-faction-1", "Harbour Guild", "Trade above crowns", "active", "Saltmere Docks"},
                  {"tour-faction-2", "Order of the Lantern", "Keep the old roads lit", "", "Greywatch"}};
  // The scenes depend on the id tour-faction-1 twice: to tell whether the sample is already in,
  // and to find the faction's widget once the page has loaded. The second faction has an empty
  // status, which is stored as an empty string and not as NULL.
  for (const auto& faction : factions) {
    run(QStringLiteral("INSERT INTO factions (asset_id, project_id, name, ideology, status, headquarters) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {QString::fromUtf8(faction.id), projectId, QString::fromUtf8(faction.name), QString::fromUtf8(faction.ideology),
         QString::fromUtf8(faction.status), QString::fromUtf8(faction.headquarters)});
  }
  // The string literals decay to const char* inside std::pair, so the three pairs share one type
  // although the names differ in length.
  for (const auto& [id, name] : {std::pair{"tour-aria", "Aria Vell"}, std::pair{"tour-bren", "Bren Askar"},
                                 std::pair{"tour-ilse", "Ilse Varn"}}) {
    run(QStringLiteral("INSERT INTO assets (id, project_id, name, type, description, version, created_at, "
                       "updated_at) VALUES (?, ?, ?, 'character', '', '1.0.0', 0, 0)"),
        {QString::fromUtf8(id), projectId, QString::fromUtf8(name)});
    // Uses the id of the assets row just written, so both rows describe the same character and
    // carry the same name.
    run(QStringLiteral("INSERT INTO characters (asset_id, project_id, display_name) VALUES (?, ?, ?)"),
        {QString::fromUtf8(id), projectId, QString::fromUtf8(name)});
  }
  const struct {
    const char* id;
    const char* source;
    const char* target;
    const char* type;
  } relations[] = {{"tour-relation-1", "tour-aria", "tour-bren", "ally_of"},
                   {"tour-relation-2", "tour-ilse", "tour-aria", "enemy_of"}};
  // Source and target must be ids from the character list above. Aria is the source of the first
  // relation and the target of the second.
  for (const auto& relation : relations) {
    run(QStringLiteral("INSERT INTO asset_relations (id, project_id, source_asset_id, target_asset_id, relation_type, "
                       "created_at) VALUES (?, ?, ?, ?, ?, 0)"),
        {QString::fromUtf8(relation.id), projectId, QString::fromUtf8(relation.source),
         QString::fromUtf8(relation.target), QString::fromUtf8(relation.type)});
  }
  const struct {
    const char* name;
    const char* start;
    const char* end;
  } eras[] = {{"Age of Tides", "Year 0", "Year 312"}, {"The Long Lantern", "Year 313", ""}};
  // Gives both the id and the sort position: the first era becomes tour-era-0 at 0, the second
  // tour-era-1 at 1.
  int order = 0;
  for (const auto& era : eras) {
    run(QStringLiteral("INSERT INTO timeline_eras (id, project_id, name, description, order_index, start_label, "
                       "end_label, image_path) VALUES (?, ?, ?, '', ?, ?, ?, '')"),
        {QStringLiteral("tour-era-%1").arg(order), projectId, QString::fromUtf8(era.name), order,
         QString::fromUtf8(era.start), QString::fromUtf8(era.end)});
    ++order;
  }
  // What the overview and canon cards count: 3 rules, 4 lore entities, 5
  // historical events and 5 conflicts of which 2 are unresolved.
  for (int index = 0; index < 5; ++index) {
    // Rules are written for index 0, 1 and 2. The first pass writes tour-rule-0 before the first
    // conflict, which refers to it.
    if (index < 3) {
      run(QStringLiteral("INSERT INTO canon_rules (id, project_id, title, rule_text) VALUES (?, ?, ?, '')"),
          {QStringLiteral("tour-rule-%1").arg(index), projectId, QStringLiteral("Rule %1").arg(index + 1)});
    }
    run(QStringLiteral("INSERT INTO historical_events (id, project_id, title, order_index) VALUES (?, ?, ?, ?)"),
        {QStringLiteral("tour-event-%1").arg(index), projectId, QStringLiteral("Event %1").arg(index + 1), index});
    // Index 0 and 1 get resolved = 0 and the other three get 1, which leaves two open conflicts.
    run(QStringLiteral("INSERT INTO canon_conflicts (id, project_id, rule_id, target_id, message, severity, resolved, "
                       "detected_at) VALUES (?, ?, 'tour-rule-0', 'tour-aria', '', 'hard', ?, 0)"),
        {QStringLiteral("tour-conflict-%1").arg(index), projectId, index < 2 ? 0 : 1});
  }
  // These two entries, the species and the technology make up the four lore entities. The project
  // id is bound once for each of the two rows.
  run(QStringLiteral("INSERT INTO bible_entries (id, project_id, type, title, created_at, updated_at) "
                     "VALUES ('tour-lore-1', ?, 'lore', 'The Drowned Bell', 0, 0), "
                     "('tour-lore-2', ?, 'lore', 'Saltmere Charter', 0, 0)"),
      {projectId, projectId});
  run(QStringLiteral("INSERT INTO species (asset_id, project_id, name) VALUES ('tour-species', ?, 'Tidefolk')"),
      {projectId});
  run(QStringLiteral("INSERT INTO technologies (asset_id, project_id, name) VALUES ('tour-tech', ?, 'Lanternglass')"),
      {projectId});
}

}  // namespace zelk::testing
