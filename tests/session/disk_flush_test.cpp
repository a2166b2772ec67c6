/*
 * Runs flushFile, flushFolder and flushTree on ordinary files and on procfs entries, and checks
 * that a refused flush surfaces as a FileSystemException while the others end without one. Each
 * parameter pairs a call with its expected outcome, and the single test body builds the same small
 * tree before running it. The procfs paths tie the refused cases to Linux.
 */
#include "core/errors.h"
#include "project_store/persistence/disk_flush.h"
#include "session/package_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::writeTextFile;

struct Flush {
  const char* name;
  std::function<void(const QString& folder)> run;
  // The disk refuses the flush; procfs does for every fsync.
  bool refused;
};
// Found by GoogleTest through the namespace of Flush; without it a failure would print the
// struct's raw bytes.
void PrintTo(const Flush& c, std::ostream* out) { *out << c.name; }

class DiskFlushTest : public ::testing::TestWithParam<Flush> {};

TEST_P(DiskFlushTest, ReportsWhatTheDiskRefuses) {
  QTemporaryDir dir;
  writeTextFile(dir.path() + "/tree/a.txt", "a");
  writeTextFile(dir.path() + "/tree/deep/er/b.txt", "b");
  // Both links lead into procfs, so a flushTree that followed them would meet a refusal and fail
  // TreeWithLinksNotFollowed.
  QFile::link("/proc/self/status", dir.path() + "/tree/file-link");
  QFile::link("/proc/self", dir.path() + "/tree/folder-link");
  if (GetParam().refused) {
    EXPECT_THROW(GetParam().run(dir.path()), FileSystemException);
  } else {
    EXPECT_NO_THROW(GetParam().run(dir.path()));
  }
}

// A missing tree counts as nothing to flush, but a missing file is an error, hence its true.
INSTANTIATE_TEST_SUITE_P(
    Flushes, DiskFlushTest,
    ::testing::Values(Flush{"TreeWithLinksNotFollowed", [](const QString& d) { flushTree(d + "/tree"); }, false},
                      Flush{"MissingTree", [](const QString& d) { flushTree(d + "/missing"); }, false},
                      Flush{"OneFile", [](const QString& d) { flushFile(d + "/tree/a.txt"); }, false},
                      Flush{"OneFolder", [](const QString& d) { flushFolder(d + "/tree/deep"); }, false},
                      Flush{"RefusedFile", [](const QString&) { flushFile("/proc/self/status"); }, true},
                      Flush{"RefusedFolder", [](const QString&) { flushFolder("/proc/self"); }, true},
                      Flush{"RefusedTree", [](const QString&) { flushTree("/proc/self/fdinfo"); }, true},
                      Flush{"MissingFile", [](const QString& d) { flushFile(d + "/missing"); }, true}),
    [](const ::testing::TestParamInfo<Flush>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelk
