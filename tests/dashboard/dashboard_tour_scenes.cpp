// The dashboard over sample libraries at the widths its layout changes at
// (wide, 700–1099 and below 700), without projects, with a project list that
// failed to load, and with its create-character prompt; the settings hub and
// the storage screen after a probe.
#include "core/async/launch.h"
#include "core/images/cover_image_view.h"
#include "core/security/credential_store_provider.h"
#include "dashboard/dashboard_fixture.h"
#include "dashboard/hero_contrast.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/settings_hub_screen.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/presentation/storage_locations_screen.h"
#include "project_store/persistence/project_session_controller.h"
#include "shell/shell_tour_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace zelk::testing {
namespace {

// Covers are decoded on a worker; until one arrives its box is empty.
const TourLoading kCovers("dashboard covers", [](QWidget* page) {
  const QList<CoverImageView*> views = page->findChildren<CoverImageView*>();
  return std::any_of(views.begin(), views.end(), [](CoverImageView* view) {
    return view->isVisible() && !view->showsImage() && !view->showsFallbackImage();
  });
});
// The hero's invitation while the project list loads.
const TourLoading kHero("dashboard hero", [](QWidget* page) {
  const QList<QLabel*> titles = page->findChildren<QLabel*>(QStringLiteral("dashboard-hero-title"));
  return std::any_of(titles.begin(), titles.end(), [](QLabel* title) {
    return title->isVisible() && title->text() == QLatin1String("Loading your next chapter");
  });
});

// The veil under the hero's text is measured a turn after what lies under it
// changed.
const TourLoading kHeroScrim("dashboard hero scrim", [](QWidget* page) {
  const QList<QWidget*> scrims = page->findChildren<QWidget*>(QStringLiteral("dashboard-hero-scrim"));
  return std::any_of(scrims.begin(), scrims.end(),
                     [](QWidget* scrim) { return scrim->isVisible() && !scrim->property("measured").toBool(); });
});

struct Library {
  QTemporaryDir folder;
  std::shared_ptr<ListedProjects> listed = std::make_shared<ListedProjects>();
  FakeTimerSource timers;
  std::unique_ptr<ProviderContainer> providers;
};

void addSampleProjects(Library& library) {
  const char* names[] = {"The Salt Roads", "Ashes of Talvenor", "Lanterns Under Ice", "Kabut di Lembah",
                         "The Glass Orchard"};
  for (int i = 0; i < 5; ++i) {
    const QString id = QStringLiteral("sample-%1").arg(i);
    const QString package = library.folder.filePath(id + QStringLiteral(".zelkproject"));
    QDir().mkpath(package);
    std::optional<QString> cover;
    if (i != 3) {
      QImage image(400, 600, QImage::Format_RGB32);
      QPainter painter(&image);
      QLinearGradient gradient(0, 0, 400, 600);
      gradient.setColorAt(0, QColor::fromHsv(30 + i * 70, 120, 210));
      gradient.setColorAt(1, QColor::fromHsv(200 + i * 40, 180, 70));
      painter.fillRect(image.rect(), gradient);
      painter.setPen(QColor(255, 255, 255, 220));
      painter.setFont(QFont(QString(), 28, QFont::Bold));
      painter.drawText(image.rect().adjusted(30, 0, -30, -160), Qt::AlignCenter | Qt::TextWordWrap,
                       QString::fromUtf8(names[i]));
      painter.end();
      image.save(package + QStringLiteral("/cover.png"));
      cover = QStringLiteral("cover.png");
    }
    library.listed->projects.push_back(listedProject(
        id, QString::fromUtf8(names[i]), 20 - i, cover, package,
        i == 0 ? QStringLiteral("A salt merchant's daughter maps the roads her mother vanished on.") : QString()));
  }
}

// One novel with a pale cover, as paper and watercolour covers are: the
// hero's lines over it must read in either theme.
void addPaleCoverProject(Library& library) {
  const QString package = library.folder.filePath(QStringLiteral("pale.zelkproject"));
  QDir().mkpath(package);
  QImage image(400, 600, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 400, 600);
  gradient.setColorAt(0, QColor(0xfb, 0xf6, 0xe9));
  gradient.setColorAt(1, QColor(0xe6, 0xd8, 0xb8));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QColor(0x6b, 0x4f, 0x2a));
  painter.setFont(QFont(QString(), 30, QFont::Bold));
  painter.drawText(image.rect().adjusted(30, 0, -30, -160), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Paper Lanterns"));
  painter.end();
  image.save(package + QStringLiteral("/cover.png"));
  library.listed->projects.push_back(
      listedProject(QStringLiteral("pale"), QStringLiteral("Paper Lanterns"), 20, QStringLiteral("cover.png"),
                    package, QStringLiteral("A lantern maker's apprentice keeps the last light of a drowned city.")));
}

bool heroLinesRead(QWidget* root) {
  auto* scrim = root->findChild<QWidget*>(QStringLiteral("dashboard-hero-scrim"));
  if (scrim == nullptr || !scrim->property("measured").toBool() ||
      !tourStillLoading(root).isEmpty()) {
    return false;
  }
  const auto lines = heroLineContrasts(root);
  return lines.size() == 3 &&
         std::all_of(lines.begin(), lines.end(), [](const auto& line) { return line.second >= 4.5; });
}

// The dashboard over its own providers: an offline session, no AI keys,
// held carousel timers and the library `fill` makes; `session` shares a
// session manager over a projects root.
struct SessionSource {
  std::shared_ptr<ProjectSessionManager> manager;
  QString root;
};
QWidget* dashboardScene(QSize size, std::function<void(Library&)> fill, std::shared_ptr<Library> library = nullptr,
                        std::optional<SessionSource> session = std::nullopt) {
  if (!library) library = std::make_shared<Library>();
  if (fill) fill(*library);
  std::vector<ProviderOverride> overrides{
      projectPathsProvider.overrideWithValue(
          ProjectPaths::withRoot(session ? session->root : library->folder.filePath("root"))),
      initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(AuthSession::offline())),
      projectRepositoryProvider.overrideWithValue(library->listed),
      credentialStoreProvider.overrideWithValue(std::make_shared<InMemoryCredentialStore>()),
      heroCarouselTimerSourceProvider.overrideWithValue(&library->timers),
  };
  if (session) {
    overrides.push_back(projectSessionManagerProvider.overrideWithValue(session->manager));
    overrides.push_back(openProjectPackageFromSession());
  }
  library->providers = std::make_unique<ProviderContainer>(std::move(overrides));
  auto* frame = inFrame(new DashboardScreen(*library->providers, {}), size);
  QObject::connect(frame, &QObject::destroyed, [library] {});
  return frame;
}

