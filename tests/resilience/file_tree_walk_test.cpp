// The walk over a staging copy: links passed over or followed, and a link
// back up its own way down not entered again.
#include "features/project_resilience/data/file_tree_walk.h"
#include "support/temp_folders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

struct Walked {
  QStringList files;
  QStringList folders;
  QStringList linksLeftOut;
};

Walked walk(const QString& root, LinkFollowing links) {
  Walked walked;
  FileTreeWalk options{links, {}, {}};
  options.onFolder = [&walked](const QString& relative, const QString&) { walked.folders << relative; };
  options.onLinkLeftOut = [&walked](const QString& relative) { walked.linksLeftOut << relative; };
  walkFiles(root, options, [&walked](const QString& relative, const QString& path) {
    // The full path names the same file.
    walked.files << relative + "=" + QString::fromUtf8(testing::readTextFile(path));
  });
  walked.files.sort();
  walked.folders.sort();
  walked.linksLeftOut.sort();
  return walked;
}

TEST(FileTreeWalkTest, LinksArePassedOverOrFollowedOnceEachWayAndALoopIsNotEnteredAgain) {
  QTemporaryDir base;
  const QString root = base.path() + "/root";
  testing::writeTextFile(root + "/a.txt", "a");
  testing::writeTextFile(root + "/sub/b.txt", "b");
  testing::writeTextFile(base.path() + "/outside/c.txt", "c");
  ASSERT_TRUE(QFile::link(root, root + "/sub/up"));
  ASSERT_TRUE(QFile::link(root + "/sub", root + "/side"));
  ASSERT_TRUE(QFile::link(base.path() + "/outside", root + "/out"));
  ASSERT_TRUE(QFile::link(root + "/a.txt", root + "/sub/a-link.txt"));

  const Walked never = walk(root, LinkFollowing::never);
  EXPECT_EQ(never.files, QStringList({"a.txt=a", "sub/b.txt=b"}));
  EXPECT_EQ(never.folders, QStringList({"sub"}));
  EXPECT_EQ(never.linksLeftOut, QStringList({"out", "side", "sub/a-link.txt", "sub/up"}));

  // "side" leads to "sub", a folder not on its own way down, so it is
  // walked as a folder of its own; "up" and "side/up" lead back to the root.
  const Walked always = walk(root, LinkFollowing::always);
  EXPECT_EQ(always.files, QStringList({"a.txt=a", "out/c.txt=c", "side/a-link.txt=a", "side/b.txt=b",
                                       "sub/a-link.txt=a", "sub/b.txt=b"}));
  EXPECT_EQ(always.folders, QStringList({"out", "side", "sub"}));
  EXPECT_EQ(always.linksLeftOut, QStringList());
}

}  // namespace
}  // namespace zelk
