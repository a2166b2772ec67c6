/*
 * Turns a project id into a studio route: "a/b" gives "/studio/a%2Fb".
 */
#include "features/dashboard/presentation/dashboard_navigation.h"

#include <QUrl>

namespace zelk {

QString studioLocation(const QString& projectId) {
  return QStringLiteral("/studio/") + QString::fromLatin1(QUrl::toPercentEncoding(projectId));
}

}  // namespace zelk
