#pragma once
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace zelk {

// A location text such as "/scene?id=a%20b&title=Intro": the path as written
// and the query, whose parameters are read percent-decoded ("+" counts as a
// blank, as in form encoding). A fragment is dropped.
class RouteLocation {
 public:
  static RouteLocation parse(const QString& text);
  // Builds a location from a path and decoded query pairs, encoding every
  // character of the pairs that could change how the query reads back.
  static RouteLocation build(const QString& path, const QList<std::pair<QString, QString>>& query);

  const QString& path() const { return m_path; }
  // The raw query after "?", empty when there is none.
  const QString& query() const { return m_query; }
  // Decoded parameters; a key given twice keeps its last value.
  QMap<QString, QString> queryParameters() const;
  std::optional<QString> queryParameter(const QString& name) const;

  // Path plus "?" and the query when there is one. Two locations are the same
  // location when these texts are equal.
  QString text() const;

 private:
  QString m_path;
  QString m_query;
};

}  // namespace zelk