std::vector<TourScene> dashboardScenes(ShellTour& tour) {
  // The create-character prompt needs an open project: the dashboard's
  // providers share the tour's session manager.
  struct Prompt {
    std::weak_ptr<Library> library;
    QPointer<QDialog> dialog;
  };
  auto prompt = std::make_shared<Prompt>();
  return {
      {"dashboard-sample-projects", [] { return dashboardScene({1920, 1080}, addSampleProjects); }},
      {"dashboard-medium", [] { return dashboardScene({1000, 720}, addSampleProjects); }},
      {"dashboard-narrow", [] { return dashboardScene({650, 720}, addSampleProjects); }},
      // Ready only once every line reads at 4.5:1 over the pixels under it.
      {"dashboard-hero-pale-cover", [] { return dashboardScene({1000, 720}, addPaleCoverProject); }, heroLinesRead},
      {"dashboard-hero-pale-cover-narrow", [] { return dashboardScene({650, 720}, addPaleCoverProject); },
       heroLinesRead},
      {"dashboard-no-projects", [] { return dashboardScene({1280, 720}, {}); }},
      {"dashboard-load-failed",
       [] {
         return dashboardScene({1280, 720}, [](Library& library) {
           library.listed->failure = QStringLiteral("projects.json is unreadable");
         });
       },
       [](QWidget* root) {
         auto* title = root->findChild<QLabel*>(QStringLiteral("dashboard-hero-title"));
         return title != nullptr && title->text() == QLatin1String("Your projects could not be loaded");
       }},
      {"dashboard-create-character-dialog",
       [&tour, prompt] {
         auto library = std::make_shared<Library>();
         QWidget* frame = dashboardScene({1280, 720}, addSampleProjects, library,
                                         SessionSource{tour.manager, tour.root()});
         prompt->library = library;
         blockingWait(library->providers->notifier(projectSessionProvider)->openProject(tour.project));
         return frame;
       },
       [prompt](QWidget* root) {
         auto* screen = root->findChild<DashboardScreen*>();
         if (screen == nullptr) return false;
         if (QDialog* dialog = screen->characterDialog()) {
           if (!dialog->isVisible()) return false;
           dialog->findChild<QLineEdit*>(QStringLiteral("dashboard-create-character-name"))
               ->setText(QStringLiteral("Naga Api"));
           prompt->dialog = dialog;
           return true;
         }
         // As the quick action's tile starts it (the tile is drawn through a
         // scaling view, out of reach of a click here).
         async::launch(screen->createCharacter());
         return false;
       },
       [prompt] {
         if (prompt->dialog) prompt->dialog->reject();
         drainEvents();
         if (auto library = prompt->library.lock()) {
           blockingWait(library->providers->notifier(projectSessionProvider)->closeProject());
         }
       }},
      // Settings: the hub with a project open, and the storage screen after a probe.
      {"settings-hub-with-project",
       [] {
         auto providers = std::make_shared<ProviderContainer>(
             std::vector<ProviderOverride>{currentProjectIdProvider.overrideWithValue(QStringLiteral("saga"))});
         auto* hub = new SettingsHubScreen(*providers, [](const QString&) {});
         hub->findChild<SettingsSection*>(QStringLiteral("settings-hub-sidebar"))->setExpanded(true);
         QObject::connect(hub, &QObject::destroyed, [providers] {});
         return hub;
       }},
      {"storage-locations-probed",
       [&tour]() -> QWidget* {
         auto* screen = new StorageLocationsScreen(*tour.container);
         screen->findChild<QLineEdit*>(QStringLiteral("storage-probe-field"))->setText(QDir::tempPath());
         screen->findChild<QPushButton*>(QStringLiteral("storage-probe-run"))->click();
         return screen;
       }},
  };
}

const TourScenes<ShellTour> kDashboard("dashboard", dashboardScenes);

}  // namespace
}  // namespace zelk::testing
