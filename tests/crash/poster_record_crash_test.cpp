// A picture put into a poster's slot over another, the process killed
// before each change it makes to the disk: after the next open the poster
// names the old picture or the new one, every picture in its folder is one
// a document names, and no record of the update is left. The record is
// written twice (the copy, then the picture it replaces), so its second
// write is where an unlink and a new file would leave nothing naming the
// copy.
#include "crash_harness.h"
#include "features/poster/application/asset_poster_store.h"
#include "support/async/blocking_wait.h"
#include "support/temp_folders.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(PosterRecordCrashTest, AReplacedPictureLeavesNoUnnamedPictureAndNoRecordAtAnyKillPoint) {
  CrashHarness h;
  const ProjectPackage package = h.createProject(h.root(), QStringLiteral("Saga"));
  h.registerProject(package);
  const QString first = h.elsewhere() + QStringLiteral("/first.png");
  const QString second = h.elsewhere() + QStringLiteral("/second.png");
  writeTextFile(first, "the first picture");
  writeTextFile(second, "the second picture");
  AssetPosterStore posters(package.assetsDirectory(), [] { return std::int64_t{1700000000000000}; });
  blockingWait(posters.importImage(QStringLiteral("w1"), QStringLiteral("cover"), first));
  h.keepAsPristine();

  CrashPlan plan;
  plan.arguments = QStringList{"poster-import", package.root(),      package.projectId(),
                               "w1",            QStringLiteral("cover"), second};
  // A document's temporary file cut short is the next write's to replace.
  plan.optional = QRegularExpression(QStringLiteral("/poster\\.json\\.tmp$"));
  h.explore(plan);
}

}  // namespace
}  // namespace zelk::testing
