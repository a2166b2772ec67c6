#pragma once

class QString;

namespace zelk {

// Whether `extension` (lower case, with its dot: ".png") names an image file
// the app takes in as a picture: PNG, JPEG, WebP or GIF.
bool isImportableImageExtension(const QString& extension);

}  // namespace zelk
