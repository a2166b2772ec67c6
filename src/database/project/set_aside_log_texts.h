#pragma once
// What a log set aside beside a project database would change of the
// user's own texts (scene drafts, the texts posters keep in the database,
// notes), so that the user can see them and take them by hand. Nothing is
// merged: the log is played only into a copy of the database made in a
// scratch folder and opened read-only, never into the project itself.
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
};

// Copies the database at `databasePath` into a scratch folder (through
// SQLite, as a backup does, so the open project keeps its locks), and for
// each log a second copy with the log beside it as its own, read through a
// read-only connection. One entry per log, in the order given; a log that
// cannot be read says why on its entry. Throws FileSystemException or
// SqliteException when the project itself cannot be copied. Grows with the
// project: for a worker.
std::vector<SetAsideLogTexts> textsInSetAsideLogs(const QString& databasePath, const QStringList& logPaths);

}  // namespace zelk
