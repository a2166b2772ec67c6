#include "core/images/bounded_picture.h"

#include "core/images/picture_file.h"

#include <QHash>
#include <QIODevice>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace zelk::pictures {

namespace {

// Reads the device it wraps up to `cap` bytes, then ends. A read past the
// cap when more is there fails and marks the picture as too large, so a
// decoder that reads to the end (SVG, WebP) stops there however long the
// file is or grows.
class CappedDevice final : public QIODevice {
 public:
  CappedDevice(QIODevice* inner, qint64 cap) : m_inner(inner), m_cap(cap) {
    // Unbuffered: every read and seek reaches the file as it is asked.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

  bool isSequential() const override { return false; }
  qint64 size() const override { return std::min(m_inner->size(), m_cap); }
  bool seek(qint64 pos) override {
    if (pos > m_cap || !m_inner->seek(pos)) return false;
    return QIODevice::seek(pos);
  }
  bool exceeded() const { return m_exceeded; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const qint64 at = m_inner->pos();
    if (at >= m_cap) {
      char probe = 0;
      if (m_inner->read(&probe, 1) == 1) {
        m_exceeded = true;
        return -1;
      }
      return 0;
    }
    return m_inner->read(data, std::min(maxSize, m_cap - at));
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice* m_inner;
  qint64 m_cap;
  bool m_exceeded = false;
};

// The document's first bytes up to `cap`; none when there are more.
std::optional<QByteArray> readUpTo(QIODevice& device, qint64 cap) {
  if (!device.seek(0)) return std::nullopt;
  QByteArray bytes;
  for (;;) {
    const QByteArray chunk = device.read(std::min<qint64>(1 << 20, cap + 1 - bytes.size()));
    if (chunk.isEmpty()) break;
    bytes.append(chunk);
    if (bytes.size() > cap) return std::nullopt;
  }
  return bytes;
}

// One element of the document, in document order.
struct Element {
  qsizetype parent = -1;
  // The element a <use> draws, by id; empty otherwise.
  QString uses;
};

// Whether drawing the document stays within kMaxSvgDrawnElements, every
// <use> counted as what it draws; a document that draws a picture of another
// file is refused too, as a read of it would be unbounded (a FIFO, a device,
// a file of any size). A reference cycle never settles and is refused.
bool drawsWithinBounds(const QByteArray& document) {
  QXmlStreamReader xml(document);
  std::vector<Element> elements;
  std::vector<qsizetype> open;
  QHash<QString, qsizetype> ids;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (qint64(elements.size()) >= kMaxSvgDrawnElements) return false;
      const QXmlStreamAttributes attributes = xml.attributes();
      QString href = attributes.value(QLatin1String("http://www.w3.org/1999/xlink"), QLatin1String("href")).toString();
      if (href.isEmpty()) href = attributes.value(QLatin1String("href")).toString();
      const QStringView name = xml.name();
      Element element;
      element.parent = open.empty() ? -1 : open.back();
      if (name == QLatin1String("use") && href.startsWith(QLatin1Char('#'))) element.uses = href.mid(1);
      if (name == QLatin1String("image") && !href.isEmpty() && !href.startsWith(QLatin1String("data:"))) return false;
      const QString id = attributes.value(QLatin1String("id")).toString();
      if (!id.isEmpty() && !ids.contains(id)) ids.insert(id, qsizetype(elements.size()));
      open.push_back(qsizetype(elements.size()));
      elements.push_back(std::move(element));
    } else if (token == QXmlStreamReader::EndElement) {
      open.pop_back();
    }
  }
  if (xml.hasError()) return false;
  // What each element draws, from the last to the first, a <use> taking
  // the previous pass's figure for what it names; a chain of uses settles
  // in as many passes as it is long.
  const qsizetype count = qsizetype(elements.size());
  std::vector<qint64> drawn(count, 0);
  constexpr int kPasses = 32;
  for (int pass = 0; pass < kPasses; ++pass) {
    std::vector<qint64> next(count, 0);
    for (qsizetype i = count - 1; i >= 0; --i) {
      qint64 own = 1;
      if (!elements[i].uses.isEmpty()) {
        const auto target = ids.constFind(elements[i].uses);
        if (target != ids.constEnd()) own += drawn[*target];
      }
      next[i] += own;
      if (next[i] > kMaxSvgDrawnElements) return false;
      if (elements[i].parent >= 0) next[elements[i].parent] += next[i];
    }
    const bool changed = next != drawn;
    drawn = std::move(next);
    if (!changed) return !drawn.empty() && drawn.front() <= kMaxSvgDrawnElements;
  }
  return false;
}

QImage renderSvg(QIODevice& device, const std::function<QSize(QSize)>& sizeFor) {
  const std::optional<QByteArray> document = readUpTo(device, kMaxSvgBytes);
  if (!document) return {};
  // A compressed document inflates to any size before a byte of it can be
  // judged.
  if (document->startsWith("\x1f\x8b")) return {};
  if (!drawsWithinBounds(*document)) return {};
  QSvgRenderer renderer(*document);
  if (!renderer.isValid()) return {};
  const QSize declared = renderer.defaultSize();
  if (declared.isEmpty() || qint64(declared.width()) * declared.height() > kMaxPixels) return {};
  QSize size = sizeFor(declared);
  if (size.isEmpty()) return {};
  if (qint64(size.width()) * size.height() > qint64(declared.width()) * declared.height()) size = declared;
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  return image;
}

}  // namespace

QImage decodeBounded(const QString& path, const std::function<QSize(QSize)>& sizeFor) {
  const std::unique_ptr<QFile> file = openPictureFile(path);
  if (!file) return {};
  CappedDevice device(file.get(), kMaxFileBytes);
  QImageReader reader(&device);
  reader.setAutoTransform(true);
  const QByteArray format = reader.format();
  if (format == "svg" || format == "svgz") return renderSvg(device, sizeFor);
  // Only the header is read here; what it declares decides whether the
  // image is decoded at all.
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty() || qint64(declared.width()) * declared.height() > kMaxPixels) return {};
  const QSize size = sizeFor(declared).boundedTo(declared);
  if (size.isEmpty()) return {};
  if (size != declared) reader.setScaledSize(size);
  QImage image = reader.read();
  if (image.isNull() || device.exceeded()) return {};
  return image;
}

}  // namespace zelk::pictures
