#pragma once
#include "core/platform/well_known_folders.h"

#include <QDir>
#include <QTemporaryDir>

namespace zelk::testing {

// Well-known folders inside one temporary folder that goes away with it.
class TemporaryWellKnownFolders final : public WellKnownFolders {
 public:
  TemporaryWellKnownFolders() {
    for (const char* name : {"support", "documents", "tmp"}) QDir(m_root.path()).mkpath(QString::fromLatin1(name));
  }
  QString root() const { return m_root.path(); }
  QString applicationSupport() const override { return m_root.path() + QStringLiteral("/support"); }
  QString documents() const override { return m_root.path() + QStringLiteral("/documents"); }
  QString temporary() const override { return m_root.path() + QStringLiteral("/tmp"); }

 private:
  QTemporaryDir m_root;
};

// Writes a file, creating its folders; for building fixtures.
void writeTextFile(const QString& path, const QByteArray& content);
QByteArray readTextFile(const QString& path);

}  // namespace zelk::testing
