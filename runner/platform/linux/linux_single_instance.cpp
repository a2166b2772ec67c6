/*
 * Keeps one process per folder by an flock and lets a later process pass its callback URL to the
 * first over a Unix socket. acquire takes the lock and listens, or finds it held and calls
 * forward, which sends one frame and waits for a one-byte answer. The socket listens before
 * startReceiving hands it to a QLocalServer, so early senders queue in the kernel until serve
 * reads them. The lock is held until the destructor, which removes the socket file first.
 */
#include "platform/linux/linux_single_instance.h"

#include "callback_frame.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace zelk {

namespace {

// The lock file is never deleted here: with the name free, a later process could lock a new file
// while an earlier one still holds the old.
const char* const kLockName = "instance.lock";
const char* const kSocketName = "oauth-callback.sock";

std::string errorText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Creates the folder (and missing parents) if needed and refuses one that
// another user could enter or replace: a link, not ours, or open to group
// or others.
std::string prepareFolder(const std::string& folder) {
  // The search starts at 1 to skip the root: for /run/user/1000/x it tries /run, /run/user and
  // /run/user/1000, and one that exists is fine.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    const std::string parent = folder.substr(0, slash);
    if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return errorText("cannot create " + parent);
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errorText("cannot create " + folder);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return errorText("cannot inspect " + folder);
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  if (info.st_uid != ::geteuid()) return folder + " belongs to another user";
  // 077 masks the group and other bits: 0755 leaves 055 and is refused, 0700 leaves 0.
  if ((info.st_mode & 077) != 0) return folder + " is open to other users";
  return {};
}

// A relative HOME is ignored and the user database asked instead. pw_dir points into `buffer`, so
// it is copied into the result before the buffer goes.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// The uid comes from the kernel, not from anything the peer sends; a failed query counts as
// another user.
bool peerIsThisUser(int fd) {
  struct ucred credentials {};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The socket's address in `folder`. A path longer than an address holds
// (a deep home folder) is reached through the folder's descriptor in /proc,
// which the kernel resolves to the folder itself; `folderFd` keeps it open
// while the address is used.
bool socketAddress(const std::string& folder, sockaddr_un& address, FdCloser& folderFd) {
  // sun_path holds 108 bytes with the ending zero, and the slash and name take 20, so a folder of
  // up to 87 characters fits directly. A longer one becomes, say,
  // /proc/self/fd/7/oauth-callback.sock, 35 characters however deep the folder lies.
  if (fillAddress(folder + "/" + kSocketName, address)) return true;
  folderFd.fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (folderFd.fd < 0) return false;
  return fillAddress("/proc/self/fd/" + std::to_string(folderFd.fd) + "/" + kSocketName, address);
}

}  // namespace

LinuxSingleInstance::LinuxSingleInstance(std::string folder, int handOverTimeoutMs)
    : m_folder(std::move(folder)), m_timeoutMs(handOverTimeoutMs) {}

// The order matters: stopReceiving deletes the socket file while the lock is still held, so it
// cannot delete the one a next instance binds.
LinuxSingleInstance::~LinuxSingleInstance() {
  stopReceiving();
  if (m_listenFd >= 0) ::close(m_listenFd);
  if (m_lockFd >= 0) ::close(m_lockFd);
}

std::string LinuxSingleInstance::defaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/zelk-talvenor";
  // Never a shared temporary folder: another user could take the name there
  // first and keep every start out.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/zelk-talvenor";
  return homeFolder() + "/.local/state/zelk-talvenor";
}

std::string LinuxSingleInstance::socketPath() const { return m_folder + "/" + kSocketName; }

// True only for the process that now holds the lock and listens. False with `forwarded` set means
// the running instance answered; otherwise m_failure says why.
bool LinuxSingleInstance::acquire(const std::string& url, bool& forwarded) {
  forwarded = false;
  m_failure = prepareFolder(m_folder);
  if (!m_failure.empty()) return false;

  const std::string lockPath = m_folder + "/" + kLockName;
  // Close-on-exec matters for the lock: an flock belongs to the open file, so a program started
  // with an inherited descriptor could keep it held after this process ends.
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    m_failure = errorText("cannot open " + lockPath);
    return false;
  }
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    m_failure = held ? std::string() : errorText("cannot lock " + lockPath);
    ::close(lockFd);
    if (!held) return false;
    if (url.empty()) {
      m_failure = "another instance is running";
      return false;
    }
    forwarded = forward(url);
    return false;
  }

  // The lock is ours, so a socket file left behind is a dead instance's.
  const std::string path = socketPath();
  sockaddr_un address{};
  FdCloser folderFd{-1};
  if (!socketAddress(m_folder, address, folderFd)) {
    m_failure = errorText("cannot address the socket " + path);
    ::close(lockFd);
    return false;
  }
  ::unlink(path.c_str());
  const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd, 16) != 0) {
    m_failure = errorText("cannot listen on " + path);
    if (listenFd >= 0) ::close(listenFd);
    ::close(lockFd);
    return false;
  }
  m_lockFd = lockFd;
  m_listenFd = listenFd;
  return true;
}

