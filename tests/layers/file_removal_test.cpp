// Files are removed and renamed through the file helpers of core/platform
// (file_system for paths the app chose, package_files for a project's own
// files, which never follow a link out of the package). A direct call of
// the C library, Qt or std::filesystem elsewhere would bypass both: it may
// follow a link, and it drops the failure's kind. The few files that need
// the raw call say why in the allow-list below.
//
// The check reads the code below src/ as text, comments left out.
#include "layers/source_includes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace zelk {
namespace {

// Path below src/ -> why it may call the system directly.
const std::map<QString, QString>& allowed() {
  static const std::map<QString, QString> files{
      {QStringLiteral("core/platform/file_system.cpp"), QStringLiteral("the file helpers themselves")},
      {QStringLiteral("core/platform/package_files.cpp"), QStringLiteral("the package file helpers themselves")},
      {QStringLiteral("project_store/persistence/project_session_lock.cpp"),
       QStringLiteral("the session lock is made with O_EXCL and handed over by link and rename; undoing its own "
                      "half-made lock must keep the first error's number and never raise")},
  };
  return files;
}

// "<path>:<line>" for every direct removal or rename outside the allowed
// files under `sourceRoot`.
QStringList directRemovals(const QString& sourceRoot) {
  static const QRegularExpression direct(QStringLiteral(
      R"re(\bQFile\s*::\s*(remove|rename|moveToTrash)\s*\()re"
      R"re(|\bQFile\s*\([^;]*\)\s*\.\s*(remove|rename)\s*\()re"
      R"re(|\bQDir\b[^;]*\.\s*(remove|removeRecursively|rmdir|rmpath|rename)\s*\()re"
      R"re(|\.\s*removeRecursively\s*\()re"
      R"re(|\bstd\s*::\s*filesystem\s*::\s*(remove|remove_all|rename)\b)re"
      R"re(|\bstd\s*::\s*(remove|rename)\s*\(\s*[^,)]*(c_str|constData|data)\s*\()re"
      R"re(|(^|[^\w:])::\s*(unlink|unlinkat|rmdir|rename|renameat|renameat2|remove)\s*\()re"));
  // `namespace fs = std::filesystem;` makes its calls look like ours.
  static const QRegularExpression stdAlias(QStringLiteral(R"(namespace\s+(\w+)\s*=\s*std\s*::\s*filesystem\s*;)"));
  QStringList faults;
  const QDir root(sourceRoot);
  QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.c")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    const QString path = root.relativeFilePath(file.fileName());
    if (allowed().contains(path) || !file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    QRegularExpression aliased;
    if (const QRegularExpressionMatch alias = stdAlias.match(text); alias.hasMatch()) {
      aliased.setPattern(QStringLiteral(R"(\b%1\s*::\s*(remove|remove_all|rename)\s*\()").arg(alias.captured(1)));
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      const qsizetype comment = lines[i].indexOf(QLatin1String("//"));
      const QString code = comment < 0 ? lines[i] : lines[i].left(comment);
      if (direct.match(code).hasMatch() || (!aliased.pattern().isEmpty() && aliased.match(code).hasMatch())) {
        faults << QStringLiteral("%1:%2").arg(path).arg(i + 1);
      }
    }
  }
  faults.sort();
  return faults;
}

TEST(FileRemoval, CodeUnderSrcRemovesAndRenamesOnlyThroughTheHelpers) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  ASSERT_FALSE(sourceDir.isEmpty());
  EXPECT_EQ(directRemovals(sourceDir + QStringLiteral("/src")).join(QLatin1Char('\n')), QString());
}

TEST(FileRemoval, TheCheckFindsEachDirectWayAndLeavesTheHelpersAlone) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&dir](const QString& name, const char* text) {
    ASSERT_TRUE(writeFixtureSource(dir.path(), name, text));
  };
  write(QStringLiteral("features/notes/application/notes_service.cpp"), R"(void NotesService::tidy() {
  QFile::remove(m_path);
  QFile(m_path).remove();
  QDir(folder).removeRecursively();
  std::filesystem::remove_all(folder.toStdString());
  ::unlink(QFile::encodeName(m_path).constData());
  ::rename(a, b);
  QFile::rename(a, b);
  fs::removeFile(m_path);
  fs::removeTreeInside(root, m_path);
  fs::renameInside(root, a, b);
  // QFile::remove(m_path);
  m_names.remove(key);
  operations.rename(a, b);
  unlink(linkId);
}
)");
  write(QStringLiteral("features/notes/application/notes_sizes.cpp"), R"(namespace fs = std::filesystem;
void sizes() {
  fs::file_size(path);
  fs::remove(path);
}
)");
  write(QStringLiteral("core/platform/file_system.cpp"), "void removeFile() { ::unlink(path); }\n");
  EXPECT_EQ(directRemovals(dir.path()),
            (QStringList{"features/notes/application/notes_service.cpp:2",
                         "features/notes/application/notes_service.cpp:3",
                         "features/notes/application/notes_service.cpp:4",
                         "features/notes/application/notes_service.cpp:5",
                         "features/notes/application/notes_service.cpp:6",
                         "features/notes/application/notes_service.cpp:7",
                         "features/notes/application/notes_service.cpp:8",
                         "features/notes/application/notes_sizes.cpp:4"}));
}

}  // namespace
}  // namespace zelk
