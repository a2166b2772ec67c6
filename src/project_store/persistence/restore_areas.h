#pragma once
// The four areas of a package that a restore replaces, their live places,
// and the rename swap that puts a staged copy into a live place. A staged
// copy sits beside its live entity as `<live>.tmp`; during a swap the
// displaced original is `<live>.restore-old`. Renames and deletions act on
// whatever is on disk at a path, file or folder. Every change is flushed
// before these functions return.
#include "project_store/project_package/project_package.h"

#include <QString>
#include <QStringList>

namespace zelk {

// Always processed in this order.
inline const QStringList kRestoreAreas{QStringLiteral("manifest"), QStringLiteral("database"),
                                       QStringLiteral("assets"), QStringLiteral("workspaces")};

// The live file or folder of an area; an unknown area raises ArgumentError.
QString restoreLiveEntityFor(const ProjectPackage& package, const QString& area);
QString workspacesDirectoryOf(const ProjectPackage& package);
// Raises AccessDenied when the folder holding an area (`manifest`,
// `database`) is a link: a restore stages, places and removes beside the
// live entity, and through the link that would happen outside the package.
void refuseLinkedAreaFolders(const ProjectPackage& package);
inline QString restoreStagingPathOf(const QString& live) { return live + QStringLiteral(".tmp"); }
inline QString restoreOldPathOf(const QString& live) { return live + QStringLiteral(".restore-old"); }

// Moves `staged` into `live`, keeping the original as `.restore-old` until
// the move has succeeded. A failed move puts the original back when it can
// and raises the error.
void placeStagedEntity(const QString& live, const QString& staged);
// Puts a `.restore-old` original back in place of whatever is at `live`;
// nothing happens without one.
void restoreDisplacedOriginal(const QString& live);

// Makes a live file equal to a snapshot file, copying only when they differ.
void restoreFileSnapshot(const QString& snapshot, const QString& live);
// Makes a live folder equal to a snapshot folder, entry by entry; without a
// snapshot the live folder goes. A link in the snapshot raises
// BackupIntegrityException "Rollback snapshot contains a link".
void restoreDirectorySnapshot(const QString& snapshot, const QString& live);
// Makes one area equal to its copy in a backup folder (`project.json`,
// `project.db`, `assets/`, `workspaces/`).
void restoreAreaFromBackup(const ProjectPackage& package, const QString& area, const QString& backupFolder);

}  // namespace zelk
