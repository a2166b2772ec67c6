#include "app/router/route_location.h"

#include <QUrl>

namespace zelk {

namespace {

QString decodeQueryComponent(QString component) {
  component.replace(QLatin1Char('+'), QLatin1Char(' '));
  return QUrl::fromPercentEncoding(component.toUtf8());
}

QString encodeQueryComponent(const QString& component) {
  return QString::fromLatin1(QUrl::toPercentEncoding(component));
}

}  // namespace

RouteLocation RouteLocation::parse(const QString& text) {
  RouteLocation location;
  QString rest = text;
  const qsizetype hash = rest.indexOf(QLatin1Char('#'));
  if (hash >= 0) rest.truncate(hash);
  const qsizetype question = rest.indexOf(QLatin1Char('?'));
  if (question < 0) {
    location.m_path = rest;
  } else {
    location.m_path = rest.left(question);
    location.m_query = rest.mid(question + 1);
  }
  return location;
}

RouteLocation RouteLocation::build(const QString& path, const QList<std::pair<QString, QString>>& query) {
  RouteLocation location;
  location.m_path = path;
  QStringList pairs;
  for (const auto& [key, value] : query) pairs << encodeQueryComponent(key) + QLatin1Char('=') + encodeQueryComponent(value);
  location.m_query = pairs.join(QLatin1Char('&'));
  return location;
}

QMap<QString, QString> RouteLocation::queryParameters() const {
  QMap<QString, QString> parameters;
  for (const QString& pair : m_query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    if (equals < 0) {
      parameters.insert(decodeQueryComponent(pair), QString());
    } else {
      parameters.insert(decodeQueryComponent(pair.left(equals)), decodeQueryComponent(pair.mid(equals + 1)));
    }
  }
  return parameters;
}

std::optional<QString> RouteLocation::queryParameter(const QString& name) const {
  const QMap<QString, QString> parameters = queryParameters();
  const auto found = parameters.constFind(name);
  if (found == parameters.constEnd()) return std::nullopt;
  return *found;
}

QString RouteLocation::text() const {
  return m_query.isEmpty() ? m_path : m_path + QLatin1Char('?') + m_query;
}

}  // namespace zelk
