#pragma once
// Reading and writing the app's small state files at start-up without ever
// blocking on them: a FIFO, a device or a folder put where a state file
// belongs is refused, never opened for a blocking read or write.
#include <QByteArray>
#include <QString>

namespace zelk::state_files {

// The whole content of a regular file. Throws FileSystemException when the
// file is missing, cannot be read or is not a regular file.
QByteArray readRegular(const QString& path);

// Overwrites a regular file in place, or creates it; not flushed. Throws
// FileSystemException for anything but a regular file.
void overwriteRegular(const QString& path, const QByteArray& data);

}  // namespace zelk::state_files
