/*
 * Checks the path helpers in three groups: resolving an untrusted relative path inside a root,
 * telling whether one path lies below another, and plain text work on paths. The first two build
 * real folders with a link in them, because their answers depend on where links lead; the last
 * needs no files.
 */
#include "core/errors.h"
#include "core/platform/paths.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

namespace zelk {
namespace {

TEST(Paths, ResolveInsideRefusesEscapes) {
  QTemporaryDir dir;
  const QString root = dir.path() + "/package";
  testing::writeTextFile(root + "/assets/a.png", "png");
  testing::writeTextFile(dir.path() + "/outside/x", "x");
  ASSERT_TRUE(QFile::link(dir.path() + "/outside", root + "/assets/out"));

  // Windows forms are refused on this platform too. "assets/out/x" looks harmless as text and
  // escapes only through the link made above.
  for (const char* bad : {"../x", "a/../../x", "..", "/etc/passwd", "\\\\server\\share\\x", "C:\\x",
                          "c:/x", "assets\\..\\..\\x", "assets/out/x"}) {
    EXPECT_THROW(paths::resolveInside(root, QString::fromLatin1(bad)), PathEscapeException) << bad;
  }
  const QString canonicalRoot = paths::canonicalize(root);
  EXPECT_EQ(paths::resolveInside(root, "assets/a.png"), canonicalRoot + "/assets/a.png");
  // Backslashes count as separators, and the file need not exist yet.
  EXPECT_EQ(paths::resolveInside(root, "assets\\images\\new.png"), canonicalRoot + "/assets/images/new.png");
  EXPECT_EQ(paths::resolveInside(root, "a/../assets/./a.png"), canonicalRoot + "/assets/a.png");
  EXPECT_EQ(paths::resolveInside(root, ""), canonicalRoot);
}

TEST(Paths, IsWithinComparesCanonicalPaths) {
  QTemporaryDir dir;
  const QString root = dir.path();
  testing::writeTextFile(root + "/real/inner/file", "f");
  ASSERT_TRUE(QFile::link(root + "/real", root + "/alias"));

  EXPECT_TRUE(paths::isWithin(root + "/real", root + "/alias/inner/file"));
  EXPECT_TRUE(paths::isWithin(root + "/real", root + "/real/not-yet/created"));
  // A folder is not within itself; "/realm" below shares the letters of "/real" but not a whole
  // path component.
  EXPECT_FALSE(paths::isWithin(root + "/real", root + "/real"));
  EXPECT_FALSE(paths::isWithin(root + "/real", root + "/realm/x"));
  EXPECT_FALSE(paths::isWithin(root + "/real", root + "/Real/inner"));  // case-sensitive here
}

TEST(Paths, TextHelpers) {
  EXPECT_EQ(paths::normalize("a//b/./c/../d/"), QStringLiteral("a/b/d"));
  EXPECT_EQ(paths::join("a", "b", "c.txt"), QStringLiteral("a/b/c.txt"));
  EXPECT_EQ(paths::join("a", "/abs"), QStringLiteral("/abs"));
  EXPECT_EQ(paths::relative("/p/q/r.txt", "/p/s"), QStringLiteral("../q/r.txt"));
  EXPECT_EQ(paths::baseName("/p/q/r.tar.gz"), QStringLiteral("r.tar.gz"));
  EXPECT_EQ(paths::extension("/p/q/r.tar.gz"), QStringLiteral(".gz"));
  // A leading dot marks a hidden file, not an extension.
  EXPECT_EQ(paths::extension("/p/.hidden"), QString());
  EXPECT_EQ(paths::dirName("/p/q/r"), QStringLiteral("/p/q"));
}

}  // namespace
}  // namespace zelk
