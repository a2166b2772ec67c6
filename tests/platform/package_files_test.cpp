// Changes to a package's files never follow a link out of it: each change,
// with a link standing in for a folder on its way, is refused and leaves the
// link's target as it was; without links it works, and a clean-up of a
// folder removes only the regular files it finds there.
#include "core/errors.h"
#include "core/platform/package_files.h"
#include "support/fifo_guard.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>
#include <unistd.h>

namespace zelk {
namespace {

using testing::readTextFile;
using testing::writeTextFile;

// Every entry below `root`, relative and sorted, with each file's text.
QStringList contentOf(const QString& root) {
  QStringList entries;
  // Hidden and System bring in dot files, pipes and links whose target is gone, so leftovers of
  // those kinds show up in a comparison. Without FollowSymlinks the iterator lists a link to a
  // folder but does not descend into it.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    // Cuts off the root and the slash after it, so `root` must come without a trailing slash:
    // below /t/Documents, the path /t/Documents/sub/thesis.docx becomes sub/thesis.docx.
    QString entry = path.mid(root.size() + 1);
    // The link test has to come first: isDir() follows links, so a linked folder would otherwise
    // be listed as a real one and the link would not show.
    if (info.isSymLink()) {
      entry += QStringLiteral(" -> ") + info.symLinkTarget();
    } else if (info.isDir()) {
      entry += QLatin1Char('/');
    } else {
      entry += QStringLiteral(": ") + QString::fromUtf8(readTextFile(path));
    }
    entries << entry;
  }
  // QDirIterator promises no order, and the tests compare whole lists, so the sort is what makes
  // two listings of the same tree equal.
  entries.sort();
  return entries;
}

// Sets up a package folder and a Documents folder side by side in one temporary directory. The
// lists the tests expect start from the three files written here, so another file added in SetUp
// changes them all. Being on one file system also lets the tests hard-link between the two
// folders.
class PackageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeTextFile(outside() + QStringLiteral("/holiday.jpg"), "holiday");
    writeTextFile(outside() + QStringLiteral("/sub/thesis.docx"), "thesis");
    writeTextFile(package() + QStringLiteral("/assets/own.png"), "own");
  }
  QString package() const { return m_dir.path() + QStringLiteral("/Saga.zelkproject"); }
  QString outside() const { return m_dir.path() + QStringLiteral("/Documents"); }
  // Joins as plain text and cleans nothing, so a path with ".." in it reaches the function under
  // test as it was written.
  QString at(const QString& relative) const { return package() + QLatin1Char('/') + relative; }

  QTemporaryDir m_dir;
};

