#pragma once
// A copy of one file hashed on the way, for large imports: each block is
// hashed on a second thread while it is written, so the copy costs about the
// longer of the two instead of their sum, and the disk starts writing each
// block at once instead of all of them at the final flush. The copy is on
// the disk when this returns. Runs on a worker; memory stays at two blocks.
#include <QString>

namespace zelk {

// The lower-case hexadecimal SHA-256 of the bytes copied. Failures are
// FileSystemExceptions; a partial copy is left to the caller.
QString copyFileFlushedHashing(const QString& source, const QString& destination);

}  // namespace zelk
