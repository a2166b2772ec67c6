#pragma once
// The pieces behind copyFileSynced, for a destination its caller opens itself
// (the package file helpers open it without following links).
#include "core/platform/file_system.h"

#include <QString>

#include <sys/stat.h>

namespace zelk::fs {

// Opens a regular file for reading (links followed, as any read) without
// blocking: a pipe, socket or device in its place is refused at once with
// UnusableFileException "Not a regular file". `info` is the opened file's.
int openRegularForReading(const QString& path, struct stat& info);

// Copies the bytes of `in` (opened by openRegularForReading, with its
// `info`) into `out`, flushes them to the disk and closes both, whatever
// happens. `source` and `destination` name them in failures.
void copyOpenFileSynced(int in, int out, const QString& source, const QString& destination,
                        const struct stat& info);

// Copies the bytes of `in` (opened for reading, with its `info`) into
// `destination`, made or truncated by its path, without flushing them (see
// copyFileUnflushed); closes `in` whatever happens.
void copyOpenFileUnflushed(int in, const struct stat& info, const QString& source, const QString& destination,
                           const ChunkObserver& chunk = {});

}  // namespace zelk::fs
