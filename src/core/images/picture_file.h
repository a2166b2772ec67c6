#pragma once
// A picture of a project opened for a decoder. The decoders open by name and
// would wait in open() for good on a FIFO named as a picture, holding one of
// the few workers every heavy job shares.
#include <QFile>

#include <memory>

namespace zelk {

// The file at `path` (links followed, as any read) opened for reading
// without blocking, and only when it is a regular file: a FIFO, a socket, a
// device or a folder is refused at once. None when refused or when it
// cannot be opened. The decoder takes the format from the content, as it
// does for every picture the app takes in.
std::unique_ptr<QFile> openPictureFile(const QString& path);

}  // namespace zelk
