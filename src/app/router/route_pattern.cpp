#include "app/router/route_pattern.h"

#include "core/errors.h"

#include <QSet>
#include <QUrl>

namespace zelk {

namespace {

// "/" has no segments; "/a/b" has "a" and "b"; a trailing "/" leaves an empty
// last segment, so "/a/" is not "/a".
QStringList segmentsOf(const QString& path) {
  if (path == QLatin1String("/")) return {};
  return path.mid(1).split(QLatin1Char('/'));
}

bool isParameter(const QString& segment) { return segment.startsWith(QLatin1Char(':')); }

}  // namespace

RoutePattern::RoutePattern(const QString& pattern) : m_text(pattern) {
  if (!pattern.startsWith(QLatin1Char('/'))) {
    throw ArgumentError(QStringLiteral("Route pattern must start with \"/\": ") + pattern);
  }
  m_segments = segmentsOf(pattern);
  QSet<QString> names;
  for (const QString& segment : m_segments) {
    if (!isParameter(segment)) continue;
    const QString name = segment.mid(1);
    if (name.isEmpty()) throw ArgumentError(QStringLiteral("Route pattern has an unnamed parameter: ") + pattern);
    if (names.contains(name)) {
      throw ArgumentError(QStringLiteral("Route pattern names the parameter ") + name + QStringLiteral(" twice: ") +
                          pattern);
    }
    names.insert(name);
  }
}

std::optional<QMap<QString, QString>> RoutePattern::match(const QString& path) const {
  if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
  const QStringList segments = segmentsOf(path);
  if (segments.size() != m_segments.size()) return std::nullopt;
  QMap<QString, QString> parameters;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const QString& expected = m_segments[i];
    if (isParameter(expected)) {
      if (segments[i].isEmpty()) return std::nullopt;
      parameters.insert(expected.mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
    } else if (segments[i] != expected) {
      return std::nullopt;
    }
  }
  return parameters;
}

}  // namespace zelk
