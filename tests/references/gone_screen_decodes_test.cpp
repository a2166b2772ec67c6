// Pictures asked for by a screen that has gone since are not decoded: a
// library of thousands of references closed before its thumbnails had
// their turns leaves the workers at once.
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"
#include "database/project/models/reference_model.h"
#include "features/references/presentation/reference_list_model.h"
#include "support/async/blocking_wait.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"
#include "support/recording_picture_format.h"
#include "support/temp_folders.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelk {
namespace {

constexpr int kGoneReferences = 200;

std::vector<ReferenceModel> referencesIn(const QString& folder, int count) {
  std::vector<ReferenceModel> references;
  for (int i = 0; i < count; ++i) {
    ReferenceModel reference;
    reference.id = QStringLiteral("r%1").arg(i);
    reference.name = reference.id;
    reference.filePath = folder + QStringLiteral("/r%1.png").arg(i);
    testing::writeTextFile(reference.filePath, testing::recordingPicture(QSize(800, 600)));
    references.push_back(std::move(reference));
  }
  return references;
}

TEST(GoneScreenDecodes, ThumbnailsOfAGoneLibraryAreNotDecodedAndAViewStillThereGetsItsOwn) {
  testing::installRecordingPictureFormat();
  CoverImageCache::instance().clear();
  testing::takeRecordedDecodes();
  QTemporaryDir dir;
  const std::vector<ReferenceModel> references = referencesIn(dir.path(), kGoneReferences);
  const QSize box(128, 128);
  auto model = std::make_unique<ReferenceListModel>();
  auto staying = std::make_unique<ReferenceListModel>();
  {
    // Every decode turn held while the library asks for all its thumbnails
    // and goes; a second library still shown asks for the last one.
    testing::HeldWorkers held(async::workerThreadLimit(),
                              [](std::function<void()> job) { CoverImageCache::decodeTurns().post(job); });
    ASSERT_TRUE(held.waitUntilRunning(1));
    model->setReferences(references, false);
    for (int row = 0; row < kGoneReferences; ++row) EXPECT_FALSE(model->thumbnail(row, box));
    staying->setReferences({references.back()}, false);
    EXPECT_FALSE(staying->thumbnail(0, box));
    model.reset();
  }
  ASSERT_TRUE(testing::waitUntil([] { return !CoverImageCache::instance().isDecoding(); }));
  const std::vector<testing::RecordedDecode> decoded = testing::takeRecordedDecodes();
  EXPECT_EQ(decoded.size(), 1U) << "decodes of a gone library ran";
  ASSERT_TRUE(testing::waitUntil([&] { return staying->thumbnail(0, box).has_value(); }));
  EXPECT_FALSE(staying->thumbnail(0, box)->isNull());
}

}  // namespace
}  // namespace zelk
