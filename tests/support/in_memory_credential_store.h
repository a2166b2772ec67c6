#pragma once
#include "core/security/credential_store.h"

#include <QHash>

namespace zelk::testing {

// Credential store held in memory; `failNext` makes the next operation throw,
// `failAlways` every one, as a vault that cannot be reached.
class InMemoryCredentialStore final : public CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    throwIfFailing();
    const auto it = m_values.constFind(key);
    co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<void> write(QString key, QString value) override {
    throwIfFailing();
    m_values.insert(key, value);
    co_return;
  }
  QCoro::Task<void> remove(QString key) override {
    throwIfFailing();
    m_values.remove(key);
    co_return;
  }

  const QHash<QString, QString>& values() const { return m_values; }
  void failNext(QString message) { m_failure = std::move(message); }
  void failAlways(QString message) { m_always = std::move(message); }

 private:
  void throwIfFailing() {
    if (!m_always.isEmpty()) throw std::runtime_error(m_always.toStdString());
    if (!m_failure.isEmpty()) {
      const QString message = std::exchange(m_failure, QString());
      throw std::runtime_error(message.toStdString());
    }
  }

  QHash<QString, QString> m_values;
  QString m_failure;
  QString m_always;
};

}  // namespace zelk::testing
