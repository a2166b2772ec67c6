#pragma once
// The session kept in `session.json`, replaced through `session.json.tmp`
// and a rename. Operations run one after another in call order, so quick
// successive saves and clears never interleave.
#include "core/async/async_mutex.h"
#include "core/auth/auth_session_store.h"

#include <memory>

namespace zelk {

class WellKnownFolders;

// Its operations wait on a worker, and each keeps the store alive until it ends.
class AuthSessionStoreIo final : public AuthSessionStore, public std::enable_shared_from_this<AuthSessionStoreIo> {
 public:
  static std::shared_ptr<AuthSessionStoreIo> inDirectory(QString directory);

  // None when the file is missing, unreadable, not JSON, or not a session;
  // other errors reach the caller.
  QCoro::Task<std::optional<AuthSession>> load() override;
  QCoro::Task<void> save(AuthSession session) override;
  QCoro::Task<void> clear() override;

  const QString& filePath() const { return m_file; }

 private:
  explicit AuthSessionStoreIo(QString directory);
  QCoro::Task<std::optional<AuthSession>> loadLocked();
  QCoro::Task<void> saveLocked(AuthSession session);
  QCoro::Task<void> clearLocked();

  QString m_directory;
  QString m_file;
  AsyncMutex m_mutex;
};

// The store on `ZelkTalvenor/state` under the application-support folder,
// or under the temporary folder when that cannot be had. Creates nothing.
QCoro::Task<std::shared_ptr<AuthSessionStore>> createDiskAuthSessionStore(const WellKnownFolders& folders);

// The session to start with; never fails. A stored signed-out session is
// replaced by the offline one; a stored "checking" session counts as the
// offline session, since nothing would ever finish that check.
QCoro::Task<AuthSession> loadLocalFirstAuthSession(std::shared_ptr<AuthSessionStore> store);

}  // namespace zelk
