#pragma once
// A copy of one file hashed on the way, for large imports. The kernel copies
// the bytes (copy_file_range, as cp does, without passing them through this
// process); a second thread hashes each block of the copy as soon as it is
// there, reading it back from the page cache, and finishes while the copy is
// flushed to the disk, so the import costs about a copy and a flush, as cp
// and sync do, and the digest is that of the bytes the copy holds. The copy
// is on the disk when this returns. Runs on a worker; memory stays at one
// block per thread.
#include <QString>

namespace zelk {

// The lower-case hexadecimal SHA-256 of the bytes copied. `destination` is
// made anew inside `root` as createFileInside makes it, never through a
// link. Failures are FileSystemExceptions; a partial copy is left to the
// caller.
QString copyFileFlushedHashing(const QString& source, const QString& root, const QString& destination);

}  // namespace zelk
