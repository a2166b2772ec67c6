#pragma once
// The copy behind copyFileSynced, for a destination its caller opens itself
// (the package file helpers open it without following links).
#include <QString>

#include <functional>
#include <sys/types.h>

namespace zelk::fs {

// Copies the regular file `source` (links followed) into the file that
// `openDestination` opens for writing, given the source's permission bits;
// it answers an open descriptor, which the copy closes, or raises. The copy
// is on the disk when this returns. `destination` names it in failures.
void copyFileSyncedInto(const QString& source, const std::function<int(mode_t mode)>& openDestination,
                        const QString& destination);

}  // namespace zelk::fs
