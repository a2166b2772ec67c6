#pragma once
// Which file a stored reference path shows in the open package: the file
// the package's own resolution of stored paths finds, and only one inside
// the package, so a moved or imported package shows its own images and
// never another project's.
#include <QString>

#include <optional>

namespace zelk {

// The file to show, when it exists; none otherwise.
std::optional<QString> characterReferenceFileIn(const QString& packageRoot, const QString& storedPath);

}  // namespace zelk
