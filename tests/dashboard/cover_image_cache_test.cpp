// The cover cache decodes what a real cover can be, at the size drawn, once
// per size, and refuses what only declares a huge picture.
#include "core/async/worker.h"
#include "core/images/cover_image_cache.h"
#include "support/async/blocking_wait.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

// A blank picture of that size; one bit per pixel keeps large ones small.
void writePng(const QString& path, QSize size) {
  QImage image(size, QImage::Format_Mono);
  image.fill(0);
  ASSERT_TRUE(image.save(path, "PNG"));
}

// A progressive JPEG of a few hundred bytes whose frame header declares
// `size`: decoded as declared it needs memory for every pixel.
void writeProgressiveJpegDeclaring(const QString& path, QSize size) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QImageWriter writer(path, "jpeg");
  writer.setProgressiveScanWrite(true);
  ASSERT_TRUE(writer.write(image));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC2", 2));
  ASSERT_GT(frame, 0);
  // Marker, length, precision, then height and width, big-endian.
  bytes[frame + 5] = char(size.height() >> 8);
  bytes[frame + 6] = char(size.height() & 0xFF);
  bytes[frame + 7] = char(size.width() >> 8);
  bytes[frame + 8] = char(size.width() & 0xFF);
  file.seek(0);
  file.write(bytes);
}

TEST(CoverImageCache, DecodesRealCoversAtTheDrawnSizeAndRefusesHugeDeclaredOnes) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  const QString photograph = dir.filePath("photograph.png");
  const QString bomb = dir.filePath("bomb.jpg");
  const QString poster = dir.filePath("poster.png");
  writePng(photograph, {4000, 6000});
  writeProgressiveJpegDeclaring(bomb, {16000, 16000});
  writePng(poster, {9000, 9000});
  ASSERT_LT(QFile(bomb).size(), 1024);

  const struct {
    const char* name;
    QString file;
    QSize shown;  // empty: refused
  } cases[] = {
      {"a 4000 × 6000 photograph", photograph, {256, 384}},
      {"a JPEG declaring 16000 × 16000", bomb, {}},
      {"a PNG of 9000 × 9000", poster, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = blockingWait(CoverImageCache::instance().load(c.file, {256, 384}));
    EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.shown);
  }
}

TEST(CoverImageCache, ViewsAskingForOneSizeShareOneDecode) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  const QString file = dir.filePath("cover.png");
  writePng(file, {1200, 1800});
  // Both asked before either decode could finish, as two views shown at once.
  QCoro::Task<QImage> first = CoverImageCache::instance().load(file, {128, 192});
  QCoro::Task<QImage> second = CoverImageCache::instance().load(file, {128, 192});
  QCoro::Task<QImage> larger = CoverImageCache::instance().load(file, {256, 384});
  const QImage a = blockingWait(std::move(first));
  const QImage b = blockingWait(std::move(second));
  const QImage c = blockingWait(std::move(larger));
  ASSERT_EQ(a.size(), QSize(128, 192));
  EXPECT_EQ(a.constBits(), b.constBits());
  EXPECT_EQ(c.size(), QSize(256, 384));
  // Afterwards, from the cache.
  EXPECT_EQ(blockingWait(CoverImageCache::instance().load(file, {128, 192})).constBits(), a.constBits());
}

TEST(CoverImageCache, ContainedImagesFitInsideTheBoxAndAreKeptApartFromCovers) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  const QString wide = dir.filePath("wide.png");
  writePng(wide, {4000, 1000});
  const QImage contained = blockingWait(CoverImageCache::instance().load(wide, {256, 256}, 0, ImageFit::contain));
  EXPECT_EQ(contained.size(), QSize(256, 64));
  const QImage covering = blockingWait(CoverImageCache::instance().load(wide, {256, 256}));
  EXPECT_EQ(covering.size(), QSize(1024, 256)) << "a cover of the same box is its own decode";
}

TEST(CoverImageCache, DecodesWaitingForATurnLeaveTheWorkersToOtherJobs) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  const std::size_t workers = async::workerThreadLimit();
  // Every decode turn taken and held, and as many jobs again as there are
  // workers waiting for one, then a wall of covers asked for behind them.
  testing::HeldWorkers held(workers, [](std::function<void()> job) { CoverImageCache::decodeTurns().post(job); });
  ASSERT_TRUE(held.waitUntilRunning(1));
  std::vector<QCoro::Task<QImage>> covers;
  for (std::size_t n = 0; n < workers; ++n) {
    const QString file = dir.filePath(QStringLiteral("cover-%1.png").arg(n));
    writePng(file, {600, 900});
    covers.push_back(CoverImageCache::instance().load(file, {128, 192}));
  }
  QCoro::Task<int> plain = async::runOnWorker([] { return 7; });
  // A guard, not a measurement: a job queued behind waiting decodes never
  // runs until they have had their turns.
  EXPECT_TRUE(testing::waitUntil([&plain] { return plain.isReady(); }, 10'000))
      << "a plain job waited behind decodes waiting for a turn";
  held.release();
  EXPECT_EQ(blockingWait(std::move(plain)), 7);
  for (QCoro::Task<QImage>& cover : covers) EXPECT_EQ(blockingWait(std::move(cover)).size(), QSize(128, 192));
}

}  // namespace
}  // namespace zelk
