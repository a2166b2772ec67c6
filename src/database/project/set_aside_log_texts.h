#pragma once
// What a log set aside beside a project database would change of the
// user's own texts, in any table, so that the user can see them and take
// them by hand. Nothing is merged and nothing copied: each log is read over
// the project file where both lie, through a connection that writes
// neither (log_reader.h).
//
// Which columns hold the user's texts is read from the declared schema by
// one rule (loggedTextColumn), so a table or column added later is covered
// without being listed anywhere.
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

namespace zelk {

namespace sql {
struct ColumnSpec;
struct TableSpec;
}  // namespace sql

struct LoggedTextChange {
  // The row as the project names it: "Character “Mara”", or, for a row
  // with no name of its own, by the row it belongs to: "Scene beat of
  // Story scene “Arrival”".
  QString entity;
  // The column in words: "Biography", "Usage rules".
  QString field;
  // "<entity> · <field>".
  QString place;
  // The text with the log applied; nothing where the log has no such row.
  std::optional<QString> inLog;
  // The text in the project now; nothing where only the log has the row.
  std::optional<QString> inProject;
};

struct SetAsideLogTexts {
  QString logPath;
  std::vector<LoggedTextChange> changes;
  // Why the log could not be read; empty when it was.
  QString failure;
  // The log is another database's: its changes are that database's texts,
  // none of this project's.
  bool otherDatabase = false;
};

// Whether a declared column holds a text of the user's: a text column that
// is not the row's identity, not a reference, key, path, address, encoded
// structure or digest by the last word of its name, not a code (a text
// column whose stored default is a word: a type, a status), and not a
// value of a table of settings (one keyed by a `key` column).
bool loggedTextColumn(const sql::TableSpec& table, const sql::ColumnSpec& column);

// A name in words: "usageRules" → "Usage rules", "SceneBeat" → "Scene beat".
QString inWords(const char* camelCase);

// What one log would change of the project at `databasePath` (the open
// file, read as it stands), or why it cannot be read. Reads the log whole
// and the pages the comparison reaches: for a worker. Once `stop` is set,
// the read ends at its next step and says so as its failure.
SetAsideLogTexts textsInSetAsideLog(const QString& databasePath, const QString& logPath,
                                    const std::atomic<bool>* stop = nullptr);

// The same for each log, in the order given.
std::vector<SetAsideLogTexts> textsInSetAsideLogs(const QString& databasePath, const QStringList& logPaths);

}  // namespace zelk
