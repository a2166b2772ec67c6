// "/account/cloud-center" through the real route table inside the desktop
// shell, for a guest and for a signed-in account: the overview poster at
// its design size, a smaller and two wider windows, and the Security tab in
// each of its layouts (wide frame, the drawer open, collapsed rail, top
// navigation, and the mobile page with a connector's details open), and
// the overview and the Security tab while the project's figures load and
// after they failed.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/router_view.h"
#include "core/auth/auth_controller.h"
#include "features/account/presentation/account_cloud_center_screen.h"
#include "features/account/presentation/operational_metrics_cards.h"
#include "core/auth/auth_providers.h"
#include "core/errors.h"
#include "core/security/credential_store_provider.h"
#include "features/connectors/application/connector_providers.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "shell/shell_tour_fixture.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"
#include "support/async/held_provider.h"

#include <QAbstractButton>
#include <QScrollArea>

namespace zelk::testing {
namespace {

// Builds one tour scene for each pairing of a shot with a provider container, and registers the
// list at the end under "account_centre". The fixture holds the containers, which differ in their
// session and in how the project's figures load. Each scene carries its name and three callbacks:
// the first builds a router view on the container and frames it, the second is a check that clicks
// once and reports true on a later call, and the last detaches the router. The callbacks of one
// scene share a small heap state, because the view exists only after the first of them has run.
AuthSession tourSignedIn() {
  return AuthSession(AuthStatus::authenticated, QStringLiteral("Rani Wulandari"), QStringLiteral("github"),
                     {QStringLiteral("google")}, QStringLiteral("u-7"), QStringLiteral("rani@example.com"));
}

// One container per session, as the app starts with it.
struct AccountCentreTour : TourFixture {
  // Each call makes its own credential store and preferences, so nothing a scene writes there
  // reaches another container. Without a metrics override the figures provider keeps its own
  // definition.
  static std::unique_ptr<ProviderContainer> containerFor(AuthSession session,
                                                        std::optional<ProviderOverride> metrics = std::nullopt) {
    std::vector<ProviderOverride> overrides{
        initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(std::move(session))),
        credentialStoreProvider.overrideWithValue(
            std::static_pointer_cast<CredentialStore>(std::make_shared<InMemoryCredentialStore>())),
        themePreferenceStoreProvider.overrideWithValue(
            std::make_shared<UserPreferencesThemePreferenceStore>(std::make_shared<FakePreferences>())),
    };
    if (metrics) overrides.push_back(*metrics);
    return std::make_unique<ProviderContainer>(std::move(overrides));
  }
  // The held load is released and the events drained in the destructor body, while the containers
  // still exist; members are destroyed only after the body has run.
  ~AccountCentreTour() override {
    heldMetrics.release();
    drainEvents();
  }
  // Must stay declared above metricsLoading: members are initialised in declaration order, and
  // that container's initialiser calls heldMetrics.overriding().
  HeldLoad<std::optional<AccountOperationalMetrics>> heldMetrics;
  std::unique_ptr<ProviderContainer> guest = containerFor(AuthSession::guest());
  std::unique_ptr<ProviderContainer> signedIn = containerFor(tourSignedIn());
  std::unique_ptr<ProviderContainer> metricsLoading =
      containerFor(tourSignedIn(), heldMetrics.overriding(accountOperationalMetricsProvider));
  std::unique_ptr<ProviderContainer> metricsFailed = containerFor(
      tourSignedIn(), failingLoad(accountOperationalMetricsProvider,
                                  StateError(QStringLiteral("The project database could not be read: disk I/O error"))));
};

// Searches all descendants of root, but not root itself, and returns null while there is no such
// screen.
AccountCloudCenterScreen* centreIn(QWidget* root) { return root->findChild<AccountCloudCenterScreen*>(); }

std::vector<TourScene> accountCentreScenes(AccountCentreTour& tour) {
  struct Shot {
    const char* tab;
    QSize size;
    const char* extra;  // "drawer", "details", "figures", "drawer-figures" or ""
  };
  const Shot shots[] = {
      {"overview", {1536, 1024}, ""}, {"overview", {1280, 800}, ""},  {"overview", {2150, 1024}, ""},
      {"overview", {1920, 1080}, ""}, {"security", {1920, 1080}, ""}, {"security", {1300, 860}, "drawer"},
      {"security", {1000, 800}, ""},  {"security", {700, 900}, ""},   {"security", {400, 820}, "details"}};
  std::vector<TourScene> scenes;
  // Captures scenes by reference since it runs only inside this function. The callbacks it stores
  // outlive the call and so capture by value.
  const auto add = [&scenes](const QString& who, ProviderContainer* providers, const Shot& shot) {
    // A guest on the security tab at 1300 by 860 with "drawer" gives
    // "account-centre-guest-security-1300x860-drawer"; with an empty extra the last placeholder
    // vanishes along with its hyphen.
    const QString name = QStringLiteral("account-centre-%1-%2-%3x%4%5")
                             .arg(who, QString::fromLatin1(shot.tab))
                             .arg(shot.size.width())
                             .arg(shot.size.height())
                             .arg(*shot.extra ? QLatin1Char('-') + QLatin1String(shot.extra) : QString());
    const QString extra = QString::fromLatin1(shot.extra);
    const QString location = QStringLiteral("/account/cloud-center?tab=") + QLatin1String(shot.tab);
    // Shared rather than a plain captured bool, so the flag survives between calls and across
    // copies of the callback.
    auto acted = std::make_shared<bool>(false);
    // Filled by the builder and read by the last callback. The QPointer turns null if the view is
    // destroyed first.
    auto shown = std::make_shared<QPointer<RouterView>>();
    scenes.push_back(
        {name,
         [providers, location, size = shot.size, shown] {
           AppRouteContext context;
           context.providers = providers;
           AppRouterConfig config;
           config.routes = appRoutes(context);
           config.initialLocation = location;
           auto* view = new RouterView;
           view->setRouter(new AppRouter(std::move(config), view));
           *shown = view;
           return inFrame(view, size);
         },
         [extra, acted](QWidget* root) {
           AccountCloudCenterScreen* centre = centreIn(root);
           if (centre == nullptr || !centre->isVisible()) return false;
           if (*acted) {
             // The summary's figures at its foot, scrolled into view.
             if (!extra.contains(QLatin1String("figures"))) return true;
             // In "drawer-figures" the cards can come into view only after the drawer click, so
             // this returns false until they are visible.
             auto* figures = centre->findChild<account::OperationalMetricsCards*>();
             if (figures == nullptr || !figures->isVisible()) return false;
             // Climbs to the nearest enclosing scroll area and stops there, leaving outer ones
             // where they are.
             for (QWidget* up = figures->parentWidget(); up != nullptr; up = up->parentWidget()) {
               if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                 scroll->ensureWidgetVisible(figures, 0, 0);
                 break;
               }
             }
             return true;
           }
           *acted = true;
           // A substring test, so that "drawer" and "drawer-figures" both open the drawer;
           // "details" needs an exact match.
           if (extra.contains(QLatin1String("drawer"))) {
             if (auto* toggle = centre->findChild<QAbstractButton*>(QStringLiteral("account-center-drawer-toggle"))) {
               toggle->click();
             }
           } else if (extra == QLatin1String("details")) {
             if (auto* tile = centre->findChild<QAbstractButton*>(QStringLiteral("account-provider-details-dropbox"))) {
               tile->click();
             }
           }
           // Never true on the pass that clicked, so the click can take effect before the scene
           // counts as ready.
           return false;
         },
         [shown] {
           if (RouterView* view = *shown) view->setRouter(nullptr);
         }});
  };
  // Nine shots for each of the two sessions, and three for each of the two figure states below,
  // give 24 scenes.
  for (const Shot& shot : shots) add(QStringLiteral("guest"), tour.guest.get(), shot);
  for (const Shot& shot : shots) add(QStringLiteral("signed-in"), tour.signedIn.get(), shot);
  // The project's figures on their way and failed: the poster, the wide
  // frame's summary rail and the drawer's.
  const Shot figures[] = {{"overview", {1536, 1024}, ""},
                          {"security", {1920, 1080}, "figures"},
                          {"security", {1300, 860}, "drawer-figures"}};
  for (const Shot& shot : figures) add(QStringLiteral("metrics-loading"), tour.metricsLoading.get(), shot);
  for (const Shot& shot : figures) add(QStringLiteral("metrics-failed"), tour.metricsFailed.get(), shot);
  return scenes;
}

const TourScenes<AccountCentreTour> kAccountCentreScenes("account_centre", accountCentreScenes);

}  // namespace
}  // namespace zelk::testing
