#include "core/auth/auth_session_store_io.h"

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

std::optional<AuthSession> AuthSessionStoreIo::loadNow() const {
  if (!fs::exists(m_file)) return std::nullopt;
  try {
    const Json json = parseJson(fs::readFile(m_file));
    if (!json.is_object()) return std::nullopt;
    return AuthSessionJson::fromMap(json);
  } catch (const FormatException&) {
  } catch (const AuthSessionTypeError&) {
  } catch (const FileSystemException&) {
  }
  return std::nullopt;
}

void AuthSessionStoreIo::saveNow(const AuthSession& session) const {
  fs::createDirectories(m_directory);
  const QString temporary = m_file + QStringLiteral(".tmp");
  fs::writeFileSynced(temporary, QByteArray::fromStdString(toCompactJson(AuthSessionJson::toJson(session))));
  fs::renamePath(temporary, m_file);
  fs::syncDirectory(m_directory);
}

void AuthSessionStoreIo::clearNow() const {
  if (fs::exists(m_file)) fs::removeFile(m_file);
}

// The sections are short local work; the mutex keeps them in call order.
QCoro::Task<std::optional<AuthSession>> AuthSessionStoreIo::loadLocked() { co_return loadNow(); }

QCoro::Task<void> AuthSessionStoreIo::saveLocked(AuthSession session) {
  saveNow(session);
  co_return;
}

QCoro::Task<void> AuthSessionStoreIo::clearLocked() {
  clearNow();
  co_return;
}

QCoro::Task<std::optional<AuthSession>> AuthSessionStoreIo::load() {
  const auto section = [this] { return loadLocked(); };
  co_return co_await m_mutex.run(section);
}

QCoro::Task<void> AuthSessionStoreIo::save(AuthSession session) {
  const auto section = [this, session] { return saveLocked(session); };
  co_await m_mutex.run(section);
}

QCoro::Task<void> AuthSessionStoreIo::clear() {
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
    if (loaded->status != AuthStatus::unauthenticated) co_return *loaded;
    co_await store->save(AuthSession::offline());
  } catch (...) {
    // Start-up never fails because of the session.
  }
  co_return AuthSession::offline();
}

}  // namespace zelk
