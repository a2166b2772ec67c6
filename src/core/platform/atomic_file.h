#pragma once
// Replaces a file whole: the bytes go to `<file>.tmp`, are flushed, and the
// temporary file is renamed over `file`, whose folder is then flushed. A
// crash leaves the old file or the new one, never a torn one; on failure the
// temporary file goes and the old file stays.
#include <QByteArray>
#include <QString>

namespace zelk::fs {

void replaceFileAtomically(const QString& file, const QByteArray& bytes);

}  // namespace zelk::fs
