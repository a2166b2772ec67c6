#include "core/images/bounded_picture.h"

#include "core/images/picture_decoder_protocol.h"
#include "core/images/picture_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

extern char** environ;

namespace zelk::pictures {

namespace {

using Clock = std::chrono::steady_clock;

// A decoder just started loads Qt, its fonts and every image plugin first.
constexpr std::chrono::milliseconds kStartTime{10'000};
// Decoders kept waiting between pictures; the decode turns of the cover
// cache use a few at once.
constexpr std::size_t kKeptDecoders = 4;
constexpr qint64 kChunkBytes = 1 << 20;

// Beside the app library, wherever it was loaded from.
const QByteArray& decoderProgram() {
  static const QByteArray program = [] {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&decoderProgram), &info) == 0 || info.dli_fname == nullptr) {
      return QByteArray();
    }
    return QFile::encodeName(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() +
                             QStringLiteral("/zelk_picture_decoder"));
  }();
  return program;
}

// One running decoder and the app's end of its socket. Destroyed, it is
// ended and reaped at once, whatever it was doing.
class Decoder {
 public:
  static std::unique_ptr<Decoder> start() {
    const QByteArray& program = decoderProgram();
    if (program.isEmpty()) return nullptr;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // None of the app's descriptors (a project's database among them).
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    char* const arguments[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      ::close(ends[0]);
      return nullptr;
    }
    const int stat = ::open(QByteArray("/proc/" + QByteArray::number(pid) + "/stat").constData(), O_RDONLY | O_CLOEXEC);
    auto decoder = std::unique_ptr<Decoder>(new Decoder(pid, ends[0], stat));
    char ready = 0;
    if (!decoder->receive(&ready, 1, Clock::now() + kStartTime) || ready != protocol::kReady) return nullptr;
    return decoder;
  }

  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  ~Decoder() {
    ::close(m_socket);
    if (m_stat >= 0) ::close(m_stat);
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  // Whether it still runs: one kept waiting may have been ended meanwhile.
  bool running() const { return ::waitpid(m_pid, nullptr, WNOHANG) == 0; }

  // Starts counting the processor time of one picture: a wait that finds
  // the decoder past kDecodeCpuMilliseconds since fails.
  void startPicture() { m_cpuAtStart = cpuMilliseconds(); }

  bool send(const void* data, std::size_t size, Clock::time_point deadline) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
      if (!wait(POLLOUT, deadline)) return false;
      const ssize_t put = ::send(m_socket, at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (put <= 0) return false;
      at += put;
      size -= std::size_t(put);
    }
    return true;
  }

