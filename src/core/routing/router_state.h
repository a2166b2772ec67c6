#pragma once
#include <QMap>
#include <QString>

namespace zelk {

// What a route sees of the location being opened.
struct RouterState {
  // The whole location, query included.
  QString location;
  QString path;
  // Filled once a route pattern matched; empty for the top-level redirect.
  QMap<QString, QString> pathParameters;
  QMap<QString, QString> queryParameters;
};

}  // namespace zelk
