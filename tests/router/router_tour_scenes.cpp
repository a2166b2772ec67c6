// Every route of the table opened at a sample location, its picture named
// by its place in the table and its pattern. A route fails the tour when it
// throws, ends on the router's failure page or draws next to nothing.
//
// A route whose pattern has a new ":name" needs a sample value in
// kSampleParameters.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_error_page.h"
#include "app/router/router_view.h"
#include "shell/shell_tour_fixture.h"

#include <QPointer>

namespace zelk::testing {
namespace {

QString slug(const QString& text) {
  QString out;
  for (const QChar c : text) out += c.isLetterOrNumber() ? c : QChar('-');
  while (out.startsWith('-')) out.remove(0, 1);
  return out.isEmpty() ? QStringLiteral("root") : out;
}

// Every app shell on screen has finished opening its project.
bool settled(ShellTour& tour, QWidget* root) {
  for (ZelkAppShell* shell : root->findChildren<ZelkAppShell*>()) {
    if (!shell->projectId()) continue;
    if (std::holds_alternative<ProjectOpening>(shell->state())) return false;
    if (std::holds_alternative<ProjectOpenIdle>(shell->state()) && tour.openProjectId() != shell->projectId()) {
      return false;
    }
  }
  return true;
}

std::vector<TourScene> routeScenes(ShellTour& tour) {
  const QMap<QString, QString> samples{{QStringLiteral("projectId"), tour.project},
                                       {QStringLiteral("id"), QStringLiteral("sample-asset")}};
  AppRouteContext context;
  context.providers = tour.container.get();
  const std::vector<AppRoute> table = appRoutes(context);
  std::vector<TourScene> scenes;
  for (std::size_t index = 0; index < table.size(); ++index) {
    const QString pattern = table[index].pattern.text();
    QStringList segments = pattern.split('/');
    for (QString& segment : segments) {
      if (!segment.startsWith(':')) continue;
      if (!samples.contains(segment.mid(1))) ADD_FAILURE() << "no sample value for " << segment.toStdString();
      segment = samples.value(segment.mid(1));
    }
    const QString location = segments.join('/');
    auto shown = std::make_shared<QPointer<RouterView>>();
    scenes.push_back(
        {QStringLiteral("%1-%2").arg(index + 1, 3, 10, QChar('0')).arg(slug(pattern)),
         [context, location, shown] {
           AppRouterConfig config;
           config.routes = appRoutes(context);
           config.initialLocation = location;
           auto* view = new RouterView;
           view->setRouter(new AppRouter(std::move(config), view));
           *shown = view;
           return view;
         },
         [&tour](QWidget* root) { return settled(tour, root); },
         [shown, pattern] {
           RouterView* view = *shown;
           ASSERT_NE(view, nullptr);
           const RouterPage* page = view->router()->currentPage();
           ASSERT_NE(page, nullptr) << pattern.toStdString();
           EXPECT_FALSE(page->isFailure()) << pattern.toStdString() << ": " << page->error.toStdString();
           EXPECT_NE(view->currentPageWidget(), nullptr) << pattern.toStdString();
           EXPECT_EQ(qobject_cast<RouterErrorPage*>(view->currentPageWidget()), nullptr) << pattern.toStdString();
           view->setRouter(nullptr);
         }});
  }
  return scenes;
}

const TourScenes<ShellTour> kRoutes("routes", routeScenes, "");

}  // namespace
}  // namespace zelk::testing
