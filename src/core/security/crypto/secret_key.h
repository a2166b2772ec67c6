#pragma once
// A key derived from a passphrase. It has no text form on purpose, so that it
// cannot end up in a log, a notice or a test failure message.
#include <QByteArray>

namespace zelk {

class SecretKey {
 public:
  static constexpr int kLength = 32;

  // Throws ArgumentError unless the key has exactly 32 bytes.
  explicit SecretKey(QByteArray bytes);

  // A copy; changing it leaves the key as it is.
  QByteArray bytes() const { return QByteArray(m_bytes.constData(), m_bytes.size()); }

 private:
  QByteArray m_bytes;
};

}  // namespace zelk
