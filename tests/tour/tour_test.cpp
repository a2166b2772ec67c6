// The screenshot tour: every route of the table opened offscreen in the light
// and the dark theme, one PNG each in $ZELK_TOUR_DIR (a temporary folder when
// unset), followed by the states of the frame screens that no route reaches
// on its own. A route fails the tour when it throws, ends on the router's
// failure page or draws next to nothing.
//
// Extending it: a route whose pattern has a new ":name" needs a sample value
// in sampleParameters(); data a screen shows comes from the fixture (the
// projects root holds one project, "Saga"); a state worth a picture becomes
// a TourScene in scenes().
#include "app/bootstrap/bootstrap_gate.h"
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_error_page.h"
#include "app/router/router_view.h"
#include "app/shell/zelk_app_shell.h"
#include "core/diagnostics/error_hooks.h"
#include "core/persistence/project_session_lock.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "features/settings/presentation/settings_hub_screen.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/presentation/storage_locations_screen.h"
#include "shell/shell_fixture.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <iostream>

namespace zelk {
namespace {

using testing::blockingWait;
using testing::waitUntil;

constexpr QSize kWindowSize(1280, 720);
// Below this share of pixels that differ from the most common colour, a
// picture counts as an empty area.
constexpr double kMinimumInkShare = 0.001;

struct TourScene {
  QString name;
  std::function<QWidget*()> make;
  // The scene is ready to be taken when this holds.
  std::function<bool(QWidget*)> ready = [](QWidget*) { return true; };
  // Runs once the picture is taken.
  std::function<void()> after = [] {};
};

// Every second pixel of every second line is enough to tell a page from an
// empty area, and keeps the tour quick.
double inkShare(const QImage& image) {
  QHash<QRgb, int> counts;
  int total = 0;
  for (int y = 0; y < image.height(); y += 2) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); x += 2, ++total) ++counts[line[x]];
  }
  int most = 0;
  for (int count : counts) most = std::max(most, count);
  return total == 0 ? 0 : double(total - most) / total;
}

QString slug(const QString& text) {
  QString out;
  for (const QChar c : text) out += c.isLetterOrNumber() ? c : QChar('-');
  while (out.startsWith('-')) out.remove(0, 1);
  return out.isEmpty() ? QStringLiteral("root") : out;
}


class Tour : public testing::ShellTest {
 protected:
  Tour() {
    if (qEnvironmentVariableIsSet("ZELK_TOUR_DIR")) {
      m_folder = qEnvironmentVariable("ZELK_TOUR_DIR");
    } else {
      m_temporary.setAutoRemove(false);
      m_folder = m_temporary.path();
    }
    m_project = createPackage().projectId();
  }
  ~Tour() override { ZelkThemeContext::instance().reset(); }

  // Every app shell on screen has finished opening its project.
  bool settled(QWidget* root) {
    for (ZelkAppShell* shell : root->findChildren<ZelkAppShell*>()) {
      if (!shell->projectId()) continue;
      if (std::holds_alternative<ProjectOpening>(shell->state())) return false;
      if (std::holds_alternative<ProjectOpenIdle>(shell->state()) && openProjectId() != shell->projectId()) {
        return false;
      }
    }
    return true;
  }

  QMap<QString, QString> sampleParameters() const {
    return {{QStringLiteral("projectId"), m_project}, {QStringLiteral("id"), QStringLiteral("sample-asset")}};
  }

  // A location the pattern matches, or an error text.
  std::optional<QString> sampleLocation(const QString& pattern, QString& error) const {
    QStringList segments = pattern.split('/');
    for (QString& segment : segments) {
      if (!segment.startsWith(':')) continue;
      const QString name = segment.mid(1);
      if (!sampleParameters().contains(name)) {
        error = QStringLiteral("no sample value for :") + name;
        return std::nullopt;
      }
      segment = sampleParameters().value(name);
    }
    return segments.join('/');
  }

