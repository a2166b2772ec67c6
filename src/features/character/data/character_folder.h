#pragma once
// Where a character's folder lies in the open package. Character ids can come
// from outside (an imported archive), so an id is only ever used as one plain
// path component inside `assets/characters`.
#include <QString>
#include <optional>

namespace zelk {

class ProjectPackage;

// The folder of a character inside `packageRoot`, or none when the id is not
// one plain path component or would lead outside `assets/characters`.
std::optional<QString> characterFolderIn(const QString& packageRoot, const QString& characterId);
std::optional<QString> characterFolderIn(const ProjectPackage& package, const QString& characterId);

}  // namespace zelk
