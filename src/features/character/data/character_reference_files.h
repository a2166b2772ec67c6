#pragma once
// Which file a stored reference path shows in the open package. Paths stay
// stored as full paths, but a package that was moved or imported must show
// its own images and never another project's: a path inside the package is
// taken as it is, and a path elsewhere whose tail is
// `assets/character_references/<file>` is read as that file of this package.
#include <QString>

#include <optional>

namespace zelk {

// The file to show, when it exists; none otherwise.
std::optional<QString> characterReferenceFileIn(const QString& packageRoot, const QString& storedPath);

}  // namespace zelk
