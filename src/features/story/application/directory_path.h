#pragma once
// One folder by its path; removing it takes everything below with it.
#include <QString>

namespace zelk {

class DirectoryPath {
 public:
  explicit DirectoryPath(QString path) : m_path(std::move(path)) {}

  const QString& directory() const { return m_path; }
  // Links below are removed, never followed. A missing folder is no error.
  void deleteIfExists() const;

 private:
  QString m_path;
};

}  // namespace zelk
