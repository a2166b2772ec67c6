#pragma once
// The image files the app takes in as pictures (portraits, poster images,
// asset thumbnails, bible pictures): PNG, JPEG, WebP and GIF.
#include <vector>

class QString;

namespace zelk {

struct FileTypeGroup;

// Whether `extension` (lower case, with its dot: ".png") names such a file.
bool isImportableImageExtension(const QString& extension);

// The file picker's one "Images" group of the same extensions.
std::vector<FileTypeGroup> importableImageFileTypes();

}  // namespace zelk
