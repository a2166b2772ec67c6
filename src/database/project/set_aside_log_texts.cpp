#include "database/project/set_aside_log_texts.h"

#include "core/errors.h"
#include "database/sql/log_reader.h"
#include "database/project/tables/table_registry.h"
#include "database/sql/sql_errors.h"
#include "database/sql/table_spec.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace zelk {

namespace {

// The last word of a camelCase name, in lower case: "usageRules" → "rules".
QByteArray lastWord(const char* camelCase) {
  const QByteArray name(camelCase);
  qsizetype at = name.size();
  while (at > 0 && !std::isupper(static_cast<unsigned char>(name[at - 1]))) --at;
  return (at > 0 ? name.mid(at - 1) : name).toLower();
}

// Words that end the name of a value the program makes or looks rows up
// by, never one the user wrote: identities and references, keys, places of
// files, encoded structures and digests.
bool namesAMachineValue(const QByteArray& word) {
  static const char* const kWords[] = {"id",      "ids",  "key",  "keys", "path",     "paths", "url",
                                       "urls",    "json", "data", "hash", "checksum", "salt",  "payload"};
  return std::any_of(std::begin(kWords), std::end(kWords), [&word](const char* machine) { return word == machine; });
}

bool inKey(const sql::TableSpec& table, const sql::KeySpec& key, const sql::ColumnSpec& column) {
  const auto indexes = key.columnIndexes();
  return std::any_of(indexes.begin(), indexes.end(),
                     [&](std::uint16_t index) { return &table.columns()[index] == &column; });
}

// A text that starts as a word of its own ("standard", "draft", "applied")
// is one of the program's codes, chosen from a list, where a text the user
// writes starts empty.
bool isCode(const sql::ColumnSpec& column) {
  return column.defaultSql != nullptr && std::string_view(column.defaultSql) != "''";
}

// A table keyed by a `key` column holds settings, whatever its values' type.
bool holdsSettings(const sql::TableSpec& table) {
  const auto keyed = [&table](const sql::KeySpec& key) {
    const auto indexes = key.columnIndexes();
    return std::any_of(indexes.begin(), indexes.end(), [&](std::uint16_t index) {
      return std::string_view(table.columns()[index].sqlName) == "key";
    });
  };
  const auto unique = table.uniqueKeys();
  return keyed(table.primaryKey) || std::any_of(unique.begin(), unique.end(), keyed);
}

// A table with texts of the user's, as declared: its key, its texts and
// what names its rows.
struct TextTable {
  const sql::TableSpec* spec = nullptr;
  QString kind;
  std::vector<const sql::ColumnSpec*> texts;
  // Its own name or title, where it has one.
  const sql::ColumnSpec* name = nullptr;
  // Else the row it belongs to, by a reference column, named by its name.
  const sql::ColumnSpec* reference = nullptr;
  const sql::TableSpec* parent = nullptr;
  const sql::ColumnSpec* parentKey = nullptr;
  const sql::ColumnSpec* parentName = nullptr;
  QString parentKind;
};

const sql::ColumnSpec* ownName(const sql::TableSpec& table) {
  for (const sql::ColumnSpec& column : table.columns()) {
    const QByteArray word = lastWord(column.field);
    if ((word == "name" || word == "title") && loggedTextColumn(table, column)) return &column;
  }
  return nullptr;
}

QByteArray plural(const QByteArray& word) { return word.endsWith('y') ? word.chopped(1) + "ies" : word + 's'; }

// The table a reference column "<stem>_id" points at: the one named after
// the stem, or after its last word, or the one table whose name ends with
// it ("scene_id" → "story_scenes").
const sql::TableSpec* referencedTable(const sql::ColumnSpec& column) {
  const QByteArray name(column.sqlName);
  if (!name.endsWith("_id") || name == "_id") return nullptr;
  const QByteArray stem = name.chopped(3);
  const QByteArray last = stem.mid(stem.lastIndexOf('_') + 1);
  for (const QByteArray& exact : {plural(stem), plural(last)}) {
    if (const sql::TableSpec* table = db::findRegisteredTable(exact.toStdString())) return table;
  }
  const sql::TableSpec* found = nullptr;
  for (const sql::TableSpec* table : db::registeredTables()) {
    if (!QByteArray(table->sqlName).endsWith('_' + plural(stem))) continue;
    if (found != nullptr) return nullptr;
    found = table;
  }
  return found;
}

// Every declared table with a text of the user's, in the order the
// database creates them; worked out once from the specs.
const std::vector<TextTable>& textTables() {
  static const std::vector<TextTable> tables = [] {
    std::vector<TextTable> found;
    for (const sql::TableSpec* spec : db::registeredTables()) {
      TextTable table{spec, inWords(spec->rowType), {}, ownName(*spec), nullptr, nullptr, nullptr, nullptr, {}};
      for (const sql::ColumnSpec& column : spec->columns()) {
        if (loggedTextColumn(*spec, column)) table.texts.push_back(&column);
      }
      if (table.texts.empty()) continue;
      for (const sql::ColumnSpec& column : spec->columns()) {
        if (table.name != nullptr) break;
        const sql::TableSpec* parent = referencedTable(column);
        if (parent == nullptr || parent == spec || parent->primaryKey.count != 1) continue;
        const sql::ColumnSpec* parentName = ownName(*parent);
        if (parentName == nullptr) continue;
        table.reference = &column;
        table.parent = parent;
        table.parentKey = &parent->columns()[parent->primaryKey.columnIndexes()[0]];
        table.parentName = parentName;
        table.parentKind = inWords(parent->rowType);
        break;
      }
      found.push_back(std::move(table));
    }
    return found;
  }();
  return tables;
}

QByteArray quoted(const char* name) { return '"' + QByteArray(name).replace('"', "\"\"") + '"'; }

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

// The (table, column) pairs a schema of the connection has.
QSet<QByteArray> columnsOf(const sql::LogReader& logged, const char* schema) {
  QSet<QByteArray> columns;
  eachRow(logged,
          QByteArray("SELECT m.name || '.' || c.name FROM ") + schema +
              ".sqlite_master m, pragma_table_info(m.name, ?1) c WHERE m.type = 'table'",
          {QString::fromLatin1(schema)}, [&columns](sqlite3_stmt* row) {
            columns.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(row, 0))));
          });
  return columns;
}

