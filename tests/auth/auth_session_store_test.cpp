/*
 * Runs the on-disk session store against real files in a temporary folder and checks both the
 * exact bytes written and the sessions read back. Tests either go through save, load and clear, or
 * put raw text at the store's path and see what load or loadLocalFirstAuthSession makes of it. The
 * store calls are asynchronous, so blockingWait finishes each one before the file is inspected.
 * The last test covers how createDiskAuthSessionStore picks the path.
 */
#include "core/auth/auth_session_json.h"
#include "core/auth/auth_session_store_io.h"
#include "support/async/blocking_wait.h"
#include "support/sync_probe.h"
#include "support/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelk {
namespace {

using testing::blockingWait;

// Compared byte for byte, so key order, the lack of spaces and the explicit nulls for a missing
// user id and email are all part of the expected format.
const QByteArray kGuestSessionFile = R"({"status":"guest","displayName":"Guest","userId":null,"email":null})";
const QByteArray kOfflineFile = R"({"status":"offline","displayName":"Offline User","userId":null,"email":null})";

class SessionFile : public ::testing::Test {
 protected:
  QString file() const { return m_folder.path() + QStringLiteral("/state/session.json"); }
  // Bypasses the store, so a test can plant content that save would not produce. It also has to
  // work before any save has made the state folder.
  void write(const QByteArray& content) { testing::writeTextFile(file(), content); }
  QByteArray contents() const { return testing::readTextFile(file()); }
  // Save and load in a test go through separate calls of this, so the file on disk is what links
  // them.
  std::shared_ptr<AuthSessionStoreIo> store() const {
    return AuthSessionStoreIo::inDirectory(m_folder.path() + QStringLiteral("/state"));
  }

  // GoogleTest builds a new fixture for each test, so no session file carries over from one to the
  // next; the folder is removed with the fixture.
  QTemporaryDir m_folder;
};

TEST_F(SessionFile, GuestAndOfflineSessionsAreWrittenCompactInTheFixedKeyOrder) {
  blockingWait(store()->save(AuthSession::guest()));
  EXPECT_EQ(contents(), kGuestSessionFile);
  blockingWait(store()->save(AuthSession::offline()));
  EXPECT_EQ(contents(), kOfflineFile);
  // No temporary sibling may remain once a save has finished.
  EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".tmp")));

  // Sets a sign-in provider and a linked provider on purpose: the session loaded below must come
  // back with std::nullopt and an empty list in their place.
  AuthSession signedIn{AuthStatus::authenticated, "Ana", "github", {"github"}, "u-1", "ana@example.com"};
  blockingWait(store()->save(signedIn));
  EXPECT_EQ(contents(), R"({"status":"authenticated","displayName":"Ana","userId":"u-1","email":"ana@example.com"})");
  // Provider fields are not stored.
  EXPECT_EQ(blockingWait(store()->load()),
            (AuthSession{AuthStatus::authenticated, "Ana", std::nullopt, {}, "u-1", "ana@example.com"}));

  blockingWait(store()->clear());
  EXPECT_FALSE(QFile::exists(file()));
  // The file is already gone here; clearing again must not throw, so callers need not check
  // whether a session is stored.
  blockingWait(store()->clear());
}

// A sign-in or sign-out saves the session from the window's thread: its
// flushes, of the file and of its folder, wait on a worker.
TEST_F(SessionFile, ASaveWaitsOnTheDiskOffTheCallersThread) {
  // Has to be in place before the save so that it sees the flushes of the save and of the clear.
  // The list it returns at the end must be empty.
  const testing::SyncProbe::SlowDisk slowDisk(std::chrono::milliseconds(100));
  blockingWait(store()->save(AuthSession::guest()));
  EXPECT_EQ(contents(), kGuestSessionFile);
  EXPECT_EQ(blockingWait(store()->load()), AuthSession::guest());
  blockingWait(store()->clear());
  EXPECT_FALSE(QFile::exists(file()));
  EXPECT_EQ(slowDisk.flushedByItsThread(), QStringList()) << "flushed on the caller's thread";
}

TEST_F(SessionFile, LoadsWhatTheFileHoldsAndNothingForOddContents) {
  struct Case {
    const char* name;
    QByteArray content;
    std::optional<AuthSession> expected;
  };
  // A missing optional key loads as std::nullopt, but one of the wrong type rejects the whole
  // session: with "email":5 a valid guest status is not enough. Status names are case-sensitive,
  // so "Guest" is refused while "guest" loads.
  const std::vector<Case> cases{
      {"guest", kGuestSessionFile, AuthSession::guest()},
      {"guest with an extra key", R"({"status":"guest","displayName":"Guest","theme":"dark"})", AuthSession::guest()},
      {"only a status", R"({"status":"unauthenticated"})", AuthSession::signedOut()},
      {"authenticated", R"({"status":"authenticated","userId":"u-7"})",
       AuthSession{AuthStatus::authenticated, std::nullopt, std::nullopt, {}, "u-7", std::nullopt}},
      {"status in other case", R"({"status":"Guest"})", std::nullopt},
      {"status a number", R"({"status":3})", std::nullopt},
      {"no status", R"({"displayName":"Guest"})", std::nullopt},
      {"top-level array", R"([{"status":"guest"}])", std::nullopt},
      {"empty file", "", std::nullopt},
      {"not JSON", "{status: guest", std::nullopt},
      {"email a number", R"({"status":"guest","email":5})", std::nullopt},
  };
  for (const Case& c : cases) {
    write(c.content);
    EXPECT_EQ(blockingWait(store()->load()), c.expected) << c.name;
    EXPECT_EQ(contents(), c.content) << c.name << ": loading never rewrites";
  }
}

