#pragma once
// The image files the app takes in as pictures (portraits, poster images,
// asset thumbnails, bible pictures): PNG, JPEG, WebP and GIF.
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

namespace zelk {

struct FileTypeGroup;

// Whether `extension` (lower case, with its dot: ".png") names such a file.
bool isImportableImageExtension(const QString& extension);

// The file picker's one "Images" group of the same extensions.
std::vector<FileTypeGroup> importableImageFileTypes();

// The name of a picked picture's copy in `folder`: `<key>_<micros><extension>`
// for the first time from `micros` on that no entry there takes, so two
// imports within one microsecond do not share a file.
QString unusedPictureName(const QString& folder, const QString& key, std::int64_t micros, const QString& extension);

// Copies the picked picture `source` to `target` on a worker, `folder` (the
// target's) made first below `root` through real folders only: making the
// folder and the copy both wait on the disk.
QCoro::Task<void> copyPictureInside(QString root, QString folder, QString source, QString target);

}  // namespace zelk
