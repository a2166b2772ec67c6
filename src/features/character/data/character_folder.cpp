/*
 * Turns a character id into a folder path in two steps: the id's text is checked first, then the
 * path is resolved against the characters folder, which also takes links on disk into account.
 */
#include "features/character/data/character_folder.h"

#include "core/platform/paths.h"
#include "project_store/project_package/project_package.h"

namespace zelk {

namespace {

// Refuses "..", "a/b" and "a\b" but accepts "a..b". The backslash is refused on each platform,
// even where it is legal in a file name.
bool isPlainComponent(const QString& id) {
  return !id.isEmpty() && id != QStringLiteral(".") && id != QStringLiteral("..") &&
         !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) &&
         !id.contains(QChar(u'\0'));
}

}  // namespace

std::optional<QString> characterFolderIn(const QString& packageRoot, const QString& characterId) {
  if (!isPlainComponent(characterId)) return std::nullopt;
  const QString charactersRoot = paths::join(packageRoot, QStringLiteral("assets/characters"));
  try {
    return paths::resolveInside(charactersRoot, characterId);
  } catch (const std::exception&) {
    // A symbolic link named like the id may lead elsewhere.
    return std::nullopt;
  }
}

std::optional<QString> characterFolderIn(const ProjectPackage& package, const QString& characterId) {
  return characterFolderIn(package.root(), characterId);
}

}  // namespace zelk
