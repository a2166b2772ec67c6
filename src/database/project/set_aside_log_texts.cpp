#include "database/project/set_aside_log_texts.h"

#include "core/errors.h"
#include "database/sql/log_reader.h"
#include "database/sql/sql_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace zelk {

namespace {

// One text of the user's that a table keeps: `name` is the SQL naming the
// row it stands in, over the row `r` and the schema `S`.
struct LoggedTextPlace {
  const char* kind;
  const char* table;
  const char* key;
  const char* text;
  const char* name;
  const char* filter;
  const char* place;
};

constexpr const char* kLoggedSceneDraft = "Scene draft";
constexpr const char* kLoggedPosterText = "Poster text";
constexpr const char* kLoggedNote = "Note";
constexpr const char* kLoggedCharacterName = "(SELECT c.display_name FROM S.characters c WHERE c.asset_id = r.character_id)";

constexpr LoggedTextPlace kLoggedTextPlaces[] = {
    {kLoggedSceneDraft, "scene_beats", "id", "content", "(SELECT s.title FROM S.story_scenes s WHERE s.id = r.scene_id)",
     "r.beat_type = 'draft'", "Scene “%1”"},
    {kLoggedPosterText, "characters", "asset_id", "display_name", "r.display_name", "", "Character “%1” · Name"},
    {kLoggedPosterText, "characters", "asset_id", "alias", "r.display_name", "", "Character “%1” · Alias"},
    {kLoggedPosterText, "characters", "asset_id", "biography", "r.display_name", "", "Character “%1” · Concept"},
    {kLoggedPosterText, "weapons", "asset_id", "name", "r.name", "", "Weapon “%1” · Name"},
    {kLoggedPosterText, "weapons", "asset_id", "weapon_type", "r.name", "", "Weapon “%1” · Type"},
    {kLoggedPosterText, "weapons", "asset_id", "description", "r.name", "", "Weapon “%1” · Concept"},
    {kLoggedPosterText, "wardrobes", "asset_id", "name", "r.name", "", "Wardrobe “%1” · Name"},
    {kLoggedPosterText, "wardrobes", "asset_id", "category", "r.name", "", "Wardrobe “%1” · Category"},
    {kLoggedPosterText, "wardrobes", "asset_id", "description", "r.name", "", "Wardrobe “%1” · Concept"},
    {kLoggedPosterText, "wardrobes", "asset_id", "style", "r.name", "", "Wardrobe “%1” · Style"},
    {kLoggedNote, "stories", "asset_id", "notes", "r.title", "", "Story “%1”"},
    {kLoggedNote, "character_identity_profiles", "character_id", "notes", kLoggedCharacterName, "",
     "Character “%1” · Private notes"},
    {kLoggedNote, "weapons", "asset_id", "notes", "r.name", "", "Weapon “%1”"},
    {kLoggedNote, "wardrobes", "asset_id", "notes", "r.name", "", "Wardrobe “%1”"},
    {kLoggedNote, "environments", "asset_id", "notes", "r.name", "", "Environment “%1”"},
};

[[noreturn]] void failOn(sqlite3* handle, const QString& statement) {
  throw sql::SqliteException(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)), statement);
}

// Each row handed to `visit` while it is stepped; throws SqliteException.
template <class Visit>
void eachRow(const sql::LogReader& logged, const QByteArray& sql, const QStringList& params, Visit visit) {
  sqlite3* handle = logged.handle();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
    failOn(handle, QString::fromUtf8(sql));
  }
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray value = params[i].toUtf8();
    sqlite3_bind_text(statement, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
  int stepped = SQLITE_ROW;
  while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) visit(statement);
  sqlite3_finalize(statement);
  if (stepped != SQLITE_DONE) failOn(handle, QString::fromUtf8(sql));
}

