// Compiled as a static plugin (see tests/CMakeLists.txt), registered at run
// time rather than imported, as the support library's objects are linked
// only when a test names them.
#include "support/recording_picture_format.h"

#include "core/images/bounded_picture.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QMutex>
#include <QVariant>
#include <QWaitCondition>
#include <QtPlugin>

#include <utility>

namespace zelk::testing {

namespace {

// The mark at the start of each picture; the probes below compare it with the first bytes of the
// device.
const QByteArray kMagic("ZELKPIC1");

// Guards g_held and g_decodes, which decoding threads and the test's thread share.
QMutex g_lock;
QWaitCondition g_released;
bool g_held = false;
std::vector<RecordedDecode> g_decodes;

class RecordingHandler final : public QImageIOHandler {
 public:
  // Peeking leaves the bytes in the device, so a probe takes nothing away from a later read.
  bool canRead() const override { return device() != nullptr && device()->peek(kMagic.size()) == kMagic; }
  bool read(QImage* image) override {
    const QSize declared = this->declared();
    if (declared.isEmpty()) return false;
    const QSize decoded = m_scaled.isValid() ? m_scaled : declared;
    {
      // The wait gives up g_lock, so a test can still take the record or end the hold. A held
      // decode is recorded only once it goes on.
      QMutexLocker locker(&g_lock);
      while (g_held) g_released.wait(&g_lock);
      g_decodes.push_back({QThread::currentThread() == QCoreApplication::instance()->thread(), declared, decoded});
    }
    *image = QImage(decoded, QImage::Format_RGB32);
    image->fill(QColor(0x8a, 0x5a, 0x3c));
    return true;
  }
  // Claiming ScaledSize makes QImageReader hand the wanted size to this handler; otherwise it
  // would decode at full size and scale afterwards, and the record would show the declared size.
  bool supportsOption(ImageOption option) const override { return option == Size || option == ScaledSize; }
  QVariant option(ImageOption option) const override { return option == Size ? QVariant(declared()) : QVariant(); }
  void setOption(ImageOption option, const QVariant& value) override {
    if (option == ScaledSize) m_scaled = value.toSize();
  }

 private:
  // "ZELKPIC1 <width> <height>"
  QSize declared() const {
    // "ZELKPIC1 40 30 " splits into the mark, "40", "30" and an empty last part, and gives 40x30.
    // A number that does not parse becomes 0, which leaves the size empty and makes read() fail.
    const QList<QByteArray> parts = device()->peek(64).split(' ');
    if (parts.size() < 3 || parts[0] != kMagic) return {};
    return {parts[1].toInt(), parts[2].toInt()};
  }

  QSize m_scaled;
};

}  // namespace

class RecordingPictureFormat final : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "recording_picture_format.json")

 public:
  Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
    if (format == "zpic") return CanRead;
    if (device != nullptr && device->isReadable() && device->peek(kMagic.size()) == kMagic) return CanRead;
    return {};
  }
  // The caller owns the handler; the device stays the caller's as well.
  QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
    auto* handler = new RecordingHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
  }
};

}  // namespace zelk::testing

// Defined by moc below.
const QStaticPlugin qt_static_plugin_RecordingPictureFormat();

namespace zelk::testing {

void installRecordingPictureFormat() {
  // The static's initialiser runs once, even when several threads call, so the plugin is
  // registered a single time.
  static const bool installed = [] {
    qRegisterStaticPluginFunction(qt_static_plugin_RecordingPictureFormat());
    // The picture decoder is a program of its own, which knows nothing of
    // this format: its pictures are decoded here, as the decoder would.
    pictures::setLocalDecoderForTests(
        [](const QString& path, const std::function<QSize(QSize)>& sizeFor) -> std::optional<QImage> {
          QFile file(path);
          // No value means that the file is not of this format; a null image below means that it
          // is, but has no size to draw.
          if (!file.open(QIODevice::ReadOnly) || file.peek(kMagic.size()) != kMagic) return std::nullopt;
          QImageReader reader(&file, "zpic");
          const QSize declared = reader.size();
          // Bounded on each side, so a picture is never enlarged: 800x600 asked of a declared
          // 400x900 gives 400x600.
          const QSize size = sizeFor(declared).boundedTo(declared);
          if (size.isEmpty()) return QImage();
          if (size != declared) reader.setScaledSize(size);
          return reader.read();
        });
    return true;
  }();
  (void)installed;
}

QByteArray recordingPicture(QSize size) {
  return kMagic + ' ' + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()) + ' ';
}

std::vector<RecordedDecode> takeRecordedDecodes() {
  const QMutexLocker locker(&g_lock);
  return std::exchange(g_decodes, {});
}

void holdRecordedDecodes(bool held) {
  const QMutexLocker locker(&g_lock);
  g_held = held;
  // Several decodes may be waiting, so all are woken; each checks g_held again under the lock.
  if (!held) g_released.wakeAll();
}

}  // namespace zelk::testing

#include "recording_picture_format.moc"
