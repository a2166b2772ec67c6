#include "app/shell/shell_navigation.h"

#include "app/modules/module_catalog.h"
#include "app/navigation/navigation_history_controller.h"
#include "app/router/app_router.h"
#include "app/router/route_location.h"
#include "app/router/router_view.h"

#include <QHash>

namespace zelk {

AppRouter* routerAbove(const QWidget* widget) {
  for (const QWidget* ancestor = widget; ancestor != nullptr; ancestor = ancestor->parentWidget()) {
    if (const auto* view = qobject_cast<const RouterView*>(ancestor)) return view->router();
  }
  return nullptr;
}

std::optional<QString> desktopNavigationLocation(const QString& key, bool projectOpen) {
  static const QHash<QString, QString> always{
      {QStringLiteral("dashboard"), QStringLiteral("/dashboard")},
      {QStringLiteral("novels"), QStringLiteral("/projects")},
      {QStringLiteral("search"), QStringLiteral("/assets")},
      {QStringLiteral("assets"), QStringLiteral("/assets")},
      {QStringLiteral("tasks"), QStringLiteral("/tasks")},
      {QStringLiteral("ai"), QStringLiteral("/ai-studio")},
      {QStringLiteral("ai-image-generator"), QStringLiteral("/ai/image-generator")},
      {QStringLiteral("ai-video-generator"), QStringLiteral("/ai/video-generator")},
      {QStringLiteral("content-capabilities"), QStringLiteral("/content-capabilities")},
      {QStringLiteral("account-cloud"), QStringLiteral("/account/cloud-center")},
      {QStringLiteral("modules"), QStringLiteral("/modules")},
      {QStringLiteral("settings"), QStringLiteral("/settings")},
      {QStringLiteral("keyboard-shortcuts"), QStringLiteral("/keyboard-shortcuts")},
      {QStringLiteral("about"), QStringLiteral("/about")},
  };
  static const QHash<QString, QString> withProject{
      {QStringLiteral("backup-export"), QStringLiteral("/project-backups")},
      {QStringLiteral("bible"), QStringLiteral("/bible")},
      {QStringLiteral("resilience"), QStringLiteral("/project-diagnostics")},
  };
  if (const auto found = always.constFind(key); found != always.constEnd()) return *found;
  if (const auto found = withProject.constFind(key); found != withProject.constEnd()) {
    return projectOpen ? *found : QStringLiteral("/projects");
  }
  return std::nullopt;
}

std::optional<QString> navigationLabelFor(const QString& location) {
  const QString path = RouteLocation::parse(location).path();
  if (path.startsWith(QStringLiteral("/studio/"))) return QStringLiteral("Studio");
  if (std::optional<QString> title = moduleCatalogTitle(path)) return title;
  static const QHash<QString, QString> fixed{
      {QStringLiteral("/dashboard"), QStringLiteral("Dashboard")},
      {QStringLiteral("/projects"), QStringLiteral("Projects")},
      {QStringLiteral("/projects/create"), QStringLiteral("New Project")},
      {QStringLiteral("/workspace"), QStringLiteral("Workspace")},
      {QStringLiteral("/modules"), QStringLiteral("All Modules")},
      {QStringLiteral("/settings"), QStringLiteral("Settings")},
      {QStringLiteral("/assets"), QStringLiteral("Assets")},
      {QStringLiteral("/bible"), QStringLiteral("Project Bible")},
      {QStringLiteral("/account/cloud-center"), QStringLiteral("Account & Cloud Center")},
  };
  if (const auto found = fixed.constFind(path); found != fixed.constEnd()) return *found;
  return std::nullopt;
}

void pushDistinctRoute(AppRouter& router, const QString& location) {
  if (router.currentLocation() == location) return;
  router.push(location);
}

void goBack(NavigationHistoryController& history, AppRouter& router) {
  const std::optional<QString> target = history.beginBack();
  if (!target) return;
  if (router.canPop()) {
    router.pop();
  } else {
    router.go(*target);
  }
}

}  // namespace zelk
