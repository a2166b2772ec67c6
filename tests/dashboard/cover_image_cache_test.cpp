// The cover cache decodes what a real cover can be, at the size drawn, once
// per size, and refuses what only declares a huge picture.
#include "core/async/worker.h"
#include "core/images/bounded_picture.h"
#include "core/images/cover_image_cache.h"
#include "support/async/blocking_wait.h"
#include "support/async/held_workers.h"
#include "support/async/wait_until.h"
#include "support/peak_heap.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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


// An SVG document of `size` bytes, most of it one comment, drawing a square.
QByteArray svgOfSize(qint64 size, const QByteArray& canvas = "width=\"1000\" height=\"1000\"") {
  QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + canvas + "><rect width=\"100\" height=\"100\" fill=\"red\"/><!--";
  const QByteArray foot = "--></svg>";
  head.append(QByteArray(std::max<qint64>(0, size - head.size() - foot.size()), 'x'));
  return head + foot;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Where this process's descriptors of `path` stand, the furthest one but
// `writer`.
qint64 furthestReadOf(const QString& path, int writer) {
  qint64 furthest = -1;
  const QString target = QFileInfo(path).canonicalFilePath();
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return furthest;
  while (const dirent* entry = ::readdir(fds)) {
    const QString name = QString::fromLatin1(entry->d_name);
    if (name == QString::number(writer)) continue;
    if (QFileInfo(QStringLiteral("/proc/self/fd/") + name).symLinkTarget() != target) continue;
    QFile info(QStringLiteral("/proc/self/fdinfo/") + name);
    if (!info.open(QIODevice::ReadOnly)) continue;
    const QByteArray first = info.readLine();
    if (first.startsWith("pos:")) furthest = std::max(furthest, first.mid(4).trimmed().toLongLong());
  }
  ::closedir(fds);
  return furthest;
}

TEST(CoverImageCache, PicturesHoldingSvgAreReadAndDrawnWithinBounds) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  QByteArray amplified = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                         "width=\"64\" height=\"64\"><defs><rect id=\"l0\" width=\"1\" height=\"1\"/>";
  for (int level = 1; level <= 8; ++level) {
    amplified += "<g id=\"l" + QByteArray::number(level) + "\">";
    for (int n = 0; n < 10; ++n) amplified += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>";
    amplified += "</g>";
  }
  amplified += "</defs><use xlink:href=\"#l8\"/></svg>";
  const QByteArray cycle = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><g id=\"a\">"
                           "<rect width=\"1\" height=\"1\"/><use href=\"#a\"/></g></svg>";
  const QByteArray outsidePicture = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                                    "<image href=\"/dev/zero\" width=\"64\" height=\"64\"/></svg>";
  const struct {
    const char* name;
    QByteArray bytes;
    QSize shown;  // empty: refused
  } cases[] = {
      {"a drawing", svgOfSize(4096), {256, 256}},
      {"a drawing just under the size bound", svgOfSize(pictures::kMaxSvgBytes), {256, 256}},
      {"a drawing of 100 MiB", svgOfSize(qint64(100) << 20), {}},
      // The bound is on what is made: drawn at the size asked.
      {"a canvas of 100000 × 100000", svgOfSize(4096, "width=\"100000\" height=\"100000\""), {256, 256}},
      {"a small canvas drawn no larger than it is", svgOfSize(4096, "width=\"16\" height=\"16\""), {16, 16}},
      {"uses of uses drawing 10^8 squares", amplified, {}},
      {"a group using itself", cycle, {}},
      {"a picture of another file", outsidePicture, {}},
      {"a compressed document", QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(64, '\0'), {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QStringLiteral("drawing-%1.png").arg(n++));
    writeBytes(file, c.bytes);
    QImage image;
    const std::optional<std::size_t> peak =
        testing::peakHeapGrowth([&] { image = blockingWait(CoverImageCache::instance().load(file, {256, 256})); });
    EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.shown);
    // The document read, parsed twice (counted, then drawn) and its
    // picture: a few times the bound.
    if (peak) {
      EXPECT_LT(*peak, std::size_t(8 * pictures::kMaxSvgBytes));
    }
  }
}

TEST(CoverImageCache, APictureGrowingWhileItIsReadIsReadNoFurtherThanTheBound) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  const QString file = dir.filePath("growing.png");
  QByteArray start = svgOfSize(1 << 20);
  start.chop(QByteArray("--></svg>").size());
  writeBytes(file, start);
  // The writer keeps ahead of every reader of the file, as a copy still
  // arriving from a shared folder does, up to a limit far past the bound.
  const qint64 limit = 4 * pictures::kMaxFileBytes;
  std::atomic<bool> done{false};
  std::atomic<qint64> written{start.size()};
  const int out = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(out, 0);
  std::thread writer([&] {
    const QByteArray chunk(4 << 20, 'x');
    while (!done && written < limit) {
      if (furthestReadOf(file, out) + (8 << 20) < written) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      if (::write(out, chunk.constData(), chunk.size()) != chunk.size()) return;
      written += chunk.size();
    }
  });
  QImage image;
  const std::optional<std::size_t> peak =
      testing::peakHeapGrowth([&] { image = blockingWait(CoverImageCache::instance().load(file, {256, 256})); });
  done = true;
  writer.join();
  ::close(out);
  EXPECT_TRUE(image.isNull());
  EXPECT_LT(written.load(), limit) << "the decoder read as long as the file grew";
  if (peak) {
    EXPECT_LT(*peak, std::size_t(8 * pictures::kMaxSvgBytes));
  }
}

}  // namespace
}  // namespace zelk