// Each case puts its link in place, runs one change and expects the refusal with its exact kind
// and text. The listing taken of the outside folder beforehand then has to match, and the link is
// taken away for the next case.
TEST_F(PackageFilesTest, AChangeThroughALinkIsRefusedAndLeavesTheTargetUntouched) {
  const QStringList before = contentOf(outside());
  const struct {
    const char* name;
    QString link;  // made to point at the outside folder
    std::function<void()> change;
  } cases[] = {
      {"create below a linked folder", at("assets/thumbs"),
       [this] { fs::createFoldersInside(package(), at("assets/thumbs/new")); }},
      {"create a linked folder itself", at("assets/thumbs"),
       [this] { fs::createFoldersInside(package(), at("assets/thumbs")); }},
      {"remove a file below a linked folder", at("assets/thumbs"),
       [this] { fs::removeFileInside(package(), at("assets/thumbs/holiday.jpg")); }},
      {"remove a tree below a linked folder", at("assets/thumbs"),
       [this] { fs::removeTreeInside(package(), at("assets/thumbs/sub")); }},
      {"remove a tree below a linked parent", at("assets"),
       [this] { fs::removeTreeInside(package(), at("assets/sub")); }},
      {"rename out of a linked folder", at("assets/thumbs"),
       [this] { fs::renameInside(package(), at("assets/thumbs/holiday.jpg"), at("taken.jpg")); }},
      {"rename into a linked folder", at("assets/thumbs"),
       [this] { fs::renameInside(package(), at("assets/own.png"), at("assets/thumbs/own.png")); }},
      {"write below a linked folder", at("assets/thumbs"),
       [this] { fs::writeFileInside(package(), at("assets/thumbs/holiday.jpg"), "overwritten"); }},
      {"write to a linked file", at("assets/holiday.jpg"),
       [this] { fs::writeFileInside(package(), at("assets/holiday.jpg"), "overwritten"); }},
      {"replace below a linked folder", at("assets/thumbs"),
       [this] { fs::replaceFileAtomicallyInside(package(), at("assets/thumbs/poster.json"), "{}"); }},
      {"copy a file below a linked folder", at("assets/thumbs"),
       [this] { fs::copyFileInside(package(), at("assets/own.png"), at("assets/thumbs/holiday.jpg")); }},
      {"copy a file onto a linked file", at("assets/holiday.jpg"),
       [this] { fs::copyFileInside(package(), at("assets/own.png"), at("assets/holiday.jpg")); }},
      {"copy a tree below a linked folder", at("assets/thumbs"),
       [this] { fs::copyTreeInside(package(), at("assets/own.png"), at("assets/thumbs/sub/thesis.docx")); }},
      {"copy a tree onto a linked folder", at("assets/thumbs"),
       [this] { fs::copyTreeInside(package(), at("assets"), at("assets/thumbs")); }},
      {"sweep a linked folder", at("assets/thumbs"),
       [this] { fs::removeRegularFilesInside(package(), at("assets/thumbs"), [](const QString&) { return true; }); }},
      {"sweep named files of a linked folder", at("assets/thumbs"),
       [this] { fs::removeRegularFilesInside(package(), at("assets/thumbs"), std::set<QString>{"holiday.jpg"}); }},
      {"read below a linked folder", at("assets/thumbs"),
       [this] { fs::readFileInside(package(), at("assets/thumbs/holiday.jpg"), 1024); }},
      {"read a linked file", at("assets/holiday.jpg"),
       [this] { fs::readFileInside(package(), at("assets/holiday.jpg"), 1024); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The link's own name picks its target: one ending in .jpg stands for a linked file, any other
    // for a linked folder.
    const QString target = c.link.endsWith(QStringLiteral(".jpg")) ? outside() + QStringLiteral("/holiday.jpg")
                                                                     : outside();
    // QFile::link does not replace an existing name, so the real assets folder has to go before a
    // link can take its place.
    if (c.link == at("assets")) {
      QDir(at("assets")).removeRecursively();
    }
    ASSERT_TRUE(QFile::link(target, c.link));
    try {
      c.change();
      ADD_FAILURE() << "the change went through the link";
    } catch (const FileSystemException& error) {
      // Kind and operation are both checked, so a change that fails for some other reason, such as
      // a missing file, does not pass for a refusal.
      EXPECT_EQ(error.kind(), FileSystemErrorKind::AccessDenied);
      EXPECT_EQ(error.operation(), QStringLiteral("Refused to follow a symbolic link inside the project"));
    }
    EXPECT_EQ(contentOf(outside()), before);
    // Removes the link itself and not its target, which frees the name for the next case.
    ASSERT_TRUE(QFile::remove(c.link));
    // The case that replaced assets took own.png with it. Later cases copy or rename that file and
    // the final listing expects it, so it is written again.
    if (c.link == at("assets")) writeTextFile(at("assets/own.png"), "own");
  }
  // The package must be as it began too: a refused change may leave behind neither a temporary
  // file nor a half-done rename such as taken.jpg.
  EXPECT_EQ(contentOf(package()), QStringList({"assets/", "assets/own.png: own"}));
}

// The counterpart of the refusals: the same functions have to succeed on real folders. Links are
// then planted inside a tree that is to be removed, to show that the removal takes the links and
// leaves their targets.
TEST_F(PackageFilesTest, ChangesInsideWorkAndATreeRemovalRemovesLinksNotWhatTheyLeadTo) {
  // Three levels are missing below assets, and one call has to make them all.
  fs::createFoldersInside(package(), at("assets/thumbs/a/b"));
  fs::writeFileInside(package(), at("assets/thumbs/a/one.png"), "1");
  fs::replaceFileAtomicallyInside(package(), at("assets/thumbs/poster.json"), "{}");
  fs::renameInside(package(), at("assets/thumbs/a/one.png"), at("assets/thumbs/one.png"));
  ASSERT_TRUE(QFile::link(outside(), at("assets/thumbs/a/b/documents")));
  ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/holiday.jpg"), at("assets/thumbs/a/holiday.jpg")));
  EXPECT_EQ(contentOf(at("assets/thumbs")),
            QStringList({"a/", "a/b/", "a/b/documents -> " + outside(), "a/holiday.jpg -> " + outside() + "/holiday.jpg",
                         "one.png: 1", "poster.json: {}"}));

  // The source of a copy may lie outside the package; it is the destination that has to stay
  // inside. The tree copy also makes the missing folders backups/b1 above its destination.
  fs::copyFileInside(package(), outside() + QStringLiteral("/holiday.jpg"), at("assets/thumbs/a/copy.jpg"));
  fs::copyTreeInside(package(), outside() + QStringLiteral("/sub"), at("backups/b1/sub"));
  EXPECT_EQ(readTextFile(at("assets/thumbs/a/copy.jpg")), QByteArray("holiday"));
  EXPECT_EQ(contentOf(at("backups")), QStringList({"b1/", "b1/sub/", "b1/sub/thesis.docx: thesis"}));
  fs::removeTreeInsideQuietly(package(), at("backups"));

  // The tree holds a link to the outside folder and one to holiday.jpg. A removal that went
  // through either would show in the listing of the outside folder below.
  fs::removeTreeInside(package(), at("assets/thumbs/a"));
  EXPECT_EQ(contentOf(at("assets/thumbs")), QStringList({"one.png: 1", "poster.json: {}"}));
  // The result tells whether a file was removed. A file that is already gone, or a missing folder
  // on the way to it, gives false and raises nothing.
  EXPECT_TRUE(fs::removeFileInside(package(), at("assets/thumbs/one.png")));
  EXPECT_FALSE(fs::removeFileInside(package(), at("assets/thumbs/one.png"))) << "already gone";
  EXPECT_FALSE(fs::removeFileInside(package(), at("missing/one.png"))) << "a folder on the way is missing";
  // Removing a tree that does not exist is no error, which lets callers clear a folder without
  // looking for it first.
  fs::removeTreeInside(package(), at("missing/tree"));
  EXPECT_EQ(contentOf(outside()), QStringList({"holiday.jpg: holiday", "sub/", "sub/thesis.docx: thesis"}));

  // A path that is outside by its text alone raises PathEscapeException, unlike the refusal of a
  // link. In the second path, assets/.. is the package again and the next .. is the folder above
  // it, so Documents is the outside one.
  EXPECT_THROW(fs::removeTreeInside(package(), m_dir.path() + QStringLiteral("/Documents")), PathEscapeException);
  EXPECT_THROW(fs::removeFileInside(package(), at("assets/../../Documents/holiday.jpg")), PathEscapeException);
  EXPECT_EQ(contentOf(outside()), QStringList({"holiday.jpg: holiday", "sub/", "sub/thesis.docx: thesis"}));
}

// A pipe, socket or device where a file belongs would hold the caller in
// open() for good; it is refused at once, whichever side of the copy it is.
TEST_F(PackageFilesTest, AFileThatIsNotRegularIsRefusedAtOnce) {
  const struct {
    const char* name;
    // Where the pipe is made, which need not be the path handed to the call: the replacement meets
    // it at its temporary name, and one copy meets it at its source.
    QString fifo;
    std::function<void()> change;
  } cases[] = {
      {"write onto a pipe", at("assets/poster.json"),
       [this] { fs::writeFileInside(package(), at("assets/poster.json"), "{}"); }},
      {"replace with a pipe at the temporary name", at("assets/poster.json.tmp"),
       [this] { fs::replaceFileAtomicallyInside(package(), at("assets/poster.json"), "{}"); }},
      {"copy onto a pipe", at("assets/copy.png"),
       [this] { fs::copyFileInside(package(), at("assets/own.png"), at("assets/copy.png")); }},
      {"copy from a pipe", at("assets/source.png"),
       [this] { fs::copyFileInside(package(), at("assets/source.png"), at("assets/copy.png")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing::makeFifo(c.fifo));
    QString message;
    // The body catches the exception itself and passes out its text. If nothing is raised the
    // message stays empty and the check after it fails, so both a hang and a silent success are
    // noticed.
    EXPECT_TRUE(testing::finishesWithoutBlocking(
        [&] {
          try {
            c.change();
          } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
          }
        },
        {c.fifo}));
    EXPECT_TRUE(message.contains(QStringLiteral("Not a regular file"))) << message.toStdString();
    // The refusal must leave the pipe where it was, neither removed nor replaced by a new file. It
    // is then deleted so that the closing listing can be exact.
    EXPECT_TRUE(QFileInfo(c.fifo).exists());
    ASSERT_TRUE(QFile::remove(c.fifo));
  }
  // Also shows that the copy from a pipe made no copy.png and the refused replacement made no
  // poster.json.
  EXPECT_EQ(contentOf(package()), QStringList({"assets/", "assets/own.png: own"}));
}

// A write makes a new file and renames it into place: a name hard-linked
// to a file elsewhere loses the link, and that file keeps its bytes.
TEST_F(PackageFilesTest, AWriteReplacesTheNameAndNeverWritesIntoAHardLinkedFile) {
  const QString holiday = outside() + QStringLiteral("/holiday.jpg");
  const struct {
    const char* name;
    // The name hard-linked to holiday.jpg before the change; `written` is the name that must hold
    // the new content afterwards. They differ for the replacement, which is to meet the hard link
    // at its temporary name.
    QString linked;
    std::function<void()> change;
    QString written;
  } cases[] = {
      {"write", at("assets/poster.json"),
       [this] { fs::writeFileInside(package(), at("assets/poster.json"), "{}"); }, at("assets/poster.json")},
      {"replace through its temporary name", at("assets/poster.json.tmp"),
       [this] { fs::replaceFileAtomicallyInside(package(), at("assets/poster.json"), "{}"); },
       at("assets/poster.json")},
      {"copy", at("assets/copy.png"),
       [this] { fs::copyFileInside(package(), at("assets/own.png"), at("assets/copy.png")); }, at("assets/copy.png")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A hard link is a second name for the same file, so writing through it in place would change
    // holiday.jpg as well. No symbolic link is there to be refused, which is why this needs a test
    // of its own.
    ASSERT_EQ(::link(QFile::encodeName(holiday).constData(), QFile::encodeName(c.linked).constData()), 0);
    c.change();
    EXPECT_EQ(readTextFile(holiday), QByteArray("holiday"));
    // Catches the opposite mistake: if the linked temporary file were renamed into place without
    // being made anew, holiday.jpg would stay intact but poster.json would read "holiday".
    EXPECT_NE(readTextFile(c.written), QByteArray("holiday"));
    // The results go unchecked because one of the names may be gone already: where both are the
    // same, the second removal finds nothing.
    QFile::remove(c.linked);
    QFile::remove(c.written);
  }
  EXPECT_EQ(contentOf(package()), QStringList({"assets/", "assets/own.png: own"}));
  EXPECT_EQ(contentOf(outside()), QStringList({"holiday.jpg: holiday", "sub/", "sub/thesis.docx: thesis"}));
}

// A replacement whose rename is refused (a folder holds the name) reports
// the rename and takes its temporary file back; the folder is untouched.
TEST_F(PackageFilesTest, AReplacementWhoseRenameFailsLeavesNoTemporaryFile) {
  // Writing a file below poster.json turns that name into a folder, and a rename cannot put a file
  // over a folder.
  writeTextFile(at("assets/poster.json/kept.txt"), "kept");
  try {
    fs::replaceFileAtomicallyInside(package(), at("assets/poster.json"), "{}");
    ADD_FAILURE() << "the replacement went over a folder";
  } catch (const FileSystemException& error) {
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("Cannot rename"))) << error.what();
  }
  // The listing would show assets/poster.json.tmp if the temporary file had been left behind.
  EXPECT_EQ(contentOf(package()),
            QStringList({"assets/", "assets/own.png: own", "assets/poster.json/", "assets/poster.json/kept.txt: kept"}));
}

// Both ways to choose files run over the same folder and must give the same result: of two regular
// files, a link and a subfolder, just a1_2.png goes.
TEST_F(PackageFilesTest, AFolderSweepRemovesOnlyTheRegularFilesItAccepts) {
  // By a test of each listed name, and by the names themselves, unlisted.
  const std::vector<std::pair<const char*, std::function<int()>>> sweeps{
      {"accepted names",
       [this] {
         // Accepts everything but a1_1.png, the link and the subfolder included, so those two have
         // to be spared by their type and not by the test of the name.
         return fs::removeRegularFilesInside(package(), at("assets/thumbs"),
                                             [](const QString& name) { return name != "a1_1.png"; });
       }},
      {"given names",
       [this] {
         // Apart from a1_2.png, each name here must remove nothing: a folder, a path into it, a
         // link, a file that does not exist, and two names that lead up and out of the swept
         // folder.
         return fs::removeRegularFilesInside(
             package(), at("assets/thumbs"),
             std::set<QString>{"a1_2.png", "nested", "nested/a1_3.png", "a1_4.png", "a1_5.png", "..", "../own.png"});
       }},
  };
  for (const auto& [name, sweep] : sweeps) {
    SCOPED_TRACE(name);
    writeTextFile(at("assets/thumbs/a1_1.png"), "named");
    writeTextFile(at("assets/thumbs/a1_2.png"), "unnamed");
    writeTextFile(at("assets/thumbs/nested/a1_3.png"), "in a folder");
    // The sweep leaves the link in place, so in the second round it has to be removed before it
    // can be made again. In the first round there is nothing to remove.
    QFile::remove(at("assets/thumbs/a1_4.png"));
    ASSERT_TRUE(QFile::link(outside() + QStringLiteral("/holiday.jpg"), at("assets/thumbs/a1_4.png")));
    // The count covers files actually removed, not names accepted or given: the set holds seven
    // names and the result is still 1.
    EXPECT_EQ(sweep(), 1);
    // Listed from assets rather than from thumbs, so that own.png is seen as well, which
    // "../own.png" would have reached.
    EXPECT_EQ(contentOf(at("assets")),
              QStringList({"own.png: own", "thumbs/", "thumbs/a1_1.png: named",
                           "thumbs/a1_4.png -> " + outside() + "/holiday.jpg", "thumbs/nested/",
                           "thumbs/nested/a1_3.png: in a folder"}));
    EXPECT_EQ(readTextFile(outside() + QStringLiteral("/holiday.jpg")), QByteArray("holiday"));
  }
  // A missing folder counts as zero files removed and raises nothing, for either way of choosing.
  EXPECT_EQ(fs::removeRegularFilesInside(package(), at("assets/none"), [](const QString&) { return true; }), 0);
  EXPECT_EQ(fs::removeRegularFilesInside(package(), at("assets/none"), std::set<QString>{"a1_2.png"}), 0);
}

// A folder filled with new files, as an unpacking fills one: deeper than
// any path the system can name and than descriptors may be held at once,
// replacing what a name held rather than writing into it (an outside file
// linked there keeps its bytes), and refusing a link on the way. Removing it
// takes everything at any depth, the marker last.
TEST_F(PackageFilesTest, AFilledTreeOfAnyDepthIsWrittenAndRemovedWithoutFollowingLinks) {
  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  const rlimit saved = limits;
  // Lowers the soft limit alone. The hard limit stays as it was, so the old value can be set again
  // without privileges.
  limits.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
  // A guard, because a failing ASSERT returns early and the low limit would otherwise stay in
  // force for the tests that follow in this process.
  const auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });

  QString deep;
  {
    // Lives in its own block, so that the filler and its files are gone before the tree is read
    // and removed.
    fs::TreeFiller filler(package(), at("import"));
    // 2200 levels of "d/" make 4400 characters, more than the 4096 Linux takes in one path, and
    // far more levels than the 256 descriptors allowed. Neither one long path nor one open folder
    // per level can work.
    for (int depth = 1; depth <= 2200; ++depth) {
      deep += QStringLiteral("d/");
      // Puts a file at each hundredth level, 22 in all, so that folders are entered and filled at
      // many depths.
      if (depth % 100 == 0 || depth == 2200) {
        fs::TreeFiller::File file = filler.create(deep + QStringLiteral("f.txt"));
        file.write("deep", 4);
        file.close();
      }
    }
    fs::TreeFiller::File marker = filler.create(QStringLiteral("marker"));
    marker.close();
    // Gives the outside file a second name where the next file will be created. Opening and
    // truncating that name would destroy holiday.jpg, so create() has to put a new file there.
    ASSERT_EQ(::link(QFile::encodeName(outside() + QStringLiteral("/holiday.jpg")).constData(),
                     QFile::encodeName(at("import/holiday.jpg")).constData()),
              0);
    fs::TreeFiller::File replacing = filler.create(QStringLiteral("holiday.jpg"));
    replacing.write("mine", 4);
    replacing.close();
    // The link appears while the filler is already at work, so a check made once at its start
    // would miss it.
    ASSERT_TRUE(QFile::link(outside(), at("import/documents")));
    EXPECT_THROW(filler.create(QStringLiteral("documents/evil.txt")), FileSystemException);
  }
  EXPECT_EQ(readTextFile(at("import/holiday.jpg")), QByteArray("mine"));
  EXPECT_EQ(contentOf(outside()), QStringList({"holiday.jpg: holiday", "sub/", "sub/thesis.docx: thesis"}));

  // The limit of 256 descriptors still holds here, so the removal also has to manage 2200 levels
  // without keeping a folder open for each.
  fs::removeTreeInsideMarkerLast(package(), at("import"), QStringLiteral("marker"));
  EXPECT_FALSE(QFileInfo::exists(at("import")));
  EXPECT_EQ(contentOf(package()), QStringList({"assets/", "assets/own.png: own"}));
  EXPECT_EQ(contentOf(outside()), QStringList({"holiday.jpg: holiday", "sub/", "sub/thesis.docx: thesis"}));
}

