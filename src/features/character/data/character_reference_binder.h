#pragma once
// Makes an image chosen by the user a reference image of a character: a
// copy under `assets/character_references` of the package, its row in
// `character_references`, and the character's earlier references of the
// same type replaced. The row changes are one transaction; the copy is
// made on a worker before it and removed again when it fails, and the
// replaced files are deleted only after the commit, and only those lying
// directly in this package's reference folder.
#include "database/project/project_database_handle.h"
#include <QString>

#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;
class ProjectDatabase;

class CharacterReferenceBinder {
 public:
  CharacterReferenceBinder(ProjectDatabase& database, QString assetsDirectory, const Clock& clock)
      : m_database(database), m_assetsDirectory(std::move(assetsDirectory)), m_clock(clock) {}

  QString imageDirectory() const;

  // The full path of the copy. Refuses an unknown character, a missing
  // source and an extension other than png, jpg, jpeg, webp or gif.
  QCoro::Task<QString> bind(QString characterId, QString type, QString sourcePath);

  // The lower-cased extension with its dot; empty for a name without a dot
  // or whose only dot is its first character.
  static QString extensionOf(const QString& path);
  // The type trimmed and lower-cased, each run outside a-z and 0-9 as "_".
  static QString slugOf(const QString& type);

 private:
  ProjectDatabaseHandle m_database;
  QString m_assetsDirectory;
  const Clock& m_clock;
};

}  // namespace zelk
