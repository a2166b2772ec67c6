#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace zelk {

// Where a match lies in the scanned text, in UTF-16 code units.
struct SecretMatch {
  qsizetype start = 0;
  qsizetype length = 0;

  bool operator==(const SecretMatch&) const = default;
};

// Finds text that looks like a credential: API keys and tokens of well-known
// services, private-key blocks and JSON Web Tokens. Pure; the patterns are
// compiled once for the process, and a scan takes time linear in the text.
class SecretScanner {
 public:
  // Every match of every pattern: all matches of the first pattern in order
  // of position, then those of the second, and so on. A text that matches
  // twice, or under two patterns, is listed each time.
  QStringList scan(const QString& text) const;
  // The same matches as `scan`, in the same order, as positions.
  std::vector<SecretMatch> matches(const QString& text) const;
};

}  // namespace zelk