// How many descriptors this process holds.
int openDescriptors() { return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size()); }

// What a walk listed, its files kept to be read after it, as a copy does.
struct Walked {
  // Counts the folders below the one walked, which is not itself reported.
  int folders = 0;
  std::vector<fs::ListedFile> files;
};

Walked walk(const QString& root, const QString& folder) {
  Walked walked;
  fs::TreeListing listing;
  // Both callbacks refer to the local result, so they must not be called after this function
  // returns.
  listing.onFolder = [&walked](const QString&) { ++walked.folders; };
  listing.onFile = [&walked](const fs::ListedFile& file) { walked.files.push_back(file); };
  fs::listTreeInside(root, folder, listing);
  return walked;
}

// The bytes of a listed file, "<link>" when a link now stands on its way.
QByteArray readListed(const fs::ListedFile& file) {
  struct stat info {};
  fs::ListedFile::Found found{};
  // Says why open() gave no descriptor, and is looked at only then. Some failures raise instead,
  // which the replaced-folder test relies on.
  const int fd = file.open(info, found);
  if (fd < 0) return found == fs::ListedFile::Found::link ? QByteArray("<link>") : QByteArray("<other>");
  // Sized from what open() filled into `info`, so the length belongs to the file opened and needs
  // no second look at its path.
  QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
  const ssize_t read = ::read(fd, bytes.data(), static_cast<size_t>(bytes.size()));
  ::close(fd);
  bytes.truncate(read < 0 ? 0 : read);
  return bytes;
}

