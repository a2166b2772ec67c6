// Pictures from outside crafted to cost a decoder gigabytes or minutes, or
// to draw another file, each decoded within the bounds of the picture
// decoder: refused or made at the size asked, in time, and the next cover
// loads behind them.
#include "core/images/bounded_picture.h"
#include "core/images/cover_image_cache.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fifo_guard.h"
#include "support/peak_heap.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

void writeOutsidePicture(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A JPEG photograph of `size` (diagonal bands of colour), written a row at
// a time; one plain colour, in progressive scans, when `progressivePlain`.
QByteArray jpegOf(QSize size, bool progressivePlain = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = JDIMENSION(size.width());
  info.image_height = JDIMENSION(size.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  if (progressivePlain) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(std::size_t(size.width()) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < size.width(); ++x) {
      const int band = progressivePlain ? 0 : (x + y) / 64;
      row[std::size_t(x) * 3] = (unsigned char)(40 + band * 37 % 200);
      row[std::size_t(x) * 3 + 1] = (unsigned char)(90 + band * 53 % 150);
      row[std::size_t(x) * 3 + 2] = (unsigned char)(160 - band * 29 % 140);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// The progressive JPEG with its shortest scan repeated `times` over before
// its end: every repeat is a pass over all of the picture's coefficients.
QByteArray jpegWithScanRepeated(QSize size, int times) {
  QByteArray bytes = jpegOf(size, true);
  QByteArray shortest;
  for (qsizetype at = bytes.indexOf("\xFF\xDA"); at >= 0;) {
    const qsizetype next = [&] {
      for (qsizetype i = at + 2; i + 1 < bytes.size(); ++i) {
        const auto marker = quint8(bytes[i + 1]);
        if (quint8(bytes[i]) == 0xFF && marker != 0 && (marker < 0xD0 || marker > 0xD7)) return i;
      }
      return bytes.size();
    }();
    const QByteArray scan = bytes.mid(at, next - at);
    // A table before it belongs with it.
    if (shortest.isEmpty() || scan.size() < shortest.size()) shortest = scan;
    at = bytes.indexOf("\xFF\xDA", next);
  }
  const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
  return bytes.left(end) + shortest.repeated(times) + bytes.mid(end);
}

quint32 crc32Of(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
  QByteArray chunk(4, '\0');
  qToBigEndian(quint32(data.size()), chunk.data());
  chunk += type + data;
  QByteArray crc(4, '\0');
  qToBigEndian(crc32Of(type + data), crc.data());
  return chunk + crc;
}

QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "PNG"));
  return bytes;
}

// A 1 × 1 PNG carrying `chunks` compressed text chunks that each inflate to
// 7.9 MB.
QByteArray pngWithTextChunks(int chunks) {
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(Qt::white);
  const QByteArray png = pngOf(pixel);
  // zlib's stream, without Qt's length in front.
  const QByteArray text = "k" + QByteArray(2, '\0') + qCompress(QByteArray(7'900'000, 'a'), 9).mid(4);
  const QByteArray chunk = pngChunk("zTXt", text);
  // After the signature (8 bytes) and the header chunk (25).
  return png.left(33) + chunk.repeated(chunks) + png.mid(33);
}

// An icon whose directory says 16 × 16 and whose entry holds a PNG of
// 5600 × 5600.
QByteArray icoLyingAboutItsSize() {
  QImage large(5600, 5600, QImage::Format_Mono);
  large.fill(1);
  const QByteArray png = pngOf(large);
  QByteArray ico;
  const auto put16 = [&ico](quint16 value) { ico += char(value & 0xFF), ico += char(value >> 8); };
  const auto put32 = [&](quint32 value) { put16(quint16(value & 0xFFFF)), put16(quint16(value >> 16)); };
  put16(0), put16(1), put16(1);
  ico += char(16), ico += char(16), ico += char(0), ico += char(0);
  put16(1), put16(32), put32(quint32(png.size())), put32(22);
  return ico + png;
}

TEST(OutsidePictures, CraftedPicturesAreRefusedOrMadeAtTheSizeAskedWithinTheBounds) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    QSize box;
    QSize shown;  // invalid: refused or made, either, within the box
    qint64 withinMs;
  } cases[] = {
      {"a 1 × 1 PNG inflating 100 text chunks to 790 MB", pngWithTextChunks(100), {256, 256}, QSize(), 2000},
      {"a progressive JPEG with one scan 10,000 times over", jpegWithScanRepeated({7000, 7000}, 10'000), {256, 256},
       QSize(), 5000},
      {"an icon saying 16 × 16 holding 5600 × 5600", icoLyingAboutItsSize(), {256, 256}, QSize(), 5000},
      {"a 108-megapixel photograph asked at 400 × 300", jpegOf({12000, 9000}), {400, 300}, QSize(400, 300), 5000},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QStringLiteral("picture-%1.png").arg(n++));
    writeOutsidePicture(file, c.bytes);
    const QSize box = c.box;
    const auto sizeFor = [box](QSize full) { return full.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1}); };
    QImage image;
    pictures::DecodeCost cost;
    QElapsedTimer elapsed;
    elapsed.start();
    const std::optional<std::size_t> heap =
        testing::peakHeapGrowth([&] { image = pictures::decodeBounded(file, sizeFor, cost); });
    EXPECT_LT(elapsed.elapsed(), c.withinMs);
    if (c.shown.isValid()) {
      EXPECT_EQ(image.size(), c.shown);
    } else if (!image.isNull()) {
      EXPECT_LE(image.width(), box.width());
      EXPECT_LE(image.height(), box.height());
    }
    constexpr qint64 kBound = qint64(256) << 20;
    if (heap) {
      EXPECT_LT(qint64(*heap), kBound) << "in the app";
    }
    if (cost.peakGrowth) {
      EXPECT_LT(*cost.peakGrowth, kBound) << "in the decoder";
    }
  }
  // Behind them all, an ordinary cover.
  const QString cover = dir.filePath(QStringLiteral("cover.jpg"));
  writeOutsidePicture(cover, jpegOf({1200, 800}));
  CoverImageCache::instance().clear();
  EXPECT_EQ(blockingWait(CoverImageCache::instance().load(cover, {192, 128})).size(), QSize(192, 128));
}

