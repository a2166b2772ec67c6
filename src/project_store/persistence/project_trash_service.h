#pragma once
// Moves a file of an open project into the package's `trash` folder instead
// of deleting it, with a record of where it came from, and moves it back.
// Built for one action over the session's package; keeps no other state.
//
// Layout: `trash/files/<id><extension>` holds the file, `trash/<id>.json` its
// record, compact {"id","originalPath","trashPath","entityId","deletedAt"}
// with package-relative "/" paths and the UTC time of the move.
#include "core/errors.h"
#include "project_store/project_package/project_package.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace zelk {

class Clock;

// The file to trash lies outside the package. `name()` is "source" and
// `invalidValue()` the path given.
class TrashSourceOutsideProjectError final : public ArgumentError {
 public:
  explicit TrashSourceOutsideProjectError(QString path);
  QString typeName() const override { return QStringLiteral("ArgumentError"); }
  const QString& name() const { return m_name; }
  const QString& invalidValue() const { return m_invalidValue; }

 private:
  QString m_name;
  QString m_invalidValue;
};

class ProjectTrashService {
 public:
  explicit ProjectTrashService(ProjectPackage package);
  ProjectTrashService(ProjectPackage package, const Clock& clock);

  // Returns the file's new path. Throws TrashSourceOutsideProjectError
  // ("must be inside project") before touching anything, and
  // PathEscapeException when `trash` or `trash/files` is a symbolic link
  // (nothing is moved). A failed move
  // leaves the file in place and writes no record; a failed record write
  // leaves the moved file without one.
  QCoro::Task<QString> moveToTrash(QString file);

  // Moves a trashed file back to `originalPath` (absolute), recreating its
  // folder. The record is the caller's to delete. A file that has since
  // appeared at `originalPath` is never replaced (FileSystemException,
  // AlreadyExists).
  QCoro::Task<void> restore(QString trashedFile, QString originalPath);

 private:
  ProjectPackage m_package;
  const Clock* m_clock;
};

}  // namespace zelk
