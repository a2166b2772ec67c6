// The account and cloud centre: how its focused area and rows are placed,
// which layout each size gets and what it shows, the section lists, the
// provider panels, the tab strip and search, and a journey through the real
// route table inside the desktop shell.
#include "app/router/app_router.h"
#include "app/router/app_routes.h"
#include "app/router/oauth_client_id_dialog.h"
#include "app/router/router_view.h"
#include "core/auth/auth_providers.h"
#include "core/platform/animation_preference.h"
#include "core/security/credential_store_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/user_preferences_theme_preference_store.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"
#include "features/account/domain/account_center_area_geometry.h"
#include "features/account/domain/account_center_navigation.h"
#include "features/account/presentation/account_center_frame_views.h"
#include "features/account/presentation/account_center_page.h"
#include "features/account/presentation/account_cloud_center_screen.h"
#include "features/account/presentation/account_overview_poster.h"
#include "features/account/presentation/account_provider_panels.h"
#include "features/connectors/application/connector_providers.h"
#include "features/connectors/domain/provider_connector_manifest.h"
#include "features/connectors/domain/provider_icon_registry.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_stack.h"
#include "support/async/blocking_wait.h"
#include "support/async/wait_until.h"
#include "support/fake_preferences.h"
#include "support/in_memory_credential_store.h"
#include "support/qt_printers.h"
#include "support/recording_announcer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zelk {
namespace {

using account::AccountCenterSearchDialog;
using testing::blockingWait;
using testing::drainEvents;
using testing::RecordingAnnouncer;

// Builds the account screen at fixed window sizes and checks its layout, texts, announcements and
// requested actions. centreProviders makes a container with a given session, in-memory credentials
// and preferences, and animations off; CentreRig puts one screen on it and records what the
// screen's actions and announcer were asked. Tests change something, call settle so that the
// provider load and queued events finish, and then look widgets up again by object name, since a
// rebuild may have replaced them. The geometry, navigation and panel tests call their functions
// without a screen, and the journey test puts the same kind of container behind the real routes.
std::unique_ptr<ProviderContainer> centreProviders(AuthSession session,
                                                   std::shared_ptr<testing::InMemoryCredentialStore> store = nullptr) {
  // Each container gets its own store unless the caller brings one, so no credentials pass from
  // one test to the next.
  if (!store) store = std::make_shared<testing::InMemoryCredentialStore>();
  return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      initialAuthSessionProvider.overrideWithValue(std::optional<AuthSession>(std::move(session))),
      credentialStoreProvider.overrideWithValue(std::static_pointer_cast<CredentialStore>(store)),
      themePreferenceStoreProvider.overrideWithValue(
          std::make_shared<UserPreferencesThemePreferenceStore>(std::make_shared<testing::FakePreferences>())),
      platformAnimationsDisabledProvider.overrideWith([](Ref) -> QCoro::Task<std::optional<bool>> { co_return true; }),
  });
}

// The screen alone, as the route builds it, with what its actions asked.
struct CentreRig {
  // The action callbacks keep this rig's address, so a rig has to stay where it was constructed.
  // The constructor returns only after the first settle, so a test starts with the connected
  // accounts loaded.
  explicit CentreRig(QSize size, const QString& tab = QStringLiteral("security"),
                     AuthSession session = AuthSession::guest())
      : providers(centreProviders(std::move(session))) {
    // The actions only note a prefix and their argument. Nothing navigates, so a click on the
    // billing tab gives "tab:billing" while the screen keeps the tab it was built with.
    AccountCloudCenterActions actions;
    actions.openTab = [this](const QString& slug) { calls << QStringLiteral("tab:") + slug; };
    actions.push = [this](const QString& location) { calls << QStringLiteral("push:") + location; };
    actions.addSignInMethod = [this] { calls << QStringLiteral("add-sign-in"); };
    actions.configureClientId = [this](const ProviderConnectorEntry& entry) {
      calls << QStringLiteral("configure:") + entry.providerId();
    };
    screen = new AccountCloudCenterScreen(*providers, tab, std::move(actions), &window);
    // The rig keeps its own share of the announcer, so the texts can be read and cleared while the
    // screen uses it.
    screen->setAnnouncer(announcer);
    window.resize(size);
    screen->setGeometry(QRect(QPoint(0, 0), size));
    window.show();
    settle();
  }
  // The screen is deleted by hand because members are destroyed in reverse order: calls and
  // announcer would be gone before the window deleted its child, while the screen's callbacks
  // still point at them.
  ~CentreRig() {
    delete screen;
    drainEvents();
  }
  // Waits for the connected accounts first and drains events second, so that widget updates
  // triggered by the load have run as well.
  void settle() {
    blockingWait(providers->future(accountConnectedProvidersProvider));
    drainEvents();
  }
  // Returns null when nothing below the screen has both this name and this type; a widget parented
  // to the window beside the screen is not found here.
  template <class T = QWidget>
  T* find(const QString& key) const {
    return screen->findChild<T*>(key);
  }
  // A missing label yields a marker with its key, so the comparison fails with a readable text and
  // no null pointer is followed.
  QString label(const QString& key) const {
    auto* shown = find<QLabel>(key);
    return shown ? shown->text() : QStringLiteral("<missing %1>").arg(key);
  }
  // Declared first and therefore destroyed last, because the screen holds a reference to it.
  std::unique_ptr<ProviderContainer> providers;
  QWidget window;
  AccountCloudCenterScreen* screen = nullptr;
  std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
  QStringList calls;
};

// Gives the rectangle in screen coordinates, which makes widgets with different parents
// comparable.
QRect inScreen(QWidget* widget, QWidget* screen) { return QRect(widget->mapTo(screen, QPoint(0, 0)), widget->size()); }