// One deadline covers connecting and waiting for the answer: with 5000 ms, a connect that succeeds
// after 1200 ms leaves about 3800 ms for the rest.
bool LinuxSingleInstance::forward(const std::string& url) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMs);
  const auto remainingMs = [&deadline] {
    // Clamped at 0 because poll takes a negative timeout as endless waiting.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(left < 0 ? 0 : left);
  };
  sockaddr_un address{};
  FdCloser folderFd{-1};
  if (!socketAddress(m_folder, address, folderFd)) {
    m_failure = errorText("cannot address the socket " + socketPath());
    return false;
  }
  // The first instance binds right after taking the lock; until then the
  // socket may be missing.
  FdCloser socket{-1};
  for (;;) {
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket.fd < 0) {
      m_failure = errorText("cannot create a socket");
      return false;
    }
    if (::connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    ::close(socket.fd);
    // Without this, FdCloser would close the same number again on the return below.
    socket.fd = -1;
    if (remainingMs() == 0) {
      m_failure = errorText("cannot reach the running instance");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!peerIsThisUser(socket.fd)) {
    m_failure = "the running instance belongs to another user";
    return false;
  }

  const std::string frame = encodeCallbackFrame(url);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error; by default SIGPIPE would end the process.
    // send may take only a part, so the loop goes on from `sent`.
    const ssize_t n = ::send(socket.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_failure = errorText("cannot hand the callback over");
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  // The first instance answers once its event loop serves the socket.
  for (;;) {
    pollfd wait{socket.fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, remainingMs());
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      m_failure = "the running instance did not answer";
      return false;
    }
    char reply = 0;
    // recv gives 0 when the other side closes without answering, which counts as a refusal, as
    // does any other byte.
    const ssize_t n = ::recv(socket.fd, &reply, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 1 && reply == kCallbackFrameAcknowledged) return true;
    m_failure = "the running instance refused the callback";
    return false;
  }
}

void LinuxSingleInstance::startReceiving() {
  if (m_server || m_listenFd < 0) return;
  m_server = std::make_unique<QLocalServer>();
  if (!m_server->listen(static_cast<qintptr>(m_listenFd))) {
    m_server.reset();
    return;
  }
  // The server owns the descriptor from now on.
  m_listenFd = -1;
  QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) serve(socket);
  });
  while (QLocalSocket* socket = m_server->nextPendingConnection()) serve(socket);
}

void LinuxSingleInstance::stopReceiving() {
  if (!m_server) return;
  m_server->close();
  m_server.reset();
  ::unlink(socketPath().c_str());
}

// Takes one frame from one sender. The lambdas keep `this` and the bare socket: the socket is a
// child of the server, so it is gone once stopReceiving has destroyed that.
void LinuxSingleInstance::serve(QLocalSocket* socket) {
  QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  if (!peerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // A sender that stops halfway is dropped rather than kept forever.
  auto* timer = new QTimer(socket);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  timer->start(m_timeoutMs);

  auto buffer = std::make_shared<QByteArray>();
  const auto readSome = [this, socket, buffer] {
    buffer->append(socket->readAll());
    if (buffer->size() < static_cast<qsizetype>(kCallbackFrameHeaderSize)) return;
    const std::string_view bytes(buffer->constData(), static_cast<std::size_t>(buffer->size()));
    const CallbackFrameHeader header = decodeCallbackFrameHeader(bytes);
    // Checked before waiting for the body, so a sender announcing too much is dropped at once and
    // its bytes are not collected.
    if (header.length > kMaxCallbackFrameLength) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    if (bytes.size() < kCallbackFrameHeaderSize + header.length) return;
    // The result owns its text, so it outlives the clearing of `buffer`, which `bytes` looks into.
    const std::optional<std::string> url =
        callbackUrlFromFrame(header.kind, bytes.substr(kCallbackFrameHeaderSize, header.length));
    buffer->clear();
    QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
    socket->write(QByteArray(1, kCallbackFrameAcknowledged));
    socket->flush();
    socket->disconnectFromServer();
    // Comes after the answer, so the sender does not wait for the work done here.
    if (url) handOver(*url);
  };
  QObject::connect(socket, &QLocalSocket::readyRead, socket, readSome);
  // Bytes that arrived before the connect may raise no further signal, so they are read here.
  if (socket->bytesAvailable() > 0) readSome();
}

}  // namespace zelk
