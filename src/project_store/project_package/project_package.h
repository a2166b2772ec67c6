#pragma once
// Names a project's package folder `<id>.zelkproject` and every fixed place
// inside it, so that no other code spells a sub-path. Getters never touch
// the disk.
#include <QString>

#include <optional>

namespace zelk {

class ProjectPackage {
 public:
  static inline const QString kSuffix = QStringLiteral(".zelkproject");
  static inline const QString kCreationMarkerName = QStringLiteral("creation-in-progress.marker");
  static inline const QString kMovePendingMarkerName = QStringLiteral("move-pending.marker");

  ProjectPackage(QString projectId, QString root) : m_projectId(std::move(projectId)), m_root(std::move(root)) {}

  const QString& projectId() const { return m_projectId; }
  const QString& root() const { return m_root; }

  QString manifestDirectory() const { return at(QStringLiteral("manifest")); }
  QString manifestFile() const { return at(QStringLiteral("manifest/project.json")); }
  QString databaseDirectory() const { return at(QStringLiteral("database")); }
  QString databaseFile() const { return at(QStringLiteral("database/project.db")); }
  QString assetsDirectory() const { return at(QStringLiteral("assets")); }
  QString cacheDirectory() const { return at(QStringLiteral("cache")); }
  QString backupDirectory() const { return at(QStringLiteral("backups")); }
  QString exportDirectory() const { return at(QStringLiteral("exports")); }
  QString recoveryDirectory() const { return at(QStringLiteral("recovery")); }
  QString trashDirectory() const { return at(QStringLiteral("trash")); }
  QString lockFile() const { return at(QStringLiteral(".project.lock")); }
  QString sessionFile() const { return at(QStringLiteral("session.lock")); }
  QString creationMarkerFile() const { return at(kCreationMarkerName); }
  QString movePendingMarkerFile() const { return at(kMovePendingMarkerName); }

  // A relative path stored in the project, as a path inside the package.
  // Backslashes count as separators. A path that is absolute or leaves the
  // package (through ".." or a symbolic link) fails with a
  // PathEscapeException (an ArgumentError) "escapes package".
  QString resolve(const QString& relativePath) const;

  // Where a file that a stored row names is now. Rows keep the form they
  // were written in, mostly the full path the package had then; since then
  // the package may have moved, been restored or copied to another machine.
  // A relative path is read inside the package. A full path that runs
  // through a folder of this package's name (the root's own name, or
  // `<id>.zelkproject`) is the same place inside the package where it is
  // now, whether or not the file is there. A full path ending in
  // `assets/...`, where this package holds that file, names it (a package
  // whose folder had another name). Any other path stays as written. None
  // for an empty path, or one that leaves the package through ".." or a
  // link. Looks at the disk: a list of them is resolved on a worker.
  std::optional<QString> locateStored(const QString& stored) const;

  bool operator==(const ProjectPackage& other) const = default;

 private:
  QString at(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

  QString m_projectId;
  QString m_root;
};

}  // namespace zelk