  std::vector<TourScene> scenes() {
    const auto shellIn = [this](const QString& id, const char* kind) {
      return [this, id, kind](QWidget* root) {
        auto* shell = qobject_cast<ZelkAppShell*>(root);
        return shell != nullptr && shell->projectId() == id && [&] {
          const ProjectOpenState& state = shell->state();
          if (QLatin1String(kind) == "opening") return std::holds_alternative<ProjectOpening>(state);
          if (QLatin1String(kind) == "locked") return std::holds_alternative<ProjectOpenLocked>(state);
          return std::holds_alternative<ProjectOpenFailed>(state);
        }();
      };
    };
    const QString loading = createPackage().projectId();
    const QString locked = createPackage().projectId();
    const QString failed = createPackage().projectId();
    manager->holds.insert(loading, Completer<void>());
    manager->locked.insert(locked);
    manager->failures.insert(failed, [] { return std::make_exception_ptr(ProjectSessionBusyException("held")); });
    const auto shellFor = [this](const QString& id) {
      return [this, id]() -> QWidget* { return new ZelkAppShell(*container, *router, {}, {}, id); };
    };
    return {
        {"bootstrap-safe",
         [] { return new BootstrapGate({StartupMode::safe, 2, false}, [] { return nullptr; }, [] {}); }},
        {"bootstrap-recovery",
         [] { return new BootstrapGate({StartupMode::recovery, 4, true}, [] { return nullptr; }, [] {}); }},
        // Released at once: the controller opens one project at a time.
        {"app-shell-loading", shellFor(loading), shellIn(loading, "opening"),
         [this, loading] { manager->holds.value(loading).complete(); }},
        {"app-shell-locked", shellFor(locked), shellIn(locked, "locked")},
        {"app-shell-failed", shellFor(failed), shellIn(failed, "failed")},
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
         [this]() -> QWidget* {
           auto* screen = new StorageLocationsScreen(*container);
           screen->findChild<QLineEdit*>(QStringLiteral("storage-probe-field"))->setText(QDir::tempPath());
           screen->findChild<QPushButton*>(QStringLiteral("storage-probe-run"))->click();
           return screen;
         }},
    };
  }

  // Saves the picture; an empty string when it is fine, else what is wrong.
  QString take(QWidget* widget, const QString& theme, const QString& name) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(m_folder + '/' + theme);
    if (!image.save(m_folder + '/' + theme + '/' + name + ".png")) return QStringLiteral("the picture was not saved");
    if (inkShare(image) < kMinimumInkShare) return QStringLiteral("an empty area");
    return {};
  }

  QString m_folder;
  QTemporaryDir m_temporary;
  QString m_project;
};

TEST_F(Tour, EveryRouteAndFrameStateInLightAndDark) {
  const AppRouteContext context{container.get(), {}};
  std::cout << "Tour pictures: " << m_folder.toStdString() << std::endl;
  for (const auto& [theme, data] : {std::pair{QStringLiteral("light"), lightTheme(ZelkThemeVariant::zelkPurple)},
                                    std::pair{QStringLiteral("dark"), darkTheme(ZelkThemeVariant::zelkPurple)}}) {
    ZelkThemeContext::instance().apply(data);
    const std::vector<AppRoute> table = appRoutes(context);
    for (std::size_t index = 0; index < table.size(); ++index) {
      const QString pattern = table[index].pattern.text();
      SCOPED_TRACE((theme + ' ' + pattern).toStdString());
      QString error;
      const std::optional<QString> location = sampleLocation(pattern, error);
      ASSERT_TRUE(location.has_value()) << error.toStdString();

      AppRouterConfig config;
      config.routes = appRoutes(context);
      config.initialLocation = *location;
      AppRouter tourRouter(std::move(config));
      RouterView view;
      view.resize(kWindowSize);
      try {
        view.setRouter(&tourRouter);
        view.show();
        ASSERT_TRUE(waitUntil([&] { return settled(&view); }));
        testing::drainEvents();
      } catch (...) {
        ADD_FAILURE() << "threw: " << errorText(std::current_exception()).toStdString();
        continue;
      }
      ASSERT_NE(tourRouter.currentPage(), nullptr);
      EXPECT_FALSE(tourRouter.currentPage()->isFailure()) << tourRouter.currentPage()->error.toStdString();
      QWidget* page = view.currentPageWidget();
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(qobject_cast<RouterErrorPage*>(page), nullptr);
      const QString name = QStringLiteral("%1-%2").arg(index + 1, 3, 10, QChar('0')).arg(slug(pattern));
      const QString problem = take(&view, theme, name);
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
      view.setRouter(nullptr);
    }
    // The state being shown is settled before the next theme, so every scene
    // starts afresh.
    blockingWait(container->notifier(projectSessionProvider)->closeProject());
  }

  for (const auto& [theme, data] : {std::pair{QStringLiteral("light"), lightTheme(ZelkThemeVariant::zelkPurple)},
                                    std::pair{QStringLiteral("dark"), darkTheme(ZelkThemeVariant::zelkPurple)}}) {
    ZelkThemeContext::instance().apply(data);
    for (const TourScene& scene : scenes()) {
      SCOPED_TRACE((theme + ' ' + scene.name).toStdString());
      std::unique_ptr<QWidget> widget(scene.make());
      widget->resize(kWindowSize);
      widget->show();
      ASSERT_TRUE(waitUntil([&] { return scene.ready(widget.get()); }));
      testing::drainEvents();
      const QString problem = take(widget.get(), theme, QStringLiteral("scene-") + scene.name);
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
      scene.after();
    }
    manager->holds.clear();
  }
}

}  // namespace
}  // namespace zelk
