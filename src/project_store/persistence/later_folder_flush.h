#pragma once
// Folders made in the window's turn, together with the rows that name them
// (a new asset's folders in the same turn as its commit, so that a sweep of
// folders no row names never finds them between the two), whose new names
// reach the disk afterwards, off the window's thread.
#include <QString>
#include <QStringList>

namespace zelk {

// Makes each folder below `root`, with what is missing on the way, now;
// their names are flushed on a worker afterwards. A
// flush the disk refuses is logged: the folders are there and the user's
// creation stands, as a commit stands before the log's flush.
void createFoldersFlushedLater(const QString& root, const QStringList& folders);

}  // namespace zelk
