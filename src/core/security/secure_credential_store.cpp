/*
 * Each operation builds a fresh keychain job, awaits its finished signal, then turns its error
 * code into a result or a CredentialStoreException. The coroutine frame owns the job, so it
 * survives the wait and is freed on return or throw. Calls on one store share only the service
 * name.
 */
#include "core/security/secure_credential_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace zelk {

namespace {

template <typename JobType>
std::unique_ptr<JobType> makeJob(const QString& service, const QString& key) {
  auto job = std::make_unique<JobType>(service);
  // The unique_ptr is the sole owner; an auto-deleting job would also delete itself after
  // finishing.
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

QCoro::Task<void> run(QKeychain::Job* job) {
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void fail(const char* operation, const QString& key, const QKeychain::Job& job) {
  throw CredentialStoreException(QString::fromLatin1(operation) + QStringLiteral(" '") + key +
                                 QStringLiteral("' failed: ") + job.errorString());
}

}  // namespace

SecureCredentialStore::SecureCredentialStore(QString serviceName) : m_service(std::move(serviceName)) {}

SecureCredentialStore& SecureCredentialStore::instance() {
  static SecureCredentialStore store;
  return store;
}

QCoro::Task<std::optional<QString>> SecureCredentialStore::read(QString key) {
  auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
  co_await run(job.get());
  // Must precede the general check, which would throw for a key that simply has no entry.
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) fail("Reading credential", key, *job);
  co_return job->textData();
}

QCoro::Task<void> SecureCredentialStore::write(QString key, QString value) {
  auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
  job->setTextData(value);
  co_await run(job.get());
  if (job->error() != QKeychain::NoError) fail("Writing credential", key, *job);
}

QCoro::Task<void> SecureCredentialStore::remove(QString key) {
  auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
  co_await run(job.get());
  // An absent entry counts as success, so removing a key twice does not throw.
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    fail("Deleting credential", key, *job);
  }
}

}  // namespace zelk
