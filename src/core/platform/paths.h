#pragma once
// Path text handling. Paths use '/' and the case rules of the platform
// (case-sensitive here).
#include <QString>

namespace zelk::paths {

// Collapses "." and "..", repeated and trailing separators.
QString normalize(const QString& path);
// Joins parts; a later absolute part replaces what came before.
QString join(const QString& a, const QString& b);
QString join(const QString& a, const QString& b, const QString& c);
bool isAbsolute(const QString& path);
QString baseName(const QString& path);
QString dirName(const QString& path);
// The extension with its dot ("" when there is none).
QString extension(const QString& path);
// Absolute from the working folder, normalised; links are not resolved.
QString absolute(const QString& path);
// `path` relative to `from`, both made absolute first.
QString relative(const QString& path, const QString& from);
// Absolute, with symbolic links of the existing part resolved; the part that
// does not exist yet is normalised and appended.
QString canonicalize(const QString& path);
// `path` canonicalised into the form this platform's file system compares
// paths in: by case on Linux, without it on Windows.
QString comparisonKey(const QString& path);
// True when `child` lies strictly inside `parent`, after canonicalising both.
bool isWithin(const QString& parent, const QString& child);
// Resolves a relative path from stored data inside `root`. Refuses (with
// PathEscapeException) absolute paths, drive or UNC prefixes, and paths that
// leave `root` through ".." or a symbolic link. Backslashes count as
// separators, since stored paths may come from Windows machines.
QString resolveInside(const QString& root, const QString& relativePath);

}  // namespace zelk::paths
