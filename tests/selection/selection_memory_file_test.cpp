/*
 * Takes a selection memory through its JSON file and back: persistSelectionMemorySnapshotSync
 * writes, loadSelectionMemorySnapshotSync reads, and describeMemory turns the result into one line
 * to compare. Each test works on a path in a temporary folder of its own. Failures must stay quiet
 * on both sides: a read that cannot succeed gives an empty memory, and a failed write shows only
 * in the debug output, which a swapped-in message handler collects.
 */
#include "core/platform/file_system.h"
#include "project_store/project_package/project_package.h"
#include "project_store/selection/selection_memory_file.h"
#include "selection/selection_test_text.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::describeMemory;
using testing::readTextFile;
using testing::writeTextFile;

// Static, because a Qt message handler is a plain function pointer: the lambda below cannot
// capture a list of its own.
QStringList& debugLines() {
  static QStringList lines;
  return lines;
}

// Collects what the code writes to the debug output while it lives.
class DebugOutputCapture {
 public:
  // Captures share one list and one process-wide handler, so two must not overlap; clearing here
  // drops what an earlier capture left.
  DebugOutputCapture() {
    debugLines().clear();
    m_previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { debugLines() << message; });
  }
  ~DebugOutputCapture() { qInstallMessageHandler(m_previous); }

 private:
  QtMessageHandler m_previous = nullptr;
};

class SelectionMemoryFileTest : public ::testing::Test {
 protected:
  // Stays the first member: the package path is built from it, and the file path from the package,
  // in order of declaration.
  QTemporaryDir m_folder;
  ProjectPackage m_package{QStringLiteral("p1"), m_folder.path() + QStringLiteral("/p1.zelkproject")};
  QString m_file = selectionMemoryFileFor(m_package);
};

TEST_F(SelectionMemoryFileTest, WritesCompactFileGroupedByWorkspaceAndReadsItBack) {
  EXPECT_EQ(m_file, m_package.root() + QStringLiteral("/cache/selection_memory.json"));

  // The package has no cache folder yet; the entries of p1 are not adjacent.
  const SelectionMemory memory{{{QStringLiteral("p1"), AssetType::character}, QStringLiteral("c-1")},
                               {{QStringLiteral("p2"), AssetType::story}, QStringLiteral("Erzählung…")},
                               {{QStringLiteral("p1"), AssetType::powerSystem}, QStringLiteral("ps-1")}};
  persistSelectionMemorySnapshotSync(m_file, memory);

  // Compared as bytes, so spacing, key order and the unescaped UTF-8 text are all fixed. The first
  // and third entries share one p1 object.
  EXPECT_EQ(readTextFile(m_file),
            QStringLiteral(R"({"version":1,"workspaces":{"p1":{"character":"c-1","powerSystem":"ps-1"},)"
                           R"("p2":{"story":"Erzählung…"}}})")
                .toUtf8());
  EXPECT_FALSE(fs::exists(m_file + QStringLiteral(".tmp")));
  EXPECT_FALSE(fs::exists(m_file + QStringLiteral(".bak")));
  // The order read back is the file's, not the original one: p1/powerSystem now comes before
  // p2/story.
  EXPECT_EQ(describeMemory(loadSelectionMemorySnapshotSync(m_file)),
            QStringLiteral("p1/character=c-1 p1/powerSystem=ps-1 p2/story=Erzählung…"));

  // Replaced in place, and still no backup copy.
  persistSelectionMemorySnapshotSync(m_file, SelectionMemory{});
  // An empty memory still gives a complete document, not an empty or removed file.
  EXPECT_EQ(readTextFile(m_file), QByteArray(R"({"version":1,"workspaces":{}})"));
  EXPECT_FALSE(fs::exists(m_file + QStringLiteral(".bak")));
}

TEST_F(SelectionMemoryFileTest, ReadsWhatItCanAndNothingFromAFileOfAnotherForm) {
  struct Case {
    const char* name;
    QByteArray content;
    QString expected;
  };
  // A wrong version or outer form loses the whole file, a bad entry only itself. In the last case
  // 7, null, the unknown key "Character" and the text under q are dropped, while s, fx and ai
  // survive. The number 1.0 equals 1 and passes; the text "1" does not.
  const Case cases[] = {
      {"empty file", "", {}},
      {"not JSON", R"({"version":1,"workspaces":{"p":{"character":"c")", {}},
      {"top level not an object", R"([{"version":1,"workspaces":{}}])", {}},
      {"another version", R"({"version":2,"workspaces":{"p":{"character":"c"}}})", {}},
      {"version as text", R"({"version":"1","workspaces":{"p":{"character":"c"}}})", {}},
      {"no version", R"({"workspaces":{"p":{"character":"c"}}})", {}},
      {"workspaces not an object", R"({"version":1,"workspaces":[["p","character","c"]]})", {}},
      {"version written with a fraction", R"({"version":1.0,"workspaces":{"p":{"character":"c"}}})",
       QStringLiteral("p/character=c")},
      {"bad entries skipped one by one",
       R"({"version":1,"workspaces":{"p":{"character":7,"Character":"x","story":"s","faction":null},)"
       R"("q":"not an object","r":{"soundEffect":"fx","aiGeneration":"ai"}}})",
       QStringLiteral("p/story=s r/soundEffect=fx r/aiGeneration=ai")},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    writeTextFile(m_file, entry.content);
    EXPECT_EQ(describeMemory(loadSelectionMemorySnapshotSync(m_file)), entry.expected);
  }
}

TEST_F(SelectionMemoryFileTest, MissingOrUnreadableFileReadsAsEmpty) {
  EXPECT_TRUE(loadSelectionMemorySnapshotSync(m_file).isEmpty());
  fs::createDirectories(m_file);  // a folder where the file should be
  EXPECT_TRUE(loadSelectionMemorySnapshotSync(m_file).isEmpty());
}

TEST_F(SelectionMemoryFileTest, FailedWriteIsOneDebugLineAndNotAnError) {
  // A plain file in the folder's place makes the write fail whatever rights the test runs with.
  writeTextFile(m_package.cacheDirectory(), "a file where the cache folder should be");
  const DebugOutputCapture capture;

  persistSelectionMemorySnapshotSync(
      m_file, SelectionMemory{{{QStringLiteral("p1"), AssetType::character}, QStringLiteral("c-1")}});

  // Has to stop the test on a mismatch, since first() below needs a line to exist.
  ASSERT_EQ(debugLines().size(), 1) << debugLines().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(debugLines().first().startsWith(QStringLiteral("selection memory snapshot persist failed: ")));
  EXPECT_TRUE(debugLines().first().endsWith(QStringLiteral(" (in-session navigation memory is unaffected)")));
  EXPECT_TRUE(loadSelectionMemorySnapshotSync(m_file).isEmpty());
}

}  // namespace
}  // namespace zelk