struct Schemas {
  QSet<QByteArray> log;
  QSet<QByteArray> project;
  bool inBoth(const sql::TableSpec& table, const sql::ColumnSpec& column) const {
    const QByteArray name = QByteArray(table.sqlName) + '.' + column.sqlName;
    return log.contains(name) && project.contains(name);
  }
};

// The rows of one side: whether it has the row, its key, its texts and
// the name the row goes by there.
QByteArray rowsOf(const TextTable& table, const std::vector<const sql::ColumnSpec*>& texts, const char* schema,
                  const Schemas& schemas) {
  const sql::TableSpec& spec = *table.spec;
  QByteArray sql = "SELECT 1 AS e";
  if (spec.hasPrimaryKey()) {
    int k = 0;
    for (std::uint16_t index : spec.primaryKey.columnIndexes()) {
      sql += ", r." + quoted(spec.columns()[index].sqlName) + " AS k" + QByteArray::number(k++);
    }
  } else {
    sql += ", r.rowid AS k0";
  }
  for (std::size_t i = 0; i < texts.size(); ++i) sql += ", r." + quoted(texts[i]->sqlName) + " AS t" + QByteArray::number(i);
  if (table.name != nullptr && schemas.inBoth(spec, *table.name)) {
    sql += ", r." + quoted(table.name->sqlName) + " AS n";
  } else if (table.parent != nullptr && schemas.inBoth(spec, *table.reference) &&
             schemas.inBoth(*table.parent, *table.parentKey) && schemas.inBoth(*table.parent, *table.parentName)) {
    sql += ", (SELECT x." + quoted(table.parentName->sqlName) + " FROM " + schema + '.' + quoted(table.parent->sqlName) +
           " x WHERE x." + quoted(table.parentKey->sqlName) + " = r." + quoted(table.reference->sqlName) + ") AS n";
  } else {
    sql += ", NULL AS n";
  }
  return sql + " FROM " + schema + '.' + quoted(spec.sqlName) + " r";
}

QString entityOf(const TextTable& table, const QString& name, const QString& key) {
  const auto named = [](const QString& kind, const QString& as) { return kind + QStringLiteral(" “") + as + QStringLiteral("”"); };
  if (name.isEmpty()) return named(table.kind, key);
  if (table.name == nullptr && table.parent != nullptr) {
    return table.kind + QStringLiteral(" of ") + named(table.parentKind, name);
  }
  return named(table.kind, name);
}

