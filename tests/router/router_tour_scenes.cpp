// Every route of the table opened at a sample location, its picture named
// by its place in the table and its pattern. A route fails the tour when it
// throws, ends on the router's failure page or draws next to nothing.
//
// A route whose pattern has a new ":name" needs a sample value in
// `samples`; a route that shows little without query values or project data
// gets them from sampleParameters().
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/route_location.h"
#include "app/router/router_error_page.h"
#include "app/router/router_view.h"
#include "bible/bible_tour_samples.h"
#include "core/time/clock.h"
#include "features/references/application/reference_import_service.h"
#include "project_store/persistence/project_session.h"
#include "references/reference_tour_samples.h"
#include "shell/shell_tour_fixture.h"
#include "timeline/timeline_tour_samples.h"

#include <QPointer>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

QString slug(const QString& text) {
  QString out;
  // Each character other than a letter or digit becomes a dash, and leading dashes are then
  // removed: /studio/:projectId gives studio--projectId, and / leaves nothing and becomes root.
  for (const QChar c : text) out += c.isLetterOrNumber() ? c : QChar('-');
  while (out.startsWith('-')) out.remove(0, 1);
  return out.isEmpty() ? QStringLiteral("root") : out;
}

// Every app shell on screen has finished opening its project.
bool settled(ShellTour& tour, QWidget* root) {
  for (ZelkAppShell* shell : root->findChildren<ZelkAppShell*>()) {
    // A shell without a project has nothing to wait for.
    if (!shell->projectId()) continue;
    if (std::holds_alternative<ProjectOpening>(shell->state())) return false;
    // Idle counts as settled when the tour already has this shell's project open. Otherwise the
    // opening has not begun yet, and the picture would be taken too early.
    if (std::holds_alternative<ProjectOpenIdle>(shell->state()) && tour.openProjectId() != shell->projectId()) {
      return false;
    }
  }
  return true;
}

// What a route is opened with beyond its pattern: query values, and data put
// in place before its picture and taken away after it.
struct RouteSample {
  QList<std::pair<QString, QString>> query;
  // The empty defaults let every scene call before and after without testing for a missing
  // function.
  std::function<void()> before = [] {};
  std::function<void()> after = [] {};
};

QMap<QString, RouteSample> sampleParameters(ShellTour& tour) {
  // Shared with the lambda that fills /references, so the folder lasts as long as a copy of that
  // lambda does. The two paths given to /references/compare are plain strings and keep nothing
  // alive themselves.
  auto pictures = std::make_shared<QTemporaryDir>();
  const QString reference = paintSamplePicture(pictures->filePath("reference.png"), 20, QStringLiteral("face"));
  const QString generated = paintSamplePicture(pictures->filePath("generated.png"), 35, QStringLiteral("generated"));
  // The library of the open project, over references imported as a user would.
  const auto openWithReferences = [&tour, pictures, reference] {
    // Held for the whole lambda, because the import service works on this session's database and
    // package folder.
    const std::shared_ptr<ProjectSession> session = tour.open(tour.project);
    ReferenceImportService service(session->database(), session->package().root(), SystemClock::instance());
    const struct {
      const char* name;
      ReferenceType type;
      int hue;
    } rows[] = {{"Ilse, three-quarter face", ReferenceType::face, 20},
                {"Ilse, travelling cloak", ReferenceType::wardrobe, 200},
                {"Ilse, full figure", ReferenceType::fullBody, 280},
                {"Harbour at dusk", ReferenceType::environment, 230}};
    // The index decides id, picture, primary flag and priority. Row 0 reuses the picture painted
    // above and is the primary one with priority 3; row 3 gets priority 0.
    int index = 0;
    for (const auto& row : rows) {
      const QString id = QStringLiteral("tour-reference-%1").arg(index);
      const QString path = index == 0 ? reference
                                      : paintSamplePicture(pictures->filePath(id + QStringLiteral(".png")), row.hue,
                                                           toText(row.type));
      // Waits for each import, so the rows are stored in order and all are in place before the
      // screen is built.
      blockingWait(service.importFile({.name = QString::fromUtf8(row.name),
                                       .ownerAssetId = QStringLiteral("ilse"),
                                       .primary = index == 0,
                                       .projectId = tour.project,
                                       .referenceId = id,
                                       .sourcePath = path,
                                       .type = row.type,
                                       .description = {},
                                       .priority = 3 - index}));
      ++index;
    }
  };
  // Undoes the opening done by the lambdas below, so a project opened for one route is not still
  // open for the next.
  const auto close = [&tour] { blockingWait(tour.container->notifier(projectSessionProvider)->closeProject()); };
  const auto openWithBible = [&tour] { seedBibleSample(tour.open(tour.project)->database(), tour.project); };
  const auto openWithScene = [&tour] { seedSceneSample(tour.open(tour.project)->database()); };
  // The keys are compared with the pattern's text as a whole, so a changed pattern in the route
  // table needs the same change here, or the route opens without its data.
  return {
      {QStringLiteral("/bible"), {{}, openWithBible, close}},
      {QStringLiteral("/references"), {{}, openWithReferences, close}},
      {QStringLiteral("/scene"),
       {{{QStringLiteral("id"), kTourSceneId}, {QStringLiteral("title"), kTourSceneTitle}}, openWithScene, close}},
      {QStringLiteral("/references/compare"),
       {{{QStringLiteral("reference"), reference}, {QStringLiteral("generated"), generated}}}},
  };
}

