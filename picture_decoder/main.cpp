// The picture decoder: takes pictures from the app over its standard input,
// one at a time, and answers each with its pixels at the size asked for (see
// core/images/picture_decoder_protocol.h). It runs with no access to any file
// or address (lockdown.h) and under a bound on its memory: whatever a
// picture's header, chunks or scans make a decoder do, the cost stays here,
// and the app ends a decoder that takes too long.
#include "core/images/bounded_picture.h"
#include "core/images/picture_decoder_protocol.h"
#include "lockdown.h"
#include "svg_bounds.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zelk::pictures {

namespace {

bool readExactly(void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(STDIN_FILENO, at, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    size -= std::size_t(got);
  }
  return true;
}

bool writeExactly(const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += put;
    size -= std::size_t(put);
  }
  return true;
}

// The process's own memory figures, read through descriptors opened before
// the lock.
struct MemoryFigures {
  int status = -1;     // /proc/self/status
  int clearRefs = -1;  // /proc/self/clear_refs

  // The figure `key` ("VmRSS:", "VmHWM:", "VmData:") in bytes; 0 when unknown.
  qint64 read(const char* key) const {
    char text[4096];
    const ssize_t got = ::pread(status, text, sizeof text - 1, 0);
    if (got <= 0) return 0;
    text[got] = '\0';
    const char* at = std::strstr(text, key);
    if (at == nullptr) return 0;
    return std::strtoll(at + std::strlen(key), nullptr, 10) * 1024;
  }
  // Starts the peak over from what is resident now.
  void resetPeak() const {
    if (clearRefs >= 0) (void)::pwrite(clearRefs, "5", 1, 0);
  }
};

// Memory the process may take from here on: what it holds now and `more`.
void boundMemory(const MemoryFigures& figures, qint64 more) {
  const qint64 now = figures.read("VmData:");
  if (now <= 0) return;
  rlimit limit{};
  if (::getrlimit(RLIMIT_DATA, &limit) != 0) return;
  limit.rlim_cur = rlim_t(now + more);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
  (void)::setrlimit(RLIMIT_DATA, &limit);
}

// Every image format's plugin loaded and a line of text drawn, so that no
// decode needs a file the lock refuses.
void loadWhatDecodingNeeds() {
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    QByteArray nothing(16, '\0');
    QBuffer buffer(&nothing);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    (void)reader.canRead();
  }
  const QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"16\">"
                          "<text x=\"0\" y=\"12\">Aa</text><text font-family=\"serif\" y=\"12\">Aa</text>"
                          "<text font-family=\"monospace\" y=\"12\">Aa</text></svg>";
  QSvgRenderer renderer(text);
  QImage image(64, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
}

// The picture's declared size, and what draws it.
struct Opened {
  QSize declared;
  std::unique_ptr<QSvgRenderer> svg;
};

Opened open(QBuffer& buffer, QImageReader& reader) {
  const QByteArray format = reader.format();
  Opened opened;
  if (format == "svg" || format == "svgz") {
    const QByteArray& document = buffer.data();
    // A compressed document inflates to any size before a byte of it can be
    // judged.
    if (document.size() > kMaxSvgBytes || document.startsWith("\x1f\x8b")) return {};
    if (!drawsWithinBounds(document)) return {};
    opened.svg = std::make_unique<QSvgRenderer>(document);
    if (!opened.svg->isValid()) return {};
    opened.declared = opened.svg->defaultSize();
  } else {
    opened.declared = reader.size();
  }
  if (!opened.declared.isValid() || opened.declared.isEmpty()) return {};
  return opened;
}

QImage decode(Opened& opened, QImageReader& reader, QSize size) {
  QImage image;
  if (opened.svg) {
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    opened.svg->render(&painter);
    painter.end();
    return image;
  }
  if (size != opened.declared) reader.setScaledSize(size);
  image = reader.read();
  if (image.isNull()) return {};
  // A picture whose content is larger than its header said (an icon's
  // entry holding a larger PNG) is brought to the size asked; one turned
  // by its orientation comes turned.
  if (image.size() != size && image.size() != size.transposed()) {
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  // Indexed pixels would need their colour table taken along.
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
      break;
    default:
      break;
  }
  return image;
}

// One picture, from its first byte to its answer; false when the app has
// gone or said what it should not.
bool serveOne(const MemoryFigures& figures) {
  quint64 hint = 0;
  if (!readExactly(&hint, sizeof hint)) return false;
  figures.resetPeak();
  const qint64 before = figures.read("VmRSS:");
  if (hint > quint64(kMaxFileBytes)) hint = quint64(kMaxFileBytes);
  boundMemory(figures, 2 * kMaxFileBytes + kDecodeMemoryBytes);
  QByteArray bytes;
  bytes.reserve(qsizetype(hint));
  for (;;) {
    quint32 length = 0;
    if (!readExactly(&length, sizeof length)) return false;
    if (length == 0) break;
    if (qint64(bytes.size()) + length > kMaxFileBytes) return false;
    const qsizetype at = bytes.size();
    bytes.resize(at + qsizetype(length));
    if (!readExactly(bytes.data() + at, length)) return false;
  }
  boundMemory(figures, kDecodeMemoryBytes);

  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  Opened opened = open(buffer, reader);
  const qint32 declared[2] = {opened.declared.width(), opened.declared.height()};
  if (!writeExactly(declared, sizeof declared)) return false;
  if (opened.declared.isEmpty()) return true;
  qint32 asked[2] = {0, 0};
  if (!readExactly(asked, sizeof asked)) return false;
  const QSize size(asked[0], asked[1]);
  if (size.isEmpty()) return true;
  if (qint64(size.width()) * size.height() > kMaxPixels) return false;

  const QImage image = decode(opened, reader, size);
  protocol::ImageHeader header;
  if (!image.isNull()) {
    header.width = image.width();
    header.height = image.height();
    header.format = image.format();
    header.bytesPerLine = qint32(image.bytesPerLine());
    header.bytes = image.sizeInBytes();
  }
  const qint64 peak = figures.read("VmHWM:");
  header.peakGrowth = peak > before ? peak - before : 0;
  if (!writeExactly(&header, sizeof header)) return false;
  return header.bytes == 0 || writeExactly(image.constBits(), std::size_t(header.bytes));
}

}  // namespace

}  // namespace zelk::pictures

int main(int argc, char** argv) {
  using namespace zelk::pictures;
  // One heap for every thread: a thread's arena reserves 64 MiB at once,
  // which the memory bound would count.
  mallopt(M_ARENA_MAX, 1);
  // Qt scales and converts large images on a pool of threads, and waits for
  // them: a thread whose 8 MiB stack the memory bound refuses never starts,
  // and the decode would wait for good. Their work is shallow.
  pthread_attr_t threads;
  pthread_attr_init(&threads);
  pthread_attr_setstacksize(&threads, std::size_t(2) << 20);
  pthread_setattr_default_np(&threads);
  pthread_attr_destroy(&threads);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Fonts for SVG text.
  QGuiApplication application(argc, argv);
  // Qt's own bound on one image's pixels gives way to this process's bound
  // on all its memory.
  QImageReader::setAllocationLimit(0);
  loadWhatDecodingNeeds();
  MemoryFigures figures;
  figures.status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  figures.clearRefs = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (!lockDown()) return 2;
  if (!writeExactly(&protocol::kReady, 1)) return 1;
  while (serveOne(figures)) {
  }
  return 0;
}
