/*
 * Keeps the session in one small JSON file. load, save and clear each take the mutex and then hand
 * the file work to a worker through their Locked counterparts, so the caller's thread does not
 * wait on the disk. loadLocalFirstAuthSession works on top of any store and turns what it finds,
 * or a failure, into a session to start with.
 */
#include "core/auth/auth_session_store_io.h"

#include "core/async/worker.h"
#include "core/auth/auth_session_json.h"
#include "core/json/json.h"
#include "core/platform/bootstrap_directories.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

const QString kFileName = QStringLiteral("session.json");

}  // namespace

std::shared_ptr<AuthSessionStoreIo> AuthSessionStoreIo::inDirectory(QString directory) {
  return std::shared_ptr<AuthSessionStoreIo>(new AuthSessionStoreIo(std::move(directory)));
}

AuthSessionStoreIo::AuthSessionStoreIo(QString directory)
    : m_directory(std::move(directory)), m_file(paths::join(m_directory, kFileName)) {}

namespace {

std::optional<AuthSession> loadFrom(const QString& file) {
  if (!fs::exists(file)) return std::nullopt;
  try {
    const Json json = parseJson(fs::readFile(file));
    if (!json.is_object()) return std::nullopt;
    return AuthSessionJson::fromMap(json);
  } catch (const FormatException&) {
  } catch (const AuthSessionTypeError&) {
  } catch (const FileSystemException&) {
  }
  return std::nullopt;
}

void saveInto(const QString& directory, const QString& file, const AuthSession& session) {
  fs::createDirectories(directory);
  const QString temporary = file + QStringLiteral(".tmp");
  // The new content is flushed under the temporary name first, so the rename does not put a
  // half-written file in place, and a crash before it leaves the old session.json whole. Syncing
  // the folder afterwards makes the rename itself last.
  fs::writeFileSynced(temporary, QByteArray::fromStdString(toCompactJson(AuthSessionJson::toJson(session))));
  fs::renamePath(temporary, file);
  fs::syncDirectory(directory);
}

void clearAt(const QString& file) {
  // Clearing when nothing was ever saved is no error.
  if (fs::exists(file)) fs::removeFile(file);
}

}  // namespace

// The sections wait on the disk (a save flushes the file and its folder),
// so they run on a worker; the mutex keeps them in call order.
QCoro::Task<std::optional<AuthSession>> AuthSessionStoreIo::loadLocked() {
  // The path is copied into the closure, so the worker touches no member of the store.
  auto work = [file = m_file] { return loadFrom(file); };
  co_return co_await async::runOnWorker(std::move(work));
}

QCoro::Task<void> AuthSessionStoreIo::saveLocked(AuthSession session) {
  auto work = [directory = m_directory, file = m_file, session = std::move(session)] {
    saveInto(directory, file, session);
  };
  co_await async::runOnWorker(std::move(work));
}

QCoro::Task<void> AuthSessionStoreIo::clearLocked() {
  auto work = [file = m_file] { clearAt(file); };
  co_await async::runOnWorker(std::move(work));
}

QCoro::Task<std::optional<AuthSession>> AuthSessionStoreIo::load() {
  // Holds the store until the wait is over, since the section and m_mutex belong to it. This needs
  // the store to be owned by a shared_ptr, which inDirectory ensures.
  const std::shared_ptr<AuthSessionStoreIo> self = shared_from_this();
  const auto section = [this] { return loadLocked(); };
  co_return co_await m_mutex.run(section);
}

QCoro::Task<void> AuthSessionStoreIo::save(AuthSession session) {
  const std::shared_ptr<AuthSessionStoreIo> self = shared_from_this();
  // The section carries its own copy, so a save that waits its turn writes the session it was
  // called with.
  const auto section = [this, session] { return saveLocked(session); };
  co_await m_mutex.run(section);
}

QCoro::Task<void> AuthSessionStoreIo::clear() {
  const std::shared_ptr<AuthSessionStoreIo> self = shared_from_this();
  const auto section = [this] { return clearLocked(); };
  co_await m_mutex.run(section);
}

QCoro::Task<std::shared_ptr<AuthSessionStore>> createDiskAuthSessionStore(const WellKnownFolders& folders) {
  co_return AuthSessionStoreIo::inDirectory(BootstrapDirectories::resolve(folders).stateDirectory);
}

QCoro::Task<AuthSession> loadLocalFirstAuthSession(std::shared_ptr<AuthSessionStore> store) {
  try {
    const std::optional<AuthSession> loaded = co_await store->load();
    if (!loaded || loaded->status == AuthStatus::checking) co_return AuthSession::offline();
    // A guest, offline or authenticated session is returned as stored. A signed-out one is first
    // overwritten as offline; if that save fails, the offline session still applies for this run.
    if (loaded->status != AuthStatus::unauthenticated) co_return *loaded;
    co_await store->save(AuthSession::offline());
  } catch (...) {
    // Start-up never fails because of the session.
  }
  co_return AuthSession::offline();
}

}  // namespace zelk
