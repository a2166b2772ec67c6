#pragma once
// What a log set aside beside a project database would change of the
// user's own texts (scene drafts, the texts posters keep in the database,
// notes), so that the user can see them and take them by hand. Nothing is
// merged and nothing copied: each log is read over the project file where
// both lie, through a connection that writes neither (log_reader.h).
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk {

struct LoggedTextChange {
  // "Scene draft", "Poster text" or "Note".
  QString kind;
  // Where the text stands, as the project names it ("Scene “Arrival”",
  // "Weapon “Ashbrand” · Concept").
  QString place;
  // The text with the log applied; nothing where the log has none.
  std::optional<QString> inLog;
  // The text in the project now; nothing where only the log has it.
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

// For each log, in the order given, what it would change of the project at
// `databasePath` (the open file, read as it stands), or why it cannot be
// read. Needs no scratch space; reads each log whole and the pages the
// comparison reaches: for a worker.
std::vector<SetAsideLogTexts> textsInSetAsideLogs(const QString& databasePath, const QStringList& logPaths);

}  // namespace zelk