// A walk holds a few folders open whatever the tree: deeper than
// descriptors may be held, and with more folders whose files are still to
// be read after the walk than that.
TEST_F(PackageFilesTest, AWalkOfAnyDepthOrWidthHoldsAFewFoldersOpenAndReadsEveryFile) {
  // Depth and width each exceed the later limit of 256 descriptors: one rules out an open folder
  // per level, the other an open folder per file still to be read. The depth is a multiple of 100,
  // so the deepest folder has a file.
  constexpr int kDepth = 2200;
  constexpr int kWide = 300;
  {
    fs::TreeFiller filler(package(), at("assets"));
    QString deep = QStringLiteral("deep/");
    for (int depth = 1; depth <= kDepth; ++depth) {
      deep += QStringLiteral("d/");
      if (depth % 100 == 0) {
        fs::TreeFiller::File file = filler.create(deep + QStringLiteral("f.txt"));
        // Each file holds its own depth, and those below wide their own number, so content read
        // from the wrong folder is recognised.
        file.write(QByteArray::number(depth).constData(), QByteArray::number(depth).size());
        file.close();
      }
    }
    for (int i = 0; i < kWide; ++i) {
      fs::TreeFiller::File file = filler.create(QStringLiteral("wide/%1/f.txt").arg(i));
      file.write(QByteArray::number(i).constData(), QByteArray::number(i).size());
      file.close();
    }
  }
  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  const rlimit saved = limits;
  // Lowered after the tree is filled, so the limit bears on the walk and the reads alone.
  limits.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
  const auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });

  // Listing /proc/self/fd takes a descriptor of its own, but it does so in each count and drops
  // out of the difference.
  const int before = openDescriptors();
  Walked walked;
  ASSERT_NO_THROW(walked = walk(package(), at("assets")));
  EXPECT_LE(openDescriptors() - before, 80) << "descriptors held by the files still to be read";
  // deep and wide themselves, 2200 levels and 300 numbered folders: 2502. The files are own.png,
  // 22 deep ones and 300 wide ones: 323.
  EXPECT_EQ(walked.folders, 2 + kDepth + kWide);
  ASSERT_EQ(walked.files.size(), static_cast<size_t>(1 + kDepth / 100 + kWide));
  QStringList wrong;
  for (const fs::ListedFile& file : walked.files) {
    const QString relative = file.relative();
    QByteArray expected;
    // The expected text comes from the path: wide/17/f.txt holds "17", and a deep file holds the
    // number of "d/" in its path. The "deep/" in front adds none, as it ends in "p/".
    if (relative.startsWith(QStringLiteral("wide/"))) expected = relative.section(QLatin1Char('/'), 1, 1).toUtf8();
    if (relative.startsWith(QStringLiteral("deep/"))) expected = QByteArray::number(relative.count(QStringLiteral("d/")));
    if (relative == QStringLiteral("own.png")) expected = "own";
    // Deep paths run to thousands of characters, so a wrong one is cut to its first 40 to keep the
    // failure readable.
    if (readListed(file) != expected) wrong << relative.left(40);
  }
  EXPECT_EQ(wrong, QStringList());
  // Dropping the listed files must give back whatever descriptors they still shared.
  walked = {};
  EXPECT_LE(openDescriptors(), before);
}

