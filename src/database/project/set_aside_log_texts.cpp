#include "database/project/set_aside_log_texts.h"

#include "core/errors.h"
#include "core/platform/file_system.h"
#include "database/sql/database_copy.h"
#include "database/sql/sql_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

class LoggedReadOnlyCopy {
 public:
  explicit LoggedReadOnlyCopy(const QString& path) {
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK) fail(opened);
    sqlite3_extended_result_codes(m_handle, 1);
  }
  ~LoggedReadOnlyCopy() { sqlite3_close_v2(m_handle); }
  LoggedReadOnlyCopy(const LoggedReadOnlyCopy&) = delete;
  LoggedReadOnlyCopy& operator=(const LoggedReadOnlyCopy&) = delete;

  // Each row handed to `visit` while it is stepped; throws SqliteException.
  template <class Visit>
  void each(const QByteArray& sql, const QStringList& params, Visit visit) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
      fail(sqlite3_errcode(m_handle), QString::fromUtf8(sql));
    }
    for (int i = 0; i < params.size(); ++i) {
      const QByteArray value = params[i].toUtf8();
      sqlite3_bind_text(statement, i + 1, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) visit(statement);
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) fail(stepped, QString::fromUtf8(sql));
  }

  bool hasTable(const char* schema, const char* table) const {
    bool found = false;
    each(QByteArray("SELECT 1 FROM ") + schema + ".sqlite_master WHERE type = 'table' AND name = ?1",
         {QString::fromLatin1(table)}, [&found](sqlite3_stmt*) { found = true; });
    return found;
  }

 private:
  [[noreturn]] void fail(int code, const QString& statement = {}) const {
    const QString message =
        m_handle != nullptr ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString::fromUtf8(sqlite3_errstr(code));
    throw sql::SqliteException(m_handle != nullptr ? sqlite3_extended_errcode(m_handle) : code, message, statement);
  }

  sqlite3* m_handle = nullptr;
};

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
void compareLoggedTexts(const LoggedReadOnlyCopy& logged, const LoggedTextPlace& place, std::vector<LoggedTextChange>& changes) {
  if (!logged.hasTable("main", place.table) || !logged.hasTable("project", place.table)) return;
  const QByteArray sql = "WITH l AS (" + loggedRowsOf(place, "main") + "), p AS (" + loggedRowsOf(place, "project") +
                         ") SELECT l.k IS NOT NULL, l.t, p.k IS NOT NULL, p.t, COALESCE(p.n, l.n) "
                         "FROM l FULL OUTER JOIN p ON l.k = p.k "
                         "WHERE l.k IS NULL OR p.k IS NULL OR l.t IS NOT p.t ORDER BY 5, COALESCE(p.k, l.k)";
  logged.each(sql, {}, [&](sqlite3_stmt* row) {
    LoggedTextChange change{QString::fromUtf8(place.kind), QString::fromUtf8(place.place).arg(loggedTextAt(row, 4)),
                            std::nullopt, std::nullopt};
    if (sqlite3_column_int(row, 0) != 0) change.inLog = loggedTextAt(row, 1);
    if (sqlite3_column_int(row, 2) != 0) change.inProject = loggedTextAt(row, 3);
    changes.push_back(std::move(change));
  });
}

bool isSetAsideJournal(const QString& logPath) { return QFileInfo(logPath).fileName().contains(QStringLiteral("-journal")); }

std::vector<LoggedTextChange> loggedChangesIn(const QString& projectCopy, const QString& logPath, const QString& folder) {
  fs::createDirectories(folder);
  const QString logged = folder + QStringLiteral("/project.db");
  fs::copyFileUnflushed(projectCopy, logged);
  // Beside the copy under the log's own name, SQLite plays it in as the
  // copy's own; the read-only connection leaves both as they are.
  fs::copyFileUnflushed(logPath, logged + QStringLiteral("-wal"));
  LoggedReadOnlyCopy connection(logged);
  connection.each("ATTACH ?1 AS project", {projectCopy}, [](sqlite3_stmt*) {});
  std::vector<LoggedTextChange> changes;
  for (const LoggedTextPlace& place : kLoggedTextPlaces) compareLoggedTexts(connection, place, changes);
  return changes;
}

}  // namespace

std::vector<SetAsideLogTexts> textsInSetAsideLogs(const QString& databasePath, const QStringList& logPaths) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    throw FileSystemException(FileSystemErrorKind::Other, QStringLiteral("Cannot make a scratch folder"),
                              scratch.path(), scratch.errorString());
  }
  // The project's side is a copy as well: what a read of the open file
  // would see, taken in one read transaction.
  const QString projectCopy = scratch.filePath(QStringLiteral("project/project.db"));
  fs::createDirectories(QFileInfo(projectCopy).absolutePath());
  sql::copyDatabaseFile(databasePath, projectCopy);
  std::vector<SetAsideLogTexts> found;
  for (qsizetype i = 0; i < logPaths.size(); ++i) {
    SetAsideLogTexts texts{logPaths[i], {}, {}};
    if (isSetAsideJournal(logPaths[i])) {
      texts.failure = QStringLiteral("it is the journal of a change that never finished, not a log of saved changes");
    } else {
      try {
        texts.changes = loggedChangesIn(projectCopy, logPaths[i], scratch.filePath(QStringLiteral("log-%1").arg(i)));
      } catch (const ZelkException& error) {
        texts.failure = error.userMessage();
      }
    }
    found.push_back(std::move(texts));
  }
  return found;
}

}  // namespace zelk
