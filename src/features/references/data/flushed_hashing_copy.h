#pragma once
// A copy of one file hashed on the way, for large imports. The kernel copies
// the bytes (copy_file_range, as cp does, without passing them through this
// process) and starts writing each block to the disk at once; a second thread
// hashes each block of the copy as soon as it is there, reading it back from
// the page cache, so the import costs about the longer of the copy and the
// hash instead of their sum, and the digest is that of the bytes the copy
// holds. The copy is on the disk when this returns. Runs on a worker; memory
// stays at one block per thread.
#include <QString>

namespace zelk {

// The lower-case hexadecimal SHA-256 of the bytes copied. Failures are
// FileSystemExceptions; a partial copy is left to the caller.
QString copyFileFlushedHashing(const QString& source, const QString& destination);

}  // namespace zelk