// Rows of the cards of a wrapped summary column, by their tops.
int summaryCardsPerRow(QWidget* column) {
  // A column without the cards container counts as 0, so an expectation of 1 or 2 fails cleanly.
  auto* cards = column->findChild<QWidget*>(QStringLiteral("account-center-summary-cards"));
  if (cards == nullptr) return 0;
  // Direct children only, because widgets inside a card would otherwise be counted as cards.
  const QList<QWidget*> shown = cards->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  int first = 0;
  // Counts the cards whose top equals the first card's: tops of 0, 0 and 90 give 2. With no cards
  // the loop body never runs, so front() is not called on an empty list.
  for (QWidget* card : shown) first += card->y() == shown.front()->y() ? 1 : 0;
  return first;
}

// Works on the placement functions with plain numbers, so exact limits can be tested without
// building a widget.
TEST(AccountCentreGeometry, FocusedAreaAndRowCards) {
  // The widths 1600 and 1300 fall into two different tiers; only the plan of the wider one anchors
  // in the cases below.
  const AccountCenterGridPlan wide = AccountCenterResponsiveGrid::resolve(1600);
  const AccountCenterGridPlan desktop = AccountCenterResponsiveGrid::resolve(1300);
  const std::optional<AccountCenterFrameLayout> frame =
      AccountCenterWideDesktopFrame::resolveReferenceVisual(900, 1500);
  // Anchoring starts at exactly 360 high on the wide tier. Without a height the usable height
  // falls back to the frame's content height, or to 900 when there is no frame either.
  const struct {
    const char* name;
    AccountCenterGridPlan plan;
    std::optional<AccountCenterFrameLayout> frame;
    std::optional<double> height;
    bool anchored;
    double usable;
  } plans[] = {
      {"wide, 359 high", wide, std::nullopt, 359, false, 359},
      {"wide, 360 high", wide, std::nullopt, 360, true, 360},
      {"desktop tier never anchors", desktop, std::nullopt, 2000, false, 2000},
      {"unbounded without a frame", wide, std::nullopt, std::nullopt, true, 900},
      {"unbounded with the frame's own height", wide, frame, std::nullopt, true, frame->contentHeight},
  };
  for (const auto& c : plans) {
    SCOPED_TRACE(c.name);
    const AccountFocusedAreaPlan plan = planAccountFocusedArea(c.plan, c.frame, c.height);
    EXPECT_EQ(plan.anchored, c.anchored);
    EXPECT_EQ(plan.usableHeight, c.usable);
    // Row heights must follow from the usable height, also where that is a fallback and no height
    // was given.
    EXPECT_EQ(plan.rowHeights, AccountCenterWideDesktopFrame::rowHeightsFor(c.usable));
  }
  // The first column count is 3 only when a frame is given; without one the wide tier has 5
  // throughout, and the desktop tier has 3.
  EXPECT_EQ(planAccountFocusedArea(wide, frame, 600).columns, (std::array<int, 3>{3, 5, 5}));
  EXPECT_EQ(planAccountFocusedArea(wide, std::nullopt, 600).columns, (std::array<int, 3>{5, 5, 5}));
  EXPECT_EQ(planAccountFocusedArea(desktop, std::nullopt, 600).columns, (std::array<int, 3>{3, 3, 3}));

  // Five cards, three to a row, sharing 300 high: rows of 3 and 2 after one gap.
  const AccountRowCardsLayout five = layoutAccountRowCards(5, 3, 922, {}, true, 300);
  // Stops here on a fallback, because the checks below index into the card list.
  ASSERT_FALSE(five.fallback);
  EXPECT_EQ(five.rows, 2);
  EXPECT_EQ(five.rowHeight, (300 - 11) / 2.0);
  EXPECT_EQ(five.rowOf, (QList<int>{0, 0, 0, 1, 1}));
  // The gap depends on the column alone: a card in the last of the three columns has 0 after it,
  // while the fifth card keeps 11 although no card follows it.
  EXPECT_EQ(five.spaceAfter, (QList<double>{11, 11, 0, 11, 11}));
  // Each column is (922 - 2 * 11) / 3 = 300 wide. The fourth card opens the second row, at a top
  // of 144.5 + 11 = 155.5, and the fifth starts at 300 + 11 = 311.
  EXPECT_EQ(five.cards[3], QRectF(0, 144.5 + 11, 300, 144.5));
  EXPECT_EQ(five.cards[4].left(), 311);

  // Three cards in 1000 leave 1000 - 22 = 978 to share, so 1.4 of 3.4 parts is about 402.7 and one
  // part about 287.6. Weights are ignored when their number differs from the card count or one of
  // them is 0: the widths are then equal, (1000 - 11) / 2 = 494.5 or 978 / 3 = 326.
  const struct {
    const char* name;
    int count;
    QList<double> weights;
    QList<double> widths;
  } weighted[] = {
      {"1.4 : 1 : 1", 3, {1.4, 1, 1}, {1400.0 * 978 / 3400, 1000.0 * 978 / 3400, 1000.0 * 978 / 3400}},
      {"another card count", 2, {1.4, 1, 1}, {494.5, 494.5}},
      {"a weight of 0", 3, {1.4, 0, 1}, {326, 326, 326}},
  };
  for (const auto& c : weighted) {
    SCOPED_TRACE(c.name);
    const AccountRowCardsLayout row = layoutAccountRowCards(c.count, 3, 1000, c.weights, true, 200);
    QList<double> widths;
    for (const QRectF& card : row.cards) widths << card.width();
    ASSERT_EQ(widths.size(), c.widths.size());
    // The expected widths are computed in another order than the layout may use, so the last bits
    // of the doubles can differ.
    for (int i = 0; i < widths.size(); ++i) EXPECT_NEAR(widths[i], c.widths[i], 1e-9) << i;
  }
  // Three to a row need 220 each plus two gaps, 682 in all: 681 falls back and 682 does not.
  EXPECT_TRUE(layoutAccountRowCards(3, 3, 3 * 220 + 2 * 11 - 1, {}, false, std::nullopt).fallback);
  EXPECT_FALSE(layoutAccountRowCards(3, 3, 3 * 220 + 2 * 11, {}, false, std::nullopt).fallback);
  // Five to a row get by with 200 each, so the limit is 1000 + 44 = 1044 and 1043 falls back.
  EXPECT_TRUE(layoutAccountRowCards(5, 5, 5 * 200 + 4 * 11 - 1, {}, false, std::nullopt).fallback);
  // Having no cards is a fallback too, however wide the row is.
  EXPECT_TRUE(layoutAccountRowCards(0, 3, 2000, {}, false, std::nullopt).fallback);
}

