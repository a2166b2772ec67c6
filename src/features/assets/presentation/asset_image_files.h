#pragma once
// The one type group the asset pictures are picked from.
#include "core/platform/file_dialogs.h"

#include <vector>

namespace zelk {

inline std::vector<FileTypeGroup> assetImageFileTypes() {
  return {FileTypeGroup{QStringLiteral("Images"),
                        QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("webp"), QStringLiteral("gif")}}};
}

}  // namespace zelk
