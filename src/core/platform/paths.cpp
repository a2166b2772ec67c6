/*
 * Handles path text with "/" as the separator and checks whether a path stays inside a folder. The
 * plain splitting and joining functions look at the text alone, while canonicalize asks the disk
 * where links lead. comparisonKey, isWithin and resolveInside rest on canonicalize, so their
 * answers reflect the links as they stand at the moment of the call.
 */
#include "core/platform/paths.h"

#include "core/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zelk::paths {

QString normalize(const QString& path) {
  // cleanPath leaves an empty path empty, so the current folder is spelled out.
  if (path.isEmpty()) return QStringLiteral(".");
  return QDir::cleanPath(path);
}

bool isAbsolute(const QString& path) { return path.startsWith(QLatin1Char('/')); }

QString join(const QString& a, const QString& b) {
  if (b.isEmpty()) return a;
  if (a.isEmpty() || isAbsolute(b)) return b;
  return a.endsWith(QLatin1Char('/')) ? a + b : a + QLatin1Char('/') + b;
}

QString join(const QString& a, const QString& b, const QString& c) { return join(join(a, b), c); }

QString baseName(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  const auto slash = p.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? p : p.mid(slash + 1);
}

QString dirName(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  const auto slash = p.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QStringLiteral(".");
  if (slash == 0) return QStringLiteral("/");
  return p.left(slash);
}

QString extension(const QString& path) {
  const QString name = baseName(path);
  const auto dot = name.lastIndexOf(QLatin1Char('.'));
  // A leading dot belongs to the name: ".profile" has no extension, while "a.tar.gz" gives ".gz".
  if (dot <= 0) return QString();
  return name.mid(dot);
}

QString absolute(const QString& path) { return normalize(QFileInfo(path).absoluteFilePath()); }

QString relative(const QString& path, const QString& from) {
  return QDir(QDir::cleanPath(QDir::current().absoluteFilePath(from)))
      .relativeFilePath(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

QString canonicalize(const QString& path) {
  QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  // Find the longest existing prefix and resolve its links.
  QString existing = absolute;
  QString rest;
  // Moves missing names from the end of `existing` to the front of `rest`: with only "/a" on disk,
  // "/a/b/c" ends as "/a" and "b/c". Stopping at "/" ends the loop.
  while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
    const auto slash = existing.lastIndexOf(QLatin1Char('/'));
    rest = existing.mid(slash + 1) + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
    existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
  }
  QString resolved = QFileInfo(existing).canonicalFilePath();
  if (resolved.isEmpty()) resolved = existing;
  return rest.isEmpty() ? resolved : QDir::cleanPath(resolved + QLatin1Char('/') + rest);
}

QString comparisonKey(const QString& path) {
  QString key = canonicalize(path);
#ifdef Q_OS_WIN
  key = key.toLower();
#endif
  return key;
}

bool isWithin(const QString& parent, const QString& child) {
  const QString p = canonicalize(parent);
  const QString c = canonicalize(child);
  if (c == p) return false;
  // The closing slash keeps "/a/bc" from counting as inside "/a/b"; a parent of "/" already has
  // it.
  const QString prefix = p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
  return c.startsWith(prefix);
}

QString resolveInside(const QString& root, const QString& relativePath) {
  QString candidate = relativePath;
  // Done before the checks, so that "\\server\share" starts with "/" and "..\x" is seen as "../x".
  candidate.replace(QLatin1Char('\\'), QLatin1Char('/'));
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
  if (candidate.startsWith(QLatin1Char('/')) || drive.match(candidate).hasMatch()) {
    throw PathEscapeException(QStringLiteral("Absolute path not allowed: ") + relativePath);
  }
  // Cleaning moves any surplus ".." to the front, where the next test finds it: "a/../../b"
  // becomes "../b".
  const QString cleaned = QDir::cleanPath(candidate.isEmpty() ? QStringLiteral(".") : candidate);
  if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))) {
    throw PathEscapeException(QStringLiteral("Path escapes its root: ") + relativePath);
  }
  const QString canonicalRoot = canonicalize(root);
  // Answered here because isWithin is strict and would refuse the root itself.
  if (cleaned == QLatin1String(".")) return canonicalRoot;
  // The text check cannot see links; resolving them exposes a folder inside the root that leads
  // elsewhere.
  const QString resolved = canonicalize(canonicalRoot + QLatin1Char('/') + cleaned);
  if (!isWithin(canonicalRoot, resolved)) {
    throw PathEscapeException(QStringLiteral("Path escapes its root: ") + relativePath);
  }
  return resolved;
}

}  // namespace zelk::paths