TEST(AccountCentreNavigation, TabsHighlightTheirSectionAndEntriesNeverReact) {
  // Several tabs may share a section, and an unknown slug ends at the same section as the overview
  // tab.
  const struct {
    const char* tab;
    const char* section;
  } cases[] = {{"security", "security_summary"},
               {"billing", "security_summary"},
               {"ai_providers", "quick_connect"},
               {"overview", "authentication"},
               {"connected_accounts", "connected_services"},
               {"no-such-tab", "authentication"}};
  for (const auto& c : cases) {
    EXPECT_EQ(AccountCenterNavigation::activeSectionFor(QString::fromLatin1(c.tab)), QString::fromLatin1(c.section))
        << c.tab;
  }
  // Goes through the real tab list, so a tab added later that leads to the activity log would be
  // caught here.
  for (const AccountCenterTab& tab : AccountCenterInformationArchitecture::tabs()) {
    EXPECT_NE(AccountCenterNavigation::activeSectionFor(tab.slug), QStringLiteral("activity_log"))
        << tab.slug.toStdString();
  }
  for (const auto form :
       {account::SectionListForm::left, account::SectionListForm::collapsedRail, account::SectionListForm::top}) {
    // The list comes back without a parent, so the test owns it. The left form is built 192 wide,
    // the two others with 52.
    std::unique_ptr<QWidget> list(account::accountSectionList(form, form == account::SectionListForm::left ? 192 : 52,
                                                              QStringLiteral("security_summary")));
    // The top form runs across the page and needs a real width to lay out; the other forms keep
    // the width they were built with.
    list->resize(form == account::SectionListForm::top ? 700 : list->width(), 500);
    list->show();
    drainEvents();
    QStringList active;
    // Walks every descendant, so a second highlighted widget would lengthen the list and fail the
    // comparison with a single name.
    for (QWidget* entry : list->findChildren<QWidget*>()) {
      if (entry->property("active").toBool()) active << entry->accessibleName();
      if (entry->objectName().startsWith(QLatin1String("account-section-"))) {
        EXPECT_EQ(entry->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(entry)) << "an entry does not react";
      }
    }
    EXPECT_EQ(active, QStringList{QStringLiteral("Security summary")});
    if (form == account::SectionListForm::collapsedRail) {
      // The rail's cells hold no label, which leaves the tooltip as the place where the section
      // name can be read.
      auto* cell = list->findChild<QWidget*>(QStringLiteral("account-section-activity_log"));
      EXPECT_EQ(cell->width(), 44);
      EXPECT_EQ(cell->toolTip(), QStringLiteral("Activity log"));
      EXPECT_TRUE(cell->findChildren<QLabel*>().isEmpty()) << "labels only as tooltips";
    }
  }
}