TEST_F(SessionFile, LocalFirstStartReplacesOnlyASignedOutSession) {
  // Nothing stored: offline, and no file appears.
  EXPECT_EQ(blockingWait(loadLocalFirstAuthSession(store())), AuthSession::offline());
  EXPECT_FALSE(QFile::exists(file()));

  // A readable signed-out session is the one case here where the start writes: offline is returned
  // and also saved over the old file.
  write(R"({"status":"unauthenticated"})");
  EXPECT_EQ(blockingWait(loadLocalFirstAuthSession(store())), AuthSession::offline());
  EXPECT_EQ(contents(), kOfflineFile);

  write(kGuestSessionFile);
  EXPECT_EQ(blockingWait(loadLocalFirstAuthSession(store())), AuthSession::guest());

  // A stored check would never finish: it counts as offline and stays as it is.
  write(R"({"status":"checking"})");
  EXPECT_EQ(blockingWait(loadLocalFirstAuthSession(store())), AuthSession::offline());
  EXPECT_EQ(contents(), R"({"status":"checking"})");

  // Content that load refuses still starts offline, but the file keeps its bytes instead of being
  // replaced.
  write(R"({"status":"Guest"})");
  EXPECT_EQ(blockingWait(loadLocalFirstAuthSession(store())), AuthSession::offline());
  EXPECT_EQ(contents(), R"({"status":"Guest"})");
}

TEST_F(SessionFile, AnUnreadableFolderGivesTheOfflineSessionAndAFailedSaveReachesTheCaller) {
  // A folder where the file belongs: unreadable, and the save fails.
  QDir().mkpath(file());
  // The start hides the read failure behind an offline session, whereas a direct save must throw
  // through blockingWait so the caller learns that nothing was stored.
  EXPECT_EQ(blockingWait(loadLocalFirstAuthSession(store())), AuthSession::offline());
  EXPECT_ANY_THROW(blockingWait(store()->save(AuthSession::guest())));
}

TEST_F(SessionFile, ATemporaryFileLeftBehindIsIgnoredAndOverwritten) {
  write(kGuestSessionFile);
  // Cut off in the middle of the status, like a write that was interrupted. Load must read only
  // the real file, and the next save must cope with the leftover and remove it.
  testing::writeTextFile(file() + QStringLiteral(".tmp"), "{\"status\":\"off");
  EXPECT_EQ(blockingWait(store()->load()), AuthSession::guest());
  blockingWait(store()->save(AuthSession::offline()));
  EXPECT_EQ(contents(), kOfflineFile);
  EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".tmp")));
}

TEST(DiskSessionStore, LivesUnderTheStateFolderOrTheTemporaryFolder) {
  testing::TemporaryWellKnownFolders folders;
  // The factory's result is cast down because the test needs filePath; the assertion stops the
  // test before a null pointer is used.
  auto store = std::dynamic_pointer_cast<AuthSessionStoreIo>(blockingWait(createDiskAuthSessionStore(folders)));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->filePath(), folders.root() + QStringLiteral("/support/ZelkTalvenor/state/session.json"));
  // Creating the store must not touch the disk; the folder may not exist until something is saved.
  EXPECT_FALSE(QDir(folders.root() + QStringLiteral("/support/ZelkTalvenor")).exists());

  // Throws for the support folder, which forces the fallback: the same
  // ZelkTalvenor/state/session.json tail, placed under the temporary folder.
  class NoSupportFolder final : public WellKnownFolders {
   public:
    explicit NoSupportFolder(QString temporary) : m_temporary(std::move(temporary)) {}
    QString applicationSupport() const override { throw StateError("no application support folder"); }
    QString documents() const override { return {}; }
    QString temporary() const override { return m_temporary; }

   private:
    QString m_temporary;
  };
  const NoSupportFolder noSupport(folders.temporary());
  store = std::dynamic_pointer_cast<AuthSessionStoreIo>(blockingWait(createDiskAuthSessionStore(noSupport)));
  EXPECT_EQ(store->filePath(), folders.temporary() + QStringLiteral("/ZelkTalvenor/state/session.json"));
}

}  // namespace
}  // namespace zelk
