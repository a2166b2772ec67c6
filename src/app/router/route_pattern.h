#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelk {

// A path pattern such as "/studio/:projectId". It matches a whole path,
// segment by segment; a ":name" segment takes any one non-empty segment and
// hands it on percent-decoded.
class RoutePattern {
 public:
  // Throws ArgumentError for a pattern that does not start with "/", has an
  // empty parameter name or names a parameter twice.
  explicit RoutePattern(const QString& pattern);

  const QString& text() const { return m_text; }
  // The path parameters when the path matches, none otherwise.
  std::optional<QMap<QString, QString>> match(const QString& path) const;

 private:
  QString m_text;
  QStringList m_segments;
};

}  // namespace zelk