bool hasTable(const sql::LogReader& logged, const char* schema, const char* table) {
  bool found = false;
  eachRow(logged, QByteArray("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' AND name = ?1",
          {QString::fromLatin1(table)}, [&found](sqlite3_stmt*) { found = true; });
  return found;
}

QString loggedTextAt(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QByteArray loggedRowsOf(const LoggedTextPlace& place, const char* schema) {
  QByteArray name = QByteArray(place.name).replace("S.", QByteArray(schema) + '.');
  QByteArray sql = QByteArray("SELECT r.\"") + place.key + "\" AS k, r.\"" + place.text + "\" AS t, COALESCE(" + name +
                   ", r.\"" + place.key + "\") AS n FROM " + schema + ".\"" + place.table + "\" r";
  if (*place.filter != '\0') sql += QByteArray(" WHERE ") + place.filter;
  return sql;
}

// The rows whose text differs, or that only one side has, named as the
// project names them where it has the row.
void compareLoggedTexts(const sql::LogReader& logged, const LoggedTextPlace& place, std::vector<LoggedTextChange>& changes) {
  if (!hasTable(logged, "main", place.table) || !hasTable(logged, "project", place.table)) return;
  const QByteArray sql = "WITH l AS (" + loggedRowsOf(place, "main") + "), p AS (" + loggedRowsOf(place, "project") +
                         ") SELECT l.k IS NOT NULL, l.t, p.k IS NOT NULL, p.t, COALESCE(p.n, l.n) "
                         "FROM l FULL OUTER JOIN p ON l.k = p.k "
                         "WHERE l.k IS NULL OR p.k IS NULL OR l.t IS NOT p.t ORDER BY 5, COALESCE(p.k, l.k)";
  eachRow(logged, sql, {}, [&](sqlite3_stmt* row) {
    LoggedTextChange change{QString::fromUtf8(place.kind), QString::fromUtf8(place.place).arg(loggedTextAt(row, 4)),
                            std::nullopt, std::nullopt};
    if (sqlite3_column_int(row, 0) != 0) change.inLog = loggedTextAt(row, 1);
    if (sqlite3_column_int(row, 2) != 0) change.inProject = loggedTextAt(row, 3);
    changes.push_back(std::move(change));
  });
}

bool isSetAsideJournal(const QString& logPath) { return QFileInfo(logPath).fileName().contains(QStringLiteral("-journal")); }

// A log of another database: the project's assets all name the project, and
// the log brings assets of a project this file has never held. Asked of
// the log's rows alone, over the file it is read with.
bool isOtherDatabasesLog(const sql::LogReader& logged) {
  if (!hasTable(logged, "main", "assets") || !hasTable(logged, "project", "assets")) return false;
  bool other = false;
  eachRow(logged,
          "SELECT 1 FROM (SELECT DISTINCT project_id AS id FROM main.assets) l "
          "WHERE l.id NOT IN (SELECT DISTINCT project_id FROM project.assets) "
          "AND EXISTS (SELECT 1 FROM project.assets) LIMIT 1",
          {}, [&other](sqlite3_stmt*) { other = true; });
  return other;
}

void readLoggedTexts(const QString& databasePath, SetAsideLogTexts& texts) {
  // The log read over the project file where both lie, through a connection
  // that writes nothing; the project's side is the open file itself,
  // attached read-only, both read in one transaction.
  const sql::LogReader logged(databasePath, texts.logPath, sql::DatabaseFiles::Role::reader);
  const QByteArray project =
      "file:" + QUrl::toPercentEncoding(QFileInfo(databasePath).absoluteFilePath(), "/") + "?vfs=unix&mode=ro";
  eachRow(logged, "ATTACH ?1 AS project", {QString::fromUtf8(project)}, [](sqlite3_stmt*) {});
  eachRow(logged, "BEGIN", {}, [](sqlite3_stmt*) {});
  texts.otherDatabase = isOtherDatabasesLog(logged);
  for (const LoggedTextPlace& place : kLoggedTextPlaces) compareLoggedTexts(logged, place, texts.changes);
  eachRow(logged, "COMMIT", {}, [](sqlite3_stmt*) {});
  if (texts.otherDatabase) {
    // Nothing of the project is what that log would change.
    std::erase_if(texts.changes, [](const LoggedTextChange& change) { return !change.inLog; });
    for (LoggedTextChange& change : texts.changes) change.inProject.reset();
  }
}

}  // namespace

std::vector<SetAsideLogTexts> textsInSetAsideLogs(const QString& databasePath, const QStringList& logPaths) {
  std::vector<SetAsideLogTexts> found;
  for (const QString& logPath : logPaths) {
    SetAsideLogTexts texts{logPath, {}, {}, false};
    if (isSetAsideJournal(logPath)) {
      texts.failure = QStringLiteral("it is the journal of a change that never finished, not a log of saved changes");
    } else {
      try {
        readLoggedTexts(databasePath, texts);
      } catch (const ZelkException& error) {
        texts.changes.clear();
        texts.otherDatabase = false;
        texts.failure = error.userMessage();
      }
    }
    found.push_back(std::move(texts));
  }
  return found;
}

}  // namespace zelk
