// The hand-over between two instances over the real socket, both in this
// process: the lock is taken per open file, so a second object contends
// with the first exactly as a second program would.
#include "callback_frame.h"
#include "platform/linux/linux_single_instance.h"
#include "support/scoped_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

namespace zelk {
namespace {

// Runs `work` on a thread while this thread serves the event loop, since
// the sender waits for the receiver's answer.
template <typename T>
T whileServing(std::function<T()> work) {
  // With launch::async the work has its own thread. A deferred task would run only inside get(),
  // and the loop below would never see it ready.
  std::future<T> result = std::async(std::launch::async, std::move(work));
  // A wait of zero only asks for the state, so this thread goes straight back to serving events.
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return result.get();
}

// What the first instance answers to raw bytes: the acknowledgement byte,
// or -1 when it closed the connection without one.
int sendRaw(const std::string& path, const std::string& bytes) {
  // A plain socket is used in place of the sender's own code, so that frames the sender would not
  // build can be sent too.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The + 1 copies the terminating zero along with the path.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    // A value of its own keeps a failed connection apart from one that was closed without an
    // answer.
    return -2;
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  char reply = 0;
  // Blocks until a byte comes or the other end closes, which gives 0. The receiver lives on the
  // test's thread, so this must run under whileServing() or nobody would answer.
  const ssize_t n = ::recv(fd, &reply, 1, 0);
  ::close(fd);
  return n == 1 ? reply : -1;
}

// Builds a frame with any kind and data. The header holds two 32-bit numbers, lowest byte first:
// the kind in bytes 0 to 3 and the data's length in bytes 4 to 7. Kind 2 with 34 bytes of data
// starts 02 00 00 00 22 00 00 00.
std::string frame(std::uint32_t kind, const std::string& data) {
  std::string bytes = encodeCallbackFrame("");
  // Keeps only the header of the real encoder's frame, whose two numbers are then overwritten.
  bytes.resize(kCallbackFrameHeaderSize);
  for (int i = 0; i < 4; ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((kind >> (8 * i)) & 0xFF);
    bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>((data.size() >> (8 * i)) & 0xFF);
  }
  return bytes + data;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Only the path is given. The folder does not exist yet, so acquire() has to make it.
  std::string folder() const { return (m_root.path() + QStringLiteral("/instance")).toStdString(); }

  QTemporaryDir m_root;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsUrlToTheFirstAndNothingElse) {
  LinuxSingleInstance first(folder());
  // Starts as true so that the check below proves acquire() wrote false.
  bool forwarded = true;
  ASSERT_TRUE(first.acquire("", forwarded)) << first.failure();
  EXPECT_FALSE(forwarded);
  std::vector<std::string> received;
  first.setCallbackHandler([&received](const std::string& url) { received.push_back(url); });
  first.startReceiving();

  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  // The folder holding the socket must be open to its owner alone. The mask leaves out the file
  // type bits of st_mode.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const std::string url = "ztalvenor://oauth/callback?code=c&state=s";
  // The second instance lives entirely on the worker thread, while this thread answers for the
  // first. The pair holds whether it became the first instance and whether its URL was handed
  // over.
  const auto secondStart = [this](std::string withUrl) {
    return whileServing<std::pair<bool, bool>>([this, withUrl] {
      LinuxSingleInstance second(folder());
      bool handedOver = false;
      const bool isFirst = second.acquire(withUrl, handedOver);
      return std::make_pair(isFirst, handedOver);
    });
  };
  EXPECT_EQ(secondStart(url), std::make_pair(false, true));
  // The acknowledgement and the handler's call need not come at the same moment, so this keeps
  // serving events until the URL is there.
  QTRY_COMPARE(received.size(), std::size_t{1});
  EXPECT_EQ(received, std::vector<std::string>{url});

  EXPECT_EQ(secondStart(""), std::make_pair(false, false));
  // Gives a wrong delivery time to show up before the count is checked again.
  QTest::qWait(50);
  EXPECT_EQ(received.size(), 1u);
}

// A deep home folder makes the socket's path longer than a socket address
// holds; the hand-over still works.
TEST_F(SingleInstanceTest, AFolderTooDeepForASocketAddressStillHandsOver) {
  const std::string deep = folder() + "/" + std::string(120, 'd');
  // sizeof counts the literal's terminating zero, so the left side is the full space the path
  // needs. The 120 letters alone exceed the 108 bytes Linux has for it, which keeps the test
  // meaningful wherever the temporary folder is.
  ASSERT_GT(deep.size() + sizeof("/oauth-callback.sock"), sizeof(sockaddr_un::sun_path));
  LinuxSingleInstance first(deep);
  bool forwarded = true;
  ASSERT_TRUE(first.acquire("", forwarded)) << first.failure();
  std::vector<std::string> received;
  first.setCallbackHandler([&received](const std::string& url) { received.push_back(url); });
  first.startReceiving();

  const std::string url = "ztalvenor://oauth/callback?code=c1&state=s1";
  // Capturing by reference is possible because whileServing() returns only after the work has
  // ended.
  const bool handedOver = whileServing<bool>([&deep, &url] {
    LinuxSingleInstance second(deep);
    bool handed = false;
    second.acquire(url, handed);
    return handed;
  });
  EXPECT_TRUE(handedOver);
  QTRY_COMPARE(received.size(), std::size_t{1});
  EXPECT_EQ(received, std::vector<std::string>{url});
}

TEST_F(SingleInstanceTest, TheReceiverAcknowledgesEveryWholeFrameAndPassesOnlyUrls) {
  LinuxSingleInstance first(folder());
  bool forwarded = false;
  ASSERT_TRUE(first.acquire("", forwarded));
  std::vector<std::string> received;
  first.setCallbackHandler([&received](const std::string& url) { received.push_back(url); });
  first.startReceiving();

  struct Case {
    const char* label;
    std::string bytes;
    int reply;
    std::vector<std::string> delivered;
  };
  const std::string url = "ztalvenor://oauth/callback?code=c";
  const Case cases[] = {
      {"the sender's own frame", encodeCallbackFrame(url), 1, {url}},
      {"another kind", frame(2, url + '\0'), 1, {}},
      {"no data", frame(1, ""), 1, {}},
      {"a single byte", frame(1, "z"), 1, {}},
      {"only a terminator", frame(1, std::string("\0\0", 2)), 1, {}},
      {"no terminator", frame(1, url), 1, {url}},
      {"an embedded terminator", frame(1, std::string("ztalvenor://a\0tail\0", 19)), 1, {"ztalvenor://a"}},
      {"a length far beyond a URL", frame(1, "x").substr(0, 4) + std::string("\xff\xff\xff\x7f", 4), -1, {}},
  };
  for (const Case& c : cases) {
    // Each case compares the complete list, so the URLs of the case before must go.
    received.clear();
    const std::string path = first.socketPath();
    const std::string bytes = c.bytes;
    EXPECT_EQ(whileServing<int>([path, bytes] { return sendRaw(path, bytes); }), c.reply) << c.label;
    // Lets a delivery that is still queued run before the comparison, also in the cases that
    // expect none.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, c.delivered) << c.label;
  }
}

TEST_F(SingleInstanceTest, HandOversBeforeTheEventLoopWaitAndASilentFirstInstanceFailsTheSecond) {
  LinuxSingleInstance first(folder());
  bool forwarded = false;
  ASSERT_TRUE(first.acquire("", forwarded));
  std::vector<std::string> received;
  first.setCallbackHandler([&received](const std::string& url) { received.push_back(url); });

  // The first instance is still starting: it holds the lock but serves
  // nothing, so the second gives up after its wait.
  LinuxSingleInstance impatient(folder(), 200);
  // This blocks the test's own thread, so no event is served meanwhile. The connection itself
  // succeeds because acquire() has already made the first instance's socket; only the answer is
  // missing.
  EXPECT_FALSE(impatient.acquire("ztalvenor://oauth/callback?code=late", forwarded));
  EXPECT_FALSE(forwarded);
  EXPECT_NE(impatient.failure().find("did not answer"), std::string::npos) << impatient.failure();

  // One that waits long enough is served as soon as the loop runs.
  std::future<bool> waiting = std::async(std::launch::async, [this] {
    // Made on the worker thread, since acquire() blocks there until the first instance answers.
    LinuxSingleInstance second(folder());
    bool handedOver = false;
    second.acquire("ztalvenor://oauth/callback?code=early", handedOver);
    return handedOver;
  });
  // Gives the worker time to connect and send while the first instance still does not receive.
  QTest::qWait(100);
  first.startReceiving();
  // The same loop as in whileServing(), written out because the sender had to be started before
  // startReceiving().
  while (waiting.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_TRUE(waiting.get());
  // The impatient sender's bytes were still in the socket: it gave up, but
  // its URL is not lost, and both arrive in the order they were sent.
  QTRY_COMPARE(received.size(), std::size_t{2});
  EXPECT_EQ(received, (std::vector<std::string>{"ztalvenor://oauth/callback?code=late",
                                                "ztalvenor://oauth/callback?code=early"}));
}

TEST_F(SingleInstanceTest, RefusesAFolderOtherUsersCouldReach) {
  struct Case {
    const char* label;
    std::function<void(const std::string&)> prepare;
    const char* reason;
  };
  const std::string target = (m_root.path() + QStringLiteral("/elsewhere")).toStdString();
  // The bits given to mkdir() are reduced by the process's umask, so chmod() sets them exactly.
  // The link points to a folder with mode 0700, so it is refused for being a link and not for its
  // target's permissions.
  const Case cases[] = {
      {"open to the group", [](const std::string& f) { ::mkdir(f.c_str(), 0750); ::chmod(f.c_str(), 0750); },
       "open to other users"},
      {"open to everyone", [](const std::string& f) { ::mkdir(f.c_str(), 0777); ::chmod(f.c_str(), 0777); },
       "open to other users"},
      {"a link to a folder",
       [target](const std::string& f) {
         ::mkdir(target.c_str(), 0700);
         ::symlink(target.c_str(), f.c_str());
       },
       "is not a folder"},
      {"a file", [](const std::string& f) { QFile file(QString::fromStdString(f)); file.open(QIODevice::WriteOnly); },
       "is not a folder"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The number gives each case a path of its own, so one case's folder, link or file does not
    // meet the next.
    const std::string path = folder() + std::to_string(index++);
    c.prepare(path);
    LinuxSingleInstance instance(path);
    bool forwarded = true;
    EXPECT_FALSE(instance.acquire("", forwarded)) << c.label;
    EXPECT_FALSE(forwarded) << c.label;
    // The reason is checked too, because any other failure of acquire() would also return false.
    EXPECT_NE(instance.failure().find(c.reason), std::string::npos) << c.label << ": " << instance.failure();
  }
}

TEST(SingleInstanceFolder, IsTheRuntimeFolderElseOneInTheUsersHome) {
  const struct {
    const char* label;
    const char* runtime;  // nullptr: unset
    const char* state;
    const char* expected;
  } cases[] = {
      {"runtime folder", "/run/user/1000", "/home/ana/.state", "/run/user/1000/zelk-talvenor"},
      {"state folder", nullptr, "/home/ana/.state", "/home/ana/.state/zelk-talvenor"},
      {"neither", nullptr, nullptr, "/home/ana/.local/state/zelk-talvenor"},
      {"relative ones do not count", "run", "state", "/home/ana/.local/state/zelk-talvenor"},
  };
  for (const auto& c : cases) {
    // A fresh one for each case, so that the variables set for one row do not carry over to the
    // next.
    testing::ScopedEnvironment environment;
    environment.set("HOME", "/home/ana").set("TMPDIR", "/tmp");
    // Unset is a case of its own, so a null in the table removes the variable and does not set it
    // to an empty string. A relative value such as "run" leads to the same folder as none at all.
    if (c.runtime != nullptr) environment.set("XDG_RUNTIME_DIR", c.runtime); else environment.unset("XDG_RUNTIME_DIR");
    if (c.state != nullptr) environment.set("XDG_STATE_HOME", c.state); else environment.unset("XDG_STATE_HOME");
    EXPECT_EQ(LinuxSingleInstance::defaultFolder(), c.expected) << c.label;
  }
}

TEST_F(SingleInstanceTest, MissingParentsAreMadeForThisUserOnly) {
  const std::string nested = (m_root.path() + QStringLiteral("/home/.local/state/zelk-talvenor")).toStdString();
  LinuxSingleInstance instance(nested);
  bool forwarded = true;
  ASSERT_TRUE(instance.acquire("", forwarded)) << instance.failure();
  // Each level that acquire() had to create is checked, not just the last. lstat() looks at the
  // entry itself and would not follow a link.
  for (const char* made : {"/home", "/home/.local", "/home/.local/state", "/home/.local/state/zelk-talvenor"}) {
    struct stat info {};
    ASSERT_EQ(::lstat((m_root.path() + QString::fromLatin1(made)).toUtf8().constData(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
}

TEST_F(SingleInstanceTest, TheLockEndsWithItsOwnerAndAStaleSocketIsReplaced) {
  {
    // The inner scope destroys this instance, which frees the lock but leaves the socket file, as
    // the check after it confirms.
    LinuxSingleInstance first(folder());
    bool forwarded = false;
    ASSERT_TRUE(first.acquire("", forwarded));
    // Like a killed process: the socket file stays behind.
  }
  ASSERT_TRUE(QFile::exists(QString::fromStdString(folder() + "/oauth-callback.sock")));
  LinuxSingleInstance next(folder());
  bool forwarded = false;
  // Success here shows that the lock decides who is first. The leftover socket file alone does not
  // make this a later start.
  ASSERT_TRUE(next.acquire("", forwarded)) << next.failure();
  std::vector<std::string> received;
  next.setCallbackHandler([&received](const std::string& url) { received.push_back(url); });
  next.startReceiving();
  const std::string path = next.socketPath();
  // The old file had nobody listening behind it, so a reply of 1 shows that a new socket has taken
  // its place at the same path.
  EXPECT_EQ(whileServing<int>([path] { return sendRaw(path, encodeCallbackFrame("ztalvenor://x")); }), 1);
  QTRY_COMPARE(received.size(), std::size_t{1});
}

}  // namespace
}  // namespace zelk