TEST(AccountCentrePanels, TilesMarksAndServices) {
  QStringList configured;
  // Captures the list by reference, so the list is declared before the panels that keep this
  // callback.
  const account::ConnectorAction configure = [&configured](const ProviderConnectorEntry& entry) {
    configured << entry.providerId();
  };
  // The empty third argument is the callback for opening details. Left empty, each tile gets a
  // Configure button; the mobile panel further down passes one and its tile has none.
  std::unique_ptr<QWidget> quick(account::quickConnectPanel(ProviderConnectorManifest::standard(), configure, {}, 1));
  std::unique_ptr<QWidget> developer(account::developerToolsPanel(ProviderConnectorManifest::standard(), configure, 1));
  for (const auto& [panel, count] : {std::pair{quick.get(), 5}, std::pair{developer.get(), 4}}) {
    const QList<account::ProviderTile*> tiles = panel->findChildren<account::ProviderTile*>();
    EXPECT_EQ(tiles.size(), count);
    for (account::ProviderTile* tile : tiles) {
      ASSERT_NE(tile->actionButton(), nullptr);
      EXPECT_EQ(tile->actionButton()->text(), QStringLiteral("Configure"));
      EXPECT_TRUE(tile->actionButton()->isEnabled());
    }
  }
  quick->findChild<account::ProviderTile*>(QStringLiteral("quick-connect-provider-dropbox"))->actionButton()->click();
  EXPECT_EQ(configured, QStringList{QStringLiteral("dropbox")});

  // An entry of the ai category with an API key: its tile offers no configuring even though the
  // same callback is passed in.
  const ProviderConnectorEntry ai({.providerId = QStringLiteral("openai"),
                                   .displayName = QStringLiteral("OpenAI"),
                                   .category = ProviderConnectorCategory::ai,
                                   .capabilities = {ProviderConnectorCapability::aiText},
                                   .authType = ProviderAuthType::apiKey,
                                   .permissions = {ProviderPermission::accountMetadata},
                                   .healthEndpoint = {}});
  account::ProviderTile aiTile(ai, configure, {}, 1);
  EXPECT_EQ(aiTile.actionButton()->text(), QStringLiteral("Not available"));
  EXPECT_FALSE(aiTile.actionButton()->isEnabled());
  // The limit is inclusive: at 1.3 the button still shares the line, and at 1.31 it moves to a
  // line of its own.
  EXPECT_FALSE(account::ProviderTile(ai, configure, {}, 1.3).buttonOnOwnLine());
  EXPECT_TRUE(account::ProviderTile(ai, configure, {}, 1.31).buttonOnOwnLine());

  QStringList opened;
  std::unique_ptr<QWidget> mobile(account::quickConnectPanel(
      ProviderConnectorManifest::standard(), configure,
      [&opened](const ProviderConnectorEntry& entry) { opened << entry.providerId(); }, 1));
  auto* drive = mobile->findChild<account::ProviderTile*>(QStringLiteral("quick-connect-provider-google_drive"));
  // With a details callback the tile has no button of its own; the details area takes the click,
  // and the spoken label says what it opens.
  EXPECT_EQ(drive->actionButton(), nullptr);
  EXPECT_EQ(drive->semanticsLabel(), QStringLiteral("Google Drive, Not connected, Open provider details"));
  EXPECT_EQ(drive->detailsArea()->accessibleName(), QStringLiteral("Provider details"));
  drive->detailsArea()->click();
  EXPECT_EQ(opened, QStringList{QStringLiteral("google_drive")});

  const struct {
    const char* id;
    double width;
    bool cloud;
    const char* name;
  } marks[] = {{"gemini", 50, false, "Gemini icon"},
               {"gitlab", 20, false, "GitLab icon"},
               {"onedrive", 20, true, "OneDrive icon unavailable"}};
  for (const auto& c : marks) {
    SCOPED_TRACE(c.id);
    const ProviderIconEntry icon = ProviderIconRegistry::standard().resolve(QString::fromLatin1(c.id));
    // The width is computed from the registry entry, while the mark is built from the id alone, so
    // both ways of resolving an icon are checked.
    EXPECT_EQ(account::providerMarkWidth(icon), c.width);
    std::unique_ptr<QWidget> mark(account::providerBrandMark(QString::fromLatin1(c.id)));
    EXPECT_EQ(account::providerMarkShowsCloudGlyph(mark.get()), c.cloud);
    EXPECT_EQ(mark->accessibleName(), QString::fromLatin1(c.name));
  }

  // OpenAI's mark is 1180 × 320: clamped to 50 wide.
  EXPECT_EQ(account::providerMarkWidth(ProviderIconRegistry::standard().resolve(QStringLiteral("openai"))), 50);

  std::unique_ptr<QWidget> empty(account::serviceSummaryList({}));
  // For an empty list the function returns the label itself and no container around it, which is
  // why the result is cast directly.
  EXPECT_EQ(qobject_cast<QLabel*>(empty.get())->text(),
            QStringLiteral("Connected services appear here after provider verification."));
}

