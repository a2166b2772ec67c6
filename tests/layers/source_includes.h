#pragma once
// Reads the quoted includes of the sources below src/, as the layer checks
// see them.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace zelk {

// Calls `file` with the path (relative to `sourceRoot`) of every .h and .cpp
// below `sourceRoot`/`folder` and, when it answers true, `include` with the
// line number and the path of each quoted include of that file. Answers the
// paths of the files that could not be read.
inline QStringList scanSourceIncludes(
    const QString& sourceRoot, const QString& folder, const std::function<bool(const QString& path)>& file,
    const std::function<void(const QString& path, int line, const QString& included)>& include) {
  static const QRegularExpression pattern(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
  const QDir root(sourceRoot);
  QStringList unreadable;
  QDirIterator files(folder.isEmpty() ? sourceRoot : sourceRoot + QLatin1Char('/') + folder,
                     {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString full = files.next();
    const QString path = root.relativeFilePath(full);
    if (!file(path)) continue;
    QFile source(full);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
      unreadable << path;
      continue;
    }
    QTextStream lines(&source);
    for (int number = 1; !lines.atEnd(); ++number) {
      const QRegularExpressionMatch match = pattern.match(lines.readLine());
      if (match.hasMatch()) include(path, number, match.captured(1));
    }
  }
  return unreadable;
}

// Writes one file of the small source trees the checks are tried on,
// making its folders; answers whether every byte was written.
inline bool writeFixtureSource(const QString& root, const QString& name, const char* text) {
  const QString path = root + QLatin1Char('/') + name;
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QFile file(path);
  const QByteArray bytes(text);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace zelk