// Each text whose row differs, or that only one side has, named as the
// project names its row where it has it.
void compareLoggedTexts(const sql::LogReader& logged, const TextTable& table, const Schemas& schemas,
                        std::vector<LoggedTextChange>& changes) {
  const sql::TableSpec& spec = *table.spec;
  for (std::uint16_t index : spec.primaryKey.columnIndexes()) {
    if (!schemas.inBoth(spec, spec.columns()[index])) return;
  }
  std::vector<const sql::ColumnSpec*> texts;
  for (const sql::ColumnSpec* column : table.texts) {
    if (schemas.inBoth(spec, *column)) texts.push_back(column);
  }
  if (texts.empty()) return;
  QByteArray on;
  const std::size_t keys = spec.hasPrimaryKey() ? spec.primaryKey.count : 1;
  for (std::size_t k = 0; k < keys; ++k) {
    const QByteArray key = "k" + QByteArray::number(static_cast<qulonglong>(k));
    on += (k > 0 ? " AND l." : "l.") + key + " = p." + key;
  }
  QByteArray pick = "SELECT l.e IS NOT NULL, p.e IS NOT NULL, COALESCE(p.n, l.n), CAST(COALESCE(p.k0, l.k0) AS TEXT)";
  QByteArray differs = "l.e IS NULL OR p.e IS NULL";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const QByteArray t = "t" + QByteArray::number(static_cast<qulonglong>(i));
    pick += ", l." + t + ", p." + t;
    // No text and an empty text are the same to the user.
    differs += " OR IFNULL(l." + t + ", '') <> IFNULL(p." + t + ", '')";
  }
  const QByteArray sql = "WITH l AS (" + rowsOf(table, texts, "main", schemas) + "), p AS (" +
                         rowsOf(table, texts, "project", schemas) + ") " + pick + " FROM l FULL OUTER JOIN p ON " + on +
                         " WHERE " + differs + " ORDER BY 3, 4";
  eachRow(logged, sql, {}, [&](sqlite3_stmt* row) {
    const bool inLog = sqlite3_column_int(row, 0) != 0;
    const bool inProject = sqlite3_column_int(row, 1) != 0;
    const QString entity = entityOf(table, loggedTextAt(row, 2), loggedTextAt(row, 3));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const int at = 4 + 2 * static_cast<int>(i);
      const QString logText = loggedTextAt(row, at);
      const QString projectText = loggedTextAt(row, at + 1);
      if (inLog && inProject ? logText == projectText : (inLog ? logText : projectText).isEmpty()) continue;
      const QString field = inWords(texts[i]->field);
      changes.push_back({entity, field, entity + QStringLiteral(" · ") + field,
                         inLog ? std::optional<QString>(logText) : std::nullopt,
                         inProject ? std::optional<QString>(projectText) : std::nullopt});
    }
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

void readLoggedTexts(const QString& databasePath, SetAsideLogTexts& texts, const std::atomic<bool>* stop) {
  // The log read over the project file where both lie, through a connection
  // that writes nothing; the project's side is the open file itself,
  // attached read-only, both read in one transaction.
  const sql::LogReader logged(databasePath, texts.logPath, sql::DatabaseFiles::Role::reader);
  if (stop != nullptr) {
    sqlite3_progress_handler(
        logged.handle(), 1000,
        [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0; },
        const_cast<std::atomic<bool>*>(stop));
  }
  const QByteArray project =
      "file:" + QUrl::toPercentEncoding(QFileInfo(databasePath).absoluteFilePath(), "/") + "?vfs=unix&mode=ro";
  eachRow(logged, "ATTACH ?1 AS project", {QString::fromUtf8(project)}, [](sqlite3_stmt*) {});
  eachRow(logged, "BEGIN", {}, [](sqlite3_stmt*) {});
  texts.otherDatabase = isOtherDatabasesLog(logged);
  const Schemas schemas{columnsOf(logged, "main"), columnsOf(logged, "project")};
  for (const TextTable& table : textTables()) compareLoggedTexts(logged, table, schemas, texts.changes);
  eachRow(logged, "COMMIT", {}, [](sqlite3_stmt*) {});
  if (texts.otherDatabase) {
    // Nothing of the project is what that log would change.
    std::erase_if(texts.changes, [](const LoggedTextChange& change) { return !change.inLog; });
    for (LoggedTextChange& change : texts.changes) change.inProject.reset();
  }
}

}  // namespace

bool loggedTextColumn(const sql::TableSpec& table, const sql::ColumnSpec& column) {
  return column.kind == sql::ColumnKind::Text && !inKey(table, table.primaryKey, column) &&
         !namesAMachineValue(lastWord(column.field)) && !isCode(column) && !holdsSettings(table);
}

QString inWords(const char* camelCase) {
  QString words;
  for (const char* at = camelCase; *at != '\0'; ++at) {
    const auto c = static_cast<unsigned char>(*at);
    if (at == camelCase) {
      words += QChar::fromLatin1(static_cast<char>(std::toupper(c)));
    } else if (std::isupper(c)) {
      words += QLatin1Char(' ');
      words += QChar::fromLatin1(static_cast<char>(std::tolower(c)));
    } else {
      words += QChar::fromLatin1(static_cast<char>(c));
    }
  }
  return words;
}

SetAsideLogTexts textsInSetAsideLog(const QString& databasePath, const QString& logPath, const std::atomic<bool>* stop) {
  SetAsideLogTexts texts{logPath, {}, {}, false};
  if (isSetAsideJournal(logPath)) {
    texts.failure = QStringLiteral("it is the journal of a change that never finished, not a log of saved changes");
    return texts;
  }
  try {
    readLoggedTexts(databasePath, texts, stop);
  } catch (const ZelkException& error) {
    texts.changes.clear();
    texts.otherDatabase = false;
    texts.failure = error.userMessage();
  }
  return texts;
}

std::vector<SetAsideLogTexts> textsInSetAsideLogs(const QString& databasePath, const QStringList& logPaths) {
  std::vector<SetAsideLogTexts> found;
  found.reserve(static_cast<std::size_t>(logPaths.size()));
  for (const QString& logPath : logPaths) found.push_back(textsInSetAsideLog(databasePath, logPath));
  return found;
}

}  // namespace zelk
