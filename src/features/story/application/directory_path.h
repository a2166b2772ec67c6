#pragma once
// One folder of a package by its path; removing it takes everything below
// with it.
#include <QString>

namespace zelk {

class DirectoryPath {
 public:
  // `packageRoot` holds the folder; nothing of it is reached through a link.
  DirectoryPath(QString packageRoot, QString path) : m_root(std::move(packageRoot)), m_path(std::move(path)) {}

  const QString& packageRoot() const { return m_root; }
  const QString& directory() const { return m_path; }
  // Links below are removed, never followed; a link in the folder's place
  // goes as the link alone. A missing folder is no error.
  void deleteIfExists() const;

 private:
  QString m_root;
  QString m_path;
};

}  // namespace zelk