// A folder closed after its listing is opened again for its files only when
// it is still the folder listed: a link or another folder put in its place
// is never read through.
TEST_F(PackageFilesTest, AFolderReplacedAfterItsListingIsNeverReadThroughItsReplacement) {
  // Has the name of the listed file, so a read that followed the link would succeed and return
  // "outside".
  writeTextFile(outside() + QStringLiteral("/f.txt"), "outside");
  const struct {
    const char* name;
    std::function<void(const QString& folder)> replace;
    QByteArray read;  // empty: the read raises
  } cases[] = {
      {"a link", [this](const QString& folder) { ASSERT_TRUE(QFile::link(outside(), folder)); }, "<link>"},
      {"another folder", [](const QString& folder) { writeTextFile(folder + QStringLiteral("/f.txt"), "other"); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left. In the first round the folder does not exist yet, which
    // the removal accepts.
    fs::removeTreeInside(package(), at("assets/shelf"));
    writeTextFile(at("assets/shelf/a/f.txt"), "inside");
    // Deep enough beside the file that its folder is closed by the walk's end.
    QString chain = at("assets/shelf/a");
    for (int depth = 0; depth < 200; ++depth) chain += QStringLiteral("/d");
    fs::createFoldersInside(package(), chain);
    // The first walk is the control: with nothing replaced, a folder closed since its listing must
    // still give its file.
    Walked walked = walk(package(), at("assets/shelf"));
    ASSERT_EQ(walked.files.size(), 1u);
    EXPECT_EQ(readListed(walked.files.front()), QByteArray("inside")) << "the folder as listed";
    walked = walk(package(), at("assets/shelf"));
    // Moved and not deleted, so the listed folder still exists and keeps its inode number. The
    // folder made in its place therefore cannot be given the same one and pass for it.
    ASSERT_TRUE(QFile::rename(at("assets/shelf/a"), at("assets/shelf-moved")));
    c.replace(at("assets/shelf/a"));
    if (c.read.isEmpty()) {
      EXPECT_THROW(readListed(walked.files.front()), FileSystemException);
    } else {
      EXPECT_EQ(readListed(walked.files.front()), c.read);
    }
    // Frees the name, since QFile::rename does not overwrite and the next case moves its folder
    // there too.
    fs::removeTreeInside(package(), at("assets/shelf-moved"));
  }
  EXPECT_EQ(contentOf(outside()), QStringList({"f.txt: outside", "holiday.jpg: holiday", "sub/", "sub/thesis.docx: thesis"}));
}

// Emptied folders go at any depth; a file anywhere keeps its folders.
TEST_F(PackageFilesTest, EmptyFoldersOfAnyDepthGoAndAFileKeepsTheFoldersAboveIt) {
  QString deep = at("assets/empty");
  // 1500 levels add 3000 characters, so the path can still be named in one call, yet there are far
  // more levels than the 256 descriptors allowed during the removal.
  for (int depth = 0; depth < 1500; ++depth) deep += QStringLiteral("/d");
  fs::createFoldersInside(package(), deep);
  fs::createFoldersInside(package(), at("assets/kept/a/b"));
  fs::createFoldersInside(package(), at("assets/kept/c/d"));
  writeTextFile(at("assets/kept/a/b/note.txt"), "note");
  // A link counts as content: it must keep the folder c above it, while the empty c/d beside it
  // goes.
  ASSERT_TRUE(QFile::link(outside(), at("assets/kept/c/documents")));

  rlimit limits{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
  const rlimit saved = limits;
  limits.rlim_cur = 256;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
  const auto restore = qScopeGuard([&saved] { ::setrlimit(RLIMIT_NOFILE, &saved); });
  // True means that the folder named is gone as well, false that something below kept it. The
  // listing confirms both: empty/ is missing, and kept/ has lost just c/d.
  EXPECT_TRUE(fs::removeEmptyFoldersInside(package(), at("assets/empty")));
  EXPECT_FALSE(fs::removeEmptyFoldersInside(package(), at("assets/kept")));
  EXPECT_EQ(contentOf(at("assets")),
            QStringList({"kept/", "kept/a/", "kept/a/b/", "kept/a/b/note.txt: note", "kept/c/",
                         "kept/c/documents -> " + outside(), "own.png: own"}));
}

}  // namespace
}  // namespace zelk