TEST(OutsidePictures, AnSvgDrawsNoOtherFileHoweverItNamesIt) {
  QTemporaryDir dir;
  CoverImageCache::instance().clear();
  QImage red(64, 64, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString redFile = dir.filePath(QStringLiteral("red.png"));
  ASSERT_TRUE(red.save(redFile, "PNG"));
  const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
  ASSERT_TRUE(testing::makeFifo(fifo));
  // The xlink prefix bound to another namespace: read by its namespace, the
  // attribute is no link; read by its name, it is.
  const auto drawing = [](const QString& target) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"urn:x\" width=\"64\" height=\"64\">"
           "<rect width=\"64\" height=\"64\" fill=\"blue\"/><image xlink:href=\"" +
           target.toUtf8() + "\" width=\"64\" height=\"64\"/></svg>";
  };
  const QString drawsRed = dir.filePath(QStringLiteral("draws-red.png"));
  const QString drawsPipe = dir.filePath(QStringLiteral("draws-pipe.png"));
  const QString cover = dir.filePath(QStringLiteral("cover.png"));
  writeOutsidePicture(drawsRed, drawing(redFile));
  writeOutsidePicture(drawsPipe, drawing(fifo));
  ASSERT_TRUE(red.scaled(640, 640).save(cover, "PNG"));

  const QImage image = blockingWait(CoverImageCache::instance().load(drawsRed, {64, 64}));
  if (!image.isNull()) {
    EXPECT_NE(image.pixel(32, 32), QColor(Qt::red).rgb()) << "the other file was drawn";
  }

  QElapsedTimer elapsed;
  elapsed.start();
  QCoro::Task<QImage> piped = CoverImageCache::instance().load(drawsPipe, {64, 64});
  QCoro::Task<QImage> next = CoverImageCache::instance().load(cover, {64, 64});
  EXPECT_TRUE(testing::waitUntil([&] { return piped.isReady(); }, 5000)) << "a decode waited on the FIFO";
  EXPECT_TRUE(testing::waitUntil([&] { return next.isReady(); }, 5000 - elapsed.elapsed()))
      << "the next cover waited behind it";
  // Whatever still waits on the FIFO is let go, so that the run ends.
  while (!piped.isReady() || !next.isReady()) {
    const int end = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (end >= 0) ::close(end);
    testing::waitUntil([&] { return piped.isReady() && next.isReady(); }, 100);
  }
  blockingWait(std::move(piped));
  EXPECT_EQ(blockingWait(std::move(next)).size(), QSize(64, 64));
}

}  // namespace
}  // namespace zelk
