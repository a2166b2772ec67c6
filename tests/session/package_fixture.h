#pragma once
// A package on disk with content in all four restore areas, and a way to
// read a whole tree back for comparisons.
#include "project_store/project_package/project_package.h"
#include "support/temp_folders.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <map>

namespace zelk::testing {

// Relative path to content; folders appear with a trailing "/" and "" as
// content, links as "-> target".
inline std::map<QString, QByteArray> readTree(const QString& root) {
  std::map<QString, QByteArray> tree;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    const QString relative = QDir(root).relativeFilePath(path);
    if (info.isSymLink()) {
      tree[relative] = "-> " + info.symLinkTarget().toUtf8();
    } else if (info.isDir()) {
      tree[relative + "/"] = "";
    } else {
      tree[relative] = readTextFile(path);
    }
  }
  return tree;
}

class PackageFixture {
 public:
  PackageFixture() : m_package("p1", m_dir.path() + "/p1.zelkproject") {}

  const ProjectPackage& package() const { return m_package; }
  QString at(const QString& relative) const { return m_package.root() + "/" + relative; }
  QString outside(const QString& relative) const { return m_dir.path() + "/" + relative; }

  // Writes the four areas with contents tagged `tag`.
  void fill(const QByteArray& tag) const {
    writeTextFile(m_package.manifestFile(), "manifest " + tag);
    writeTextFile(m_package.databaseFile(), "database " + tag);
    writeTextFile(at("assets/images/a.png"), "image " + tag);
    writeTextFile(at("assets/b.txt"), "b " + tag);
    writeTextFile(at("workspaces/novel/w.json"), "workspace " + tag);
  }
  std::map<QString, QByteArray> tree() const { return readTree(m_package.root()); }

 private:
  QTemporaryDir m_dir;
  ProjectPackage m_package;
};

}  // namespace zelk::testing
