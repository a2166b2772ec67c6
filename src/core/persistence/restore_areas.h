#pragma once
// The four areas of a package that a restore replaces, their live places,
// and the rename swap that puts a staged copy into a live place. A staged
// copy sits beside its live entity as `<live>.tmp`; during a swap the
// displaced original is `<live>.restore-old`. Renames and deletions act on
// whatever is on disk at a path, file or folder.
#include "core/project_package/project_package.h"

#include <QString>
#include <QStringList>

namespace zelk {

// Always processed in this order.
inline const QStringList kRestoreAreas{QStringLiteral("manifest"), QStringLiteral("database"),
                                       QStringLiteral("assets"), QStringLiteral("workspaces")};

// The live file or folder of an area; an unknown area raises ArgumentError.
QString restoreLiveEntityFor(const ProjectPackage& package, const QString& area);
QString workspacesDirectoryOf(const ProjectPackage& package);
inline QString restoreStagingPathOf(const QString& live) { return live + QStringLiteral(".tmp"); }
inline QString restoreOldPathOf(const QString& live) { return live + QStringLiteral(".restore-old"); }

// Moves `staged` into `live`, keeping the original as `.restore-old` until
// the move has succeeded. A failed move puts the original back when it can
// and raises the error.
void placeStagedEntity(const QString& live, const QString& staged);
// Puts a `.restore-old` original back in place of whatever is at `live`;
// nothing happens without one.
void restoreDisplacedOriginal(const QString& live);

}  // namespace zelk