  bool receive(void* data, std::size_t size, Clock::time_point deadline) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
      if (!wait(POLLIN, deadline)) return false;
      const ssize_t got = ::recv(m_socket, at, size, MSG_DONTWAIT);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) return false;
      at += got;
      size -= std::size_t(got);
    }
    return true;
  }

 private:
  Decoder(pid_t pid, int socket, int stat) : m_pid(pid), m_socket(socket), m_stat(stat) {}

  // The processor time it has used, user and system; -1 when unknown.
  qint64 cpuMilliseconds() const {
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    char text[1024];
    const ssize_t got = m_stat < 0 ? -1 : ::pread(m_stat, text, sizeof text - 1, 0);
    if (got <= 0 || ticks <= 0) return -1;
    text[got] = '\0';
    // After the name in parentheses: state, then ten figures, then utime
    // and stime.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) return -1;
    for (int field = 0; field < 12 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
    if (at == nullptr) return -1;
    char* end = nullptr;
    const long long user = std::strtoll(at + 1, &end, 10);
    const long long system = std::strtoll(end, nullptr, 10);
    return (user + system) * 1000 / ticks;
  }

  bool wait(short events, Clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      if (m_cpuAtStart >= 0 && cpuMilliseconds() - m_cpuAtStart > kDecodeCpuMilliseconds) return false;
      pollfd watched{m_socket, events, 0};
      // Short slices, so that the processor time is looked at often.
      const int ready = ::poll(&watched, 1, int(std::min<long long>(left, 20)));
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  pid_t m_pid;
  int m_socket;
  int m_stat;
  qint64 m_cpuAtStart = -1;
};

std::mutex g_keptLock;
std::vector<std::unique_ptr<Decoder>>& keptDecoders() {
  static std::vector<std::unique_ptr<Decoder>> kept;
  return kept;
}

std::unique_ptr<Decoder> takeDecoder() {
  {
    const std::lock_guard<std::mutex> hold(g_keptLock);
    auto& kept = keptDecoders();
    while (!kept.empty()) {
      std::unique_ptr<Decoder> decoder = std::move(kept.back());
      kept.pop_back();
      if (decoder->running()) return decoder;
    }
  }
  return Decoder::start();
}

void keep(std::unique_ptr<Decoder> decoder) {
  const std::lock_guard<std::mutex> hold(g_keptLock);
  auto& kept = keptDecoders();
  if (kept.size() < kKeptDecoders) kept.push_back(std::move(decoder));
}

std::mutex g_localLock;
LocalDecoder& localDecoder() {
  static LocalDecoder local;
  return local;
}

bool isIndexed(int format) {
  return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

// The picture through `decoder`; the decoder is given back only when it
// answered every word in time.
QImage decodeWith(std::unique_ptr<Decoder> decoder, QFile& file, const std::function<QSize(QSize)>& sizeFor,
                  DecodeCost& cost) {
  const quint64 hint = quint64(std::max<qint64>(0, file.size()));
  const auto stalled = [] { return Clock::now() + std::chrono::milliseconds(kDecodeMilliseconds); };
  decoder->startPicture();
  if (!decoder->send(&hint, sizeof hint, stalled())) return {};
  // Read up to the bound, and no further however long the file is or grows.
  QByteArray chunk(kChunkBytes, Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    const qint64 got = file.read(chunk.data(), kChunkBytes);
    if (got < 0) return {};
    const quint32 length = quint32(got);
    if (!decoder->send(&length, sizeof length, stalled())) return {};
    if (got == 0) break;
    total += got;
    if (total > kMaxFileBytes) return {};
    if (!decoder->send(chunk.constData(), std::size_t(got), stalled())) return {};
  }
  const Clock::time_point deadline = stalled();
  qint32 declared[2] = {0, 0};
  if (!decoder->receive(declared, sizeof declared, deadline)) return {};
  const QSize full(declared[0], declared[1]);
  if (full.isEmpty()) {
    keep(std::move(decoder));
    return {};
  }
  QSize size = sizeFor(full).boundedTo(full);
  if (size.isEmpty() || qint64(size.width()) * size.height() > kMaxPixels) size = QSize(0, 0);
  const qint32 asked[2] = {size.width(), size.height()};
  if (!decoder->send(asked, sizeof asked, deadline)) return {};
  if (size.isEmpty()) {
    keep(std::move(decoder));
    return {};
  }
  protocol::ImageHeader header;
  if (!decoder->receive(&header, sizeof header, deadline)) return {};
  cost.peakGrowth = header.peakGrowth;
  if (header.width == 0) {
    keep(std::move(decoder));
    return {};
  }
  // Only the size asked for (turned, for a photograph taken on its side) is
  // taken in, whatever else the decoder says.
  const QSize made(header.width, header.height);
  if ((made != size && made != size.transposed()) || header.format <= QImage::Format_Invalid ||
      header.format >= QImage::NImageFormats || isIndexed(header.format)) {
    return {};
  }
  QImage image(made, QImage::Format(header.format));
  if (image.isNull() || image.bytesPerLine() != header.bytesPerLine || image.sizeInBytes() != header.bytes) return {};
  if (!decoder->receive(image.bits(), std::size_t(header.bytes), deadline)) return {};
  keep(std::move(decoder));
  return image;
}

}  // namespace

QImage decodeBounded(const QString& path, const std::function<QSize(QSize)>& sizeFor, DecodeCost& cost) {
  cost = {};
  LocalDecoder local;
  {
    const std::lock_guard<std::mutex> hold(g_localLock);
    local = localDecoder();
  }
  if (local) {
    if (std::optional<QImage> image = local(path, sizeFor)) return *image;
  }
  const std::unique_ptr<QFile> file = openPictureFile(path);
  if (!file) return {};
  std::unique_ptr<Decoder> decoder = takeDecoder();
  if (!decoder) return {};
  return decodeWith(std::move(decoder), *file, sizeFor, cost);
}

QImage decodeBounded(const QString& path, const std::function<QSize(QSize)>& sizeFor) {
  DecodeCost cost;
  return decodeBounded(path, sizeFor, cost);
}

void setLocalDecoderForTests(LocalDecoder decoder) {
  const std::lock_guard<std::mutex> hold(g_localLock);
  localDecoder() = std::move(decoder);
}

}  // namespace zelk::pictures
