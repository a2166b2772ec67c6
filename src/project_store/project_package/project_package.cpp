/*
 * Turns paths stored in a project into paths on this disk. The strict way throws when a path
 * leaves the package; the lenient one also takes full paths and moves them under the present root,
 * by the package folder's name or else by an `assets` folder.
 */
#include "project_store/project_package/project_package.h"

#include "core/errors.h"
#include "core/platform/paths.h"

#include <QFileInfo>
#include <QStringList>

namespace zelk {

QString ProjectPackage::resolve(const QString& relativePath) const {
  try {
    return paths::resolveInside(m_root, relativePath);
  } catch (const PathEscapeException&) {
    throw PathEscapeException(QStringLiteral("escapes package: ") + relativePath);
  }
}

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

// Both forms are recognised on every platform, since a row may come from another machine: "C:/x"
// counts as full on Linux too.
bool isFullPath(const QString& slashed) {
  return slashed.startsWith(QLatin1Char('/')) ||
         (slashed.size() >= 2 && slashed.at(1) == QLatin1Char(':') && slashed.at(0).isLetter());
}

}  // namespace

std::optional<QString> ProjectPackage::locateStored(const QString& stored) const {
  if (stored.trimmed().isEmpty()) return std::nullopt;
  const QString slashed = QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
  const auto inside = [this](const QString& relative) -> std::optional<QString> {
    try {
      return paths::resolveInside(m_root, relative);
    } catch (const PathEscapeException&) {
      return std::nullopt;
    }
  };
  if (!isFullPath(slashed)) return inside(slashed);

  const QStringList parts = slashed.split(QLatin1Char('/'));
  const QString ownName = QFileInfo(m_root).fileName();
  const QString idName = m_projectId.isEmpty() ? QString() : m_projectId + kSuffix;
  // The last such folder: a path written inside the package ends below it.
  for (qsizetype i = parts.size() - 2; i >= 0; --i) {
    const QString& part = parts.at(i);
    // A leading or doubled slash yields empty parts, which would match an empty ownName.
    if (part.isEmpty()) continue;
    // With the id "p1", "D:\old\p1.zelkproject\assets\a.png" matches at the third part, and
    // "assets/a.png" is resolved under the present root.
    if (part.compare(ownName, kNameCase) == 0 || (!idName.isEmpty() && part.compare(idName, kNameCase) == 0)) {
      const std::optional<QString> moved = inside(parts.mid(i + 1).join(QLatin1Char('/')));
      // A folder outside that only shares the name keeps the file it holds.
      if (moved && !QFileInfo::exists(*moved) && QFileInfo(stored).isFile()) return stored;
      // The match nearest the end decides; folders further up are not tried, even when this one
      // gives none.
      return moved;
    }
  }
  for (qsizetype i = parts.size() - 2; i >= 0; --i) {
    if (parts.at(i) != QStringLiteral("assets")) continue;
    // Here `assets` itself stays in the relative path. So common a name proves little, so the file
    // must exist, or the search goes on upwards.
    const std::optional<QString> own = inside(parts.mid(i).join(QLatin1Char('/')));
    if (own && QFileInfo(*own).isFile()) return own;
  }
  return stored;
}

}  // namespace zelk