std::vector<TourScene> routeScenes(ShellTour& tour) {
  const QMap<QString, QString> samples{{QStringLiteral("projectId"), tour.project},
                                       {QStringLiteral("id"), QStringLiteral("sample-asset")}};
  const QMap<QString, RouteSample> routeSamples = sampleParameters(tour);
  AppRouteContext context;
  // A plain pointer that each scene copies with the context, so the tour's container has to
  // outlive the scenes.
  context.providers = tour.container.get();
  // Read here for the patterns alone; each scene builds its own table when it is opened.
  const std::vector<AppRoute> table = appRoutes(context);
  std::vector<TourScene> scenes;
  for (std::size_t index = 0; index < table.size(); ++index) {
    const QString pattern = table[index].pattern.text();
    // Splitting /studio/:projectId gives an empty first segment, studio and :projectId. Joining
    // them again after the replacement restores the leading slash.
    QStringList segments = pattern.split('/');
    for (QString& segment : segments) {
      if (!segment.startsWith(':')) continue;
      // Does not stop the loop: the segment becomes empty, and the remaining routes still get
      // their scenes.
      if (!samples.contains(segment.mid(1))) ADD_FAILURE() << "no sample value for " << segment.toStdString();
      segment = samples.value(segment.mid(1));
    }
    // A pattern without an entry gets a default sample, with no query and functions that do
    // nothing.
    const RouteSample sample = routeSamples.value(pattern);
    const QString location = RouteLocation::build(segments.join('/'), sample.query).text();
    // Links the scene's functions: the one that builds the view stores it here and the check reads
    // it later. The QPointer turns null if the view is destroyed in between.
    auto shown = std::make_shared<QPointer<RouterView>>();
    // The number starts at 1 and is padded to three digits, so the pictures sort in table order: a
    // pattern / at index 0 is named 001-root.
    scenes.push_back(
        {QStringLiteral("%1-%2").arg(index + 1, 3, 10, QChar('0')).arg(slug(pattern)),
         [context, location, shown, sample] {
           // Runs before the router exists, so the screen finds its project data when it is built.
           sample.before();
           AppRouterConfig config;
           config.routes = appRoutes(context);
           config.initialLocation = location;
           auto* view = new RouterView;
           // The router is a child of the view and is deleted with it.
           view->setRouter(new AppRouter(std::move(config), view));
           *shown = view;
           return view;
         },
         [&tour](QWidget* root) { return settled(tour, root); },
         [shown, pattern, sample] {
           RouterView* view = *shown;
           ASSERT_NE(view, nullptr);
           const RouterPage* page = view->router()->currentPage();
           ASSERT_NE(page, nullptr) << pattern.toStdString();
           EXPECT_FALSE(page->isFailure()) << pattern.toStdString() << ": " << page->error.toStdString();
           EXPECT_NE(view->currentPageWidget(), nullptr) << pattern.toStdString();
           EXPECT_EQ(qobject_cast<RouterErrorPage*>(view->currentPageWidget()), nullptr) << pattern.toStdString();
           // Detaches the router before after() closes the project, so the view no longer shows
           // the route while its data is taken away.
           view->setRouter(nullptr);
           sample.after();
         }});
  }
  return scenes;
}

// Passes routeScenes as a function instead of calling it, since the scenes need a ShellTour that
// does not exist yet when this constant is built.
const TourScenes<ShellTour> kRoutes("routes", routeScenes, "");

}  // namespace
}  // namespace zelk::testing
