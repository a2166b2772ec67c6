#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

namespace zelk::testing {

// Sets or removes environment variables of this process (and so of the
// programs it starts) until it goes out of scope, then puts back what was
// there.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
      if (it->second) {
        qputenv(it->first.constData(), *it->second);
      } else {
        qunsetenv(it->first.constData());
      }
    }
  }

  ScopedEnvironment& set(const char* name, const QByteArray& value) {
    save(name);
    qputenv(name, value);
    return *this;
  }
  ScopedEnvironment& unset(const char* name) {
    save(name);
    qunsetenv(name);
    return *this;
  }

 private:
  void save(const char* name) {
    m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
  }

  QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

}  // namespace zelk::testing
