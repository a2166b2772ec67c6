#pragma once
#include <QString>
#include <QStringList>

namespace zelk {

// Finds text that looks like a credential: API keys and tokens of well-known
// services, private-key blocks and JSON Web Tokens. Pure; the patterns are
// compiled once for the process.
class SecretScanner {
 public:
  // Every match of every pattern: all matches of the first pattern in order
  // of position, then those of the second, and so on. A text that matches
  // twice, or under two patterns, is listed each time.
  QStringList scan(const QString& text) const;
};

}  // namespace zelk
