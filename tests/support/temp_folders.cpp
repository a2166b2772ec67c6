/*
 * Writes and reads fixture files as plain bytes, and throws when one cannot be opened, so that a
 * test does not go on with a missing or stale file.
 */
#include "support/temp_folders.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace zelk::testing {

void writeTextFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write fixture");
  file.write(content);
}

QByteArray readTextFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return file.readAll();
}

}  // namespace zelk::testing