TEST(AccountCentreScreen, LayoutsBySize) {
  {
    // Each size has its own block, so one rig and its window are gone before the next is built.
    CentreRig rig(QSize(1500, 900));
    EXPECT_EQ(rig.screen->layout(), AccountCloudCenterScreen::Layout::wideFrame);
    EXPECT_EQ(rig.find(QStringLiteral("account-center-breadcrumb")), nullptr);
    QWidget* main = rig.find(QStringLiteral("account-center-main-grid"));
    QWidget* rail = rig.find(QStringLiteral("account-center-right-rail"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->width(), 342);
    // Both x values are relative to the parent, so this difference is the gap only as long as the
    // two widgets share one.
    EXPECT_EQ(rail->x() - (main->x() + main->width()), 19);
    EXPECT_EQ(summaryCardsPerRow(rail), 1);
    EXPECT_EQ(rig.label(QStringLiteral("account-status-Mode")), QStringLiteral("Guest mode"));
    EXPECT_EQ(rig.label(QStringLiteral("account-status-Services")), QStringLiteral("0 of 11 connected"));
    EXPECT_EQ(rig.label(QStringLiteral("account-status-Remote")), QStringLiteral("Local data only"));
    QWidget* bar = rig.find(QStringLiteral("account-center-status-bar"));
    EXPECT_EQ(bar->height(), 40);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: the bar ends 12 above
    // the lower edge of the 900 high window.
    EXPECT_EQ(bar->geometry().bottom() + 1, 900 - 12);
  }
  {
    CentreRig rig(QSize(1300, 900));
    EXPECT_EQ(rig.screen->layout(), AccountCloudCenterScreen::Layout::desktopTablet);
    EXPECT_NE(rig.find(QStringLiteral("account-center-desktop-left-navigation")), nullptr);
    auto* toggle = rig.find<QAbstractButton>(QStringLiteral("account-center-drawer-toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show account summary"));
    // Measured with the drawer closed, as the base for the width expected once it is open.
    const int before = rig.find(QStringLiteral("account-center-adaptive-content"))->width();
    toggle->click();
    rig.settle();
    QWidget* drawer = rig.find(QStringLiteral("account-center-summary-drawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->width(), 349);
    EXPECT_EQ(drawer->geometry().right() + 1, 1300);
    EXPECT_EQ(summaryCardsPerRow(drawer), 1);
    // Closed, the page leaves the toggle its strip (40 less the page's 17 of
    // padding); open, the drawer takes its 349 from the whole content width.
    EXPECT_EQ(rig.find(QStringLiteral("account-center-adaptive-content"))->width(), before + 23 - 349);
    // The toggle is looked up again because opening the drawer may have replaced the button the
    // old pointer refers to.
    toggle = rig.find<QAbstractButton>(QStringLiteral("account-center-drawer-toggle"));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide account summary"));
    toggle->click();
    rig.settle();
    EXPECT_EQ(rig.find(QStringLiteral("account-center-summary-drawer")), nullptr);
    // The list is compared whole, so each click must be announced exactly once and in this order.
    EXPECT_EQ(rig.announcer->texts,
              (QStringList{QStringLiteral("Account summary shown"), QStringLiteral("Account summary hidden")}));
  }
  {
    CentreRig rig(QSize(1000, 900));
    QWidget* rail = rig.find(QStringLiteral("account-center-collapsed-rail"));
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->width(), 52);
    // At this width the summary stands below the page, two cards to a row, so there is no drawer
    // to open.
    EXPECT_EQ(rig.find(QStringLiteral("account-center-drawer-toggle")), nullptr);
    EXPECT_EQ(rig.find<account::AccountLabel>(QStringLiteral("account-center-breadcrumb"))->fullText(),
              QStringLiteral("Account & Cloud Center / Security"));
    QWidget* column = rig.find(QStringLiteral("account-center-summary-column"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(summaryCardsPerRow(column), 2);
    EXPECT_GT(inScreen(column, rig.screen).top(),
              inScreen(rig.find(QStringLiteral("account-center-page-column")), rig.screen).bottom());
  }
  {
    CentreRig rig(QSize(700, 900));
    QWidget* top = rig.find(QStringLiteral("account-center-top-navigation"));
    ASSERT_NE(top, nullptr);
    // Compared in screen coordinates, since the navigation and the page column need not have the
    // same parent.
    EXPECT_LT(inScreen(top, rig.screen).bottom(),
              inScreen(rig.find(QStringLiteral("account-center-page-column")), rig.screen).top());
    EXPECT_EQ(rig.find(QStringLiteral("account-center-collapsed-rail")), nullptr);
    EXPECT_EQ(rig.find(QStringLiteral("account-center-desktop-left-navigation")), nullptr);
  }
  {
    CentreRig rig(QSize(400, 800));
    EXPECT_EQ(rig.screen->layout(), AccountCloudCenterScreen::Layout::mobile);
    // Of the two mobile actions checked here, a guest can use search but not connect.
    EXPECT_FALSE(rig.find<QAbstractButton>(QStringLiteral("account-center-mobile-action-connect"))->isEnabled());
    EXPECT_TRUE(rig.find<QAbstractButton>(QStringLiteral("account-center-mobile-action-search"))->isEnabled());
    auto* tile = rig.find<QAbstractButton>(QStringLiteral("account-provider-details-dropbox"));
    ASSERT_NE(tile, nullptr);
    tile->click();
    rig.settle();
    QWidget* sheet = rig.find(QStringLiteral("account-center-provider-details"));
    ASSERT_NE(sheet, nullptr);
    // The details sheet covers the whole screen at this size, not just a part of it.
    EXPECT_EQ(sheet->geometry(), rig.screen->rect());
    // Only the values are collected, in the order the sheet holds them, so a row that is missing
    // or has moved fails as well.
    QStringList rows;
    for (auto* value : sheet->findChildren<account::AccountLabel*>(QStringLiteral("account-provider-detail-value"))) {
      rows << value->fullText();
    }
    EXPECT_EQ(rows, (QStringList{"cloud_storage", "UNVERIFIED", "Not connected", "OAUTH2_PKCE", "manifest-v1", "GLOBAL",
                                 "storage, health", "account_metadata, provider_connection, cloud_transfer"}));
    rig.find<QAbstractButton>(QStringLiteral("account-center-provider-details-close"))->click();
    rig.settle();
    EXPECT_EQ(rig.find(QStringLiteral("account-center-provider-details")), nullptr);
    EXPECT_EQ(rig.announcer->texts, (QStringList{QStringLiteral("Provider details opened. Dropbox, Not connected"),
                                                 QStringLiteral("Provider details closed. Dropbox, Not connected")}));
  }
  // One dimension below its minimum is enough: 30 is too narrow despite the height of 800, and 60
  // is too low despite the width of 400.
  for (const QSize refused : {QSize(30, 800), QSize(400, 60)}) {
    CentreRig rig(refused);
    EXPECT_EQ(rig.screen->layout(), AccountCloudCenterScreen::Layout::fallback) << refused.width();
  }
}

// From 900 px wide up the sign-in card shows every one-line text whole, the
// signed-in user's name and plan and each method's label and status, also
// with the summary drawer open: where the cards would be too narrow for it,
// its row holds fewer cards.
// The drawer's own close button stands where nothing else is drawn: no
// other button or icon of the drawer lies under it, open or closed.
TEST(AccountCentreScreen, TheDrawerToggleCoversNoOtherControl) {
  {
    CentreRig rig(QSize(1300, 860));
    // Closed comes first because the same rig is used for both passes; the second pass opens the
    // drawer with a click.
    for (const bool open : {false, true}) {
      auto* toggle = rig.find<QAbstractButton>(QStringLiteral("account-center-drawer-toggle"));
      ASSERT_NE(toggle, nullptr);
      if (open) {
        toggle->click();
        rig.settle();
        toggle = rig.find<QAbstractButton>(QStringLiteral("account-center-drawer-toggle"));
        ASSERT_NE(rig.find(QStringLiteral("account-center-summary-drawer")), nullptr);
      }
      const QRect covered(toggle->mapTo(rig.screen, QPoint(0, 0)), toggle->size());
      QStringList under;
      // Looks at buttons and icons only. Plain containers are skipped, since those that hold the
      // toggle overlap it by nature.
      for (QWidget* other : rig.screen->findChildren<QWidget*>()) {
        if (other == toggle || !other->isVisible()) continue;
        if (qobject_cast<QAbstractButton*>(other) == nullptr && qobject_cast<account::AccountIcon*>(other) == nullptr) {
          continue;
        }
        const QRect at(other->mapTo(rig.screen, QPoint(0, 0)), other->size());
        // The class name is added because a widget without an object name could not be identified
        // in the failure text.
        if (at.intersects(covered)) under << other->objectName() + QLatin1Char('/') + other->metaObject()->className();
      }
      EXPECT_TRUE(under.isEmpty()) << (open ? "open: " : "closed: ") << under.join(QStringLiteral(", ")).toStdString();
    }
  }
}

TEST(AccountCentreScreen, TheSignInCardKeepsItsTextsWhole) {
  const AuthSession signedIn(AuthStatus::authenticated, QStringLiteral("Rani Wulandari"), QStringLiteral("github"),
                             {QStringLiteral("google")}, QStringLiteral("u-7"), QStringLiteral("rani@example.com"));
  // The sizes run from 1300 down to 900 wide, and the drawer is opened at two of them, where it
  // leaves the cards less room than the window width suggests.
  const struct {
    QSize size;
    bool drawer;
  } cases[] = {{{1300, 860}, true}, {{1300, 860}, false}, {{1180, 800}, true}, {{1000, 800}, false}, {{900, 700}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2%3").arg(c.size.width()).arg(c.size.height()).arg(c.drawer ? " drawer" : "").toStdString());
    CentreRig rig(c.size, QStringLiteral("security"), signedIn);
    if (c.drawer) {
      auto* toggle = rig.find<QAbstractButton>(QStringLiteral("account-center-drawer-toggle"));
      ASSERT_NE(toggle, nullptr);
      toggle->click();
      rig.settle();
    }
    QWidget* card = rig.find(QStringLiteral("account-overview-card-authentication"));
    ASSERT_NE(card, nullptr);
    int checked = 0;
    for (account::AccountLabel* label : card->findChildren<account::AccountLabel*>()) {
      // Hidden labels and labels that wrap are passed over: wrapping text uses more lines instead
      // of being cut.
      if (!label->isVisibleTo(rig.screen) || label->wordWrap()) continue;
      ++checked;
      // A label that is too narrow shows a shortened text() while fullText() keeps the original,
      // so a difference means that it was cut.
      EXPECT_EQ(label->text(), label->fullText()) << "cut to " << label->width() << " px";
    }
    // Guards against an empty loop: if the card held no fitting labels, the check above would
    // never run and the test would pass without proof.
    EXPECT_GT(checked, 8);
  }
}

// The nine tabs stay in view, whichever tab is selected, the drawer open or
// not: side by side with their gaps narrowed where that fits, else in two
// rows.
TEST(AccountCentreScreen, EveryTabIsInViewWhereTheStripHasRoomForThem) {
  const struct {
    int width;
    bool drawer;
  } cases[] = {{1300, true}, {1180, true}, {1439, false}, {1300, false}, {1180, false}, {1000, false}};
  // Count how many cases needed narrower gaps and how many needed two rows, so the end of the test
  // can show that both were really reached.
  int narrowed = 0;
  int wrapped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1%2").arg(c.width).arg(c.drawer ? " drawer" : "").toStdString());
    CentreRig rig(QSize(c.width, 860), QStringLiteral("security"));
    if (c.drawer) {
      auto* toggle = rig.find<QAbstractButton>(QStringLiteral("account-center-drawer-toggle"));
      ASSERT_NE(toggle, nullptr);
      toggle->click();
      rig.settle();
    }
    auto* strip = rig.find<QScrollArea>(QStringLiteral("account-center-tab-strip"));
    ASSERT_NE(strip, nullptr);
    const QList<QAbstractButton*> tabs = strip->widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(tabs.size(), 9);
    // Sums the widths the tabs ask for, without gaps, to work out independently which arrangement
    // the strip has to choose.
    int natural = 0;
    for (QAbstractButton* tab : tabs) natural += tab->sizeHint().width();
    const int room = strip->viewport()->width();
    // Nine tabs have 8 gaps, each between 4 and 24 wide. Tabs of 900 together, for example, need
    // 1092 for full gaps and 932 for the narrowest: a strip of 1000 narrows the gaps, and one of
    // 900 needs two rows.
    if (natural + 8 * 4 > room) {
      ++wrapped;
      EXPECT_EQ(strip->height(), 80) << "two rows";
    } else if (natural + 8 * 24 > room) {
      ++narrowed;
    }
    QStringList hidden;
    for (QAbstractButton* tab : tabs) {
      const QRect at(tab->mapTo(strip->viewport(), QPoint(0, 0)), tab->size());
      // The whole tab must lie inside the viewport, so one that is only partly scrolled out counts
      // as hidden too.
      if (!strip->viewport()->rect().contains(at)) hidden << tab->text();
    }
    EXPECT_TRUE(hidden.isEmpty()) << natural << " px of tabs in a strip " << room
                                  << " px wide, out of view: " << hidden.join(QStringLiteral(", ")).toStdString();
  }
  EXPECT_GT(narrowed, 0) << "no case needed narrower gaps";
  EXPECT_GT(wrapped, 0) << "no case needed two rows";
}

TEST(AccountCentreScreen, TabsAndSearch) {
  CentreRig rig(QSize(1000, 900));
  // Security is the tab already shown, so clicking it must neither ask for navigation nor announce
  // anything.
  rig.find<QAbstractButton>(QStringLiteral("account-center-tab-security"))->click();
  EXPECT_TRUE(rig.calls.isEmpty());
  EXPECT_TRUE(rig.announcer->texts.isEmpty());
  rig.find<QAbstractButton>(QStringLiteral("account-center-tab-billing"))->click();
  EXPECT_EQ(rig.calls, QStringList{QStringLiteral("tab:billing")});
  EXPECT_EQ(rig.announcer->texts, QStringList{QStringLiteral("Billing tab selected")});
  // Both records are emptied so that the search checks below compare against their own entries
  // only.
  rig.calls.clear();
  rig.announcer->texts.clear();

  rig.find<QAbstractButton>(QStringLiteral("account-center-search-button"))->click();
  rig.settle();
  // Searched from the window, because the dialog need not be a child of the screen.
  auto* dialog = rig.window.findChild<AccountCenterSearchDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(rig.announcer->texts, QStringList{QStringLiteral("9 account sections match that search.")});
  // Setting the text filters at once; no key for confirming the search is needed.
  dialog->field()->setText(QStringLiteral("zzz"));
  EXPECT_TRUE(dialog->shownRows().isEmpty());
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("account-center-search-empty"))->isVisibleTo(dialog));
  dialog->field()->setText(QStringLiteral("gemini"));
  drainEvents();
  // The word "gemini" does not occur in the title found, so the search matches on more than
  // titles.
  EXPECT_EQ(dialog->shownRows(), QStringList{QStringLiteral("AI Providers")});
  // The first text is the count announced on opening; after it come one text for each of the two
  // queries, with the singular form for one match.
  EXPECT_EQ(rig.announcer->texts.mid(1), (QStringList{QStringLiteral("No account sections match that search."),
                                                      QStringLiteral("1 account section matches that search.")}));
  bool closedFirst = false;
  // Reads the record at the moment the dialog finishes: it is still empty only if the dialog
  // closes before the tab is opened.
  QObject::connect(dialog, &QDialog::finished, dialog, [&] { closedFirst = rig.calls.isEmpty(); });
  dialog->findChild<QPushButton*>(QStringLiteral("account-center-search-result-ai_providers"))->click();
  drainEvents();
  EXPECT_TRUE(closedFirst);
  EXPECT_EQ(rig.calls, QStringList{QStringLiteral("tab:ai_providers")});

  // The focus ring is drawn at once when the desktop asks for no animation.
  auto* tab = rig.find<account::CenterTab>(QStringLiteral("account-center-tab-cloud_storage"));
  tab->setFocus(Qt::TabFocusReason);
  // Qt delivers a focus event from setFocus only while the window is active, which a test run
  // cannot count on, so one is sent directly.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(tab, &focusIn);
  EXPECT_EQ(tab->focusRingOpacity(), 1.0);
}

TEST(AccountCentreScreen, AResizeRebuildsOnlyAcrossALayoutBoundary) {
  CentreRig rig(QSize(1500, 900));
  const int built = rig.screen->rebuildCount();
  QWidget* main = rig.find(QStringLiteral("account-center-main-grid"));
  // Rebuilds are counted from the start, not per step. From 1100 to 1300 the layout value stays
  // desktopTablet, yet one more rebuild is due, because the collapsed rail gives way to the full
  // left navigation.
  const struct {
    int width;
    AccountCloudCenterScreen::Layout layout;
    int rebuilds;
  } steps[] = {{1700, AccountCloudCenterScreen::Layout::wideFrame, 0},
               {1000, AccountCloudCenterScreen::Layout::desktopTablet, 1},
               {1100, AccountCloudCenterScreen::Layout::desktopTablet, 1},
               {1300, AccountCloudCenterScreen::Layout::desktopTablet, 2}};
  for (const auto& step : steps) {
    // Only the screen is resized; the window around it keeps its size.
    rig.screen->resize(step.width, 900);
    rig.settle();
    EXPECT_EQ(rig.screen->layout(), step.layout) << step.width;
    EXPECT_EQ(rig.screen->rebuildCount() - built, step.rebuilds) << step.width;
    if (step.width == 1700) {
      // The same pointer shows that the grid was kept and only laid out again.
      EXPECT_EQ(rig.find(QStringLiteral("account-center-main-grid")), main);
    }
  }
}

TEST(AccountCentreScreen, FocusedAreaCards) {
  CentreRig rig(QSize(1500, 900));
  auto* area = rig.find<account::FocusedAccountArea>(QStringLiteral("account-focused-area"));
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->plan().anchored);
  int reacting = 0;
  for (auto* card : area->findChildren<account::DashboardCard*>()) {
    // Other dashboard cards may be nested in the area; the prefix keeps only the overview cards.
    if (!card->objectName().startsWith(QLatin1String("account-overview-card-"))) continue;
    if (card->isTappable()) {
      ++reacting;
      EXPECT_EQ(card->objectName(), QStringLiteral("account-overview-card-api-providers"));
      EXPECT_EQ(card->accessibleName(), QStringLiteral("API PROVIDERS"));
      // Runs the card's action directly, without a mouse event, and the rig records the location
      // it pushes.
      card->tap();
    }
  }
  // Exactly one card reacts, so a card that becomes tappable by mistake fails here.
  EXPECT_EQ(reacting, 1);
  EXPECT_EQ(rig.calls, QStringList{QStringLiteral("push:/ai/providers")});
  auto* manage = rig.find<QPushButton>(QStringLiteral("account-storage-manage"));
  ASSERT_NE(manage, nullptr);
  EXPECT_FALSE(manage->isEnabled());
  // The overview row's cards in 1.4 : 1 : 1.
  const QWidget* auth = rig.find(QStringLiteral("account-overview-card-authentication"));
  const QWidget* quick = rig.find(QStringLiteral("account-overview-card-quick-connect"));
  // Widths are whole pixels, so the ratio can only come close to 1.4.
  EXPECT_NEAR(double(auth->width()) / quick->width(), 1.4, 0.01);
}

// Through the real route table inside the desktop shell, for a guest.
TEST(AccountCentreJourney, GuestThroughTheRoutes) {
  // The store and container are declared before the window and so outlive the view, router and
  // pages that use them.
  auto store = std::make_shared<testing::InMemoryCredentialStore>();
  auto providers = centreProviders(AuthSession::guest(), store);
  QWidget window;
  window.resize(1600, 1000);
  // The window owns the host as its child; NoticeHost::of finds it again when the notice is
  // checked.
  new NoticeHost(&window);
  auto* view = new RouterView(&window);
  view->setGeometry(window.rect());
  AppRouteContext context;
  context.providers = providers.get();
  AppRouterConfig config;
  config.routes = appRoutes(context);
  // Starts on another tab than the overview, so the menu entry below has to cause a visible
  // change.
  config.initialLocation = QStringLiteral("/account/cloud-center?tab=security");
  // The view is the router's parent and deletes it.
  auto* router = new AppRouter(std::move(config), view);
  view->setRouter(router);
  window.show();
  const auto settle = [&] {
    blockingWait(providers->future(accountConnectedProvidersProvider));
    drainEvents();
  };
  // Looks the screen up on each call, because navigation can replace the page and leave an earlier
  // pointer dangling.
  const auto centre = [&] { return view->currentPageWidget()->findChild<AccountCloudCenterScreen*>(); };
  settle();

  // "Account & Cloud" from the shell's account menu.
  QAction* menuEntry = nullptr;
  for (QAction* action : view->currentPageWidget()->findChildren<QAction*>()) {
    // The entry is recognised by its data and not by its text, so a changed caption does not break
    // the search.
    if (action->data().toString() == QLatin1String("account-cloud")) menuEntry = action;
  }
  ASSERT_NE(menuEntry, nullptr);
  menuEntry->trigger();
  settle();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/account/cloud-center"));
  ASSERT_NE(centre(), nullptr);
  // The location carries no tab here, and the poster still appears: the overview is the default
  // tab.
  EXPECT_NE(centre()->poster(), nullptr);

  // The short path is redirected to the full one, and the tab in the query has to survive that.
  router->go(QStringLiteral("/account-cloud?tab=overview"));
  settle();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/account/cloud-center?tab=overview"));
  account::AccountOverviewPoster* poster = centre()->poster();
  ASSERT_NE(poster, nullptr);
  EXPECT_EQ(poster->objectName(), QStringLiteral("account-center-overview-poster"));
  auto announcer = std::make_shared<RecordingAnnouncer>();
  centre()->setAnnouncer(announcer);
  QWidget* billing = poster->stack()->findChild<QWidget*>(QStringLiteral("account-poster-tab-billing"));
  // The poster's widgets are drawn scaled into the canvas, so the click goes to the canvas
  // viewport at a converted point. A tab centre of (400, 50) at scale 0.5 in a picture drawn from
  // (10, 20) is hit at (210, 45).
  const QPointF inStack = billing->mapTo(poster->stack(), billing->rect().center());
  QTest::mouseClick(poster->canvas()->viewport(), Qt::LeftButton, {},
                    (poster->canvas()->drawnRect().topLeft() + inStack * poster->canvas()->scale()).toPoint());
  settle();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/account/cloud-center?tab=billing"));
  EXPECT_EQ(announcer->texts, QStringList{QStringLiteral("Billing tab selected")});
  EXPECT_EQ(centre()->currentTab().slug, QStringLiteral("billing"));
  EXPECT_EQ(centre()->poster(), nullptr);
  // Going back returns to the overview, which shows that the tab click added a history entry and
  // did not replace the current one.
  router->pop();
  settle();
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/account/cloud-center?tab=overview"));
  EXPECT_NE(centre()->poster(), nullptr);

  // Configure Dropbox's client id through the real wiring.
  router->go(QStringLiteral("/account/cloud-center?tab=security"));
  settle();
  centre()->findChild<QAbstractButton*>(QStringLiteral("account-provider-action-dropbox"))->click();
  settle();
  // The dialog is opened by the route wiring, not by the rig's recorder, so it is searched from
  // the window.
  auto* dialog = window.findChild<OAuthClientIdDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The id is typed with spaces around it, as pasted text often has, and saving must still
  // succeed.
  dialog->findChild<QLineEdit*>(QStringLiteral("oauth-client-id-field"))->setText(QStringLiteral(" dropbox-client "));
  dialog->findChild<QPushButton*>(QStringLiteral("oauth-client-id-save"))->click();
  // Saving is asynchronous and its notice appears only afterwards, so the test polls for the
  // notice before reading it.
  ASSERT_TRUE(testing::waitUntil([&] { return NoticeHost::of(&window)->current() != nullptr; }));
  EXPECT_EQ(NoticeHost::of(&window)->current()->findChild<QLabel*>()->text(),
            QStringLiteral("Dropbox client ID saved."));

  // A guest adding a sign-in method goes to the sign-in page.
  QAbstractButton* add = nullptr;
  // The button is found by its caption, so a changed caption leaves the pointer null and stops the
  // test at the assertion.
  for (auto* button : centre()->findChildren<QAbstractButton*>()) {
    if (button->text() == QLatin1String("+ Add Another Method")) add = button;
  }
  ASSERT_NE(add, nullptr);
  add->click();
  settle();
  // The query tells the sign-in page where the guest came from.
  EXPECT_EQ(router->currentLocation(), QStringLiteral("/login?from=account-cloud"));
  // The view lets go of the router before the window is destroyed, since that deletes the view
  // together with the router it owns.
  view->setRouter(nullptr);
}

}  // namespace
}  // namespace zelk
