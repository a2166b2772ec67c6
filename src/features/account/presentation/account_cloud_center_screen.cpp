/*
 * Shows the account centre in a layout chosen from the tab and the window size, and keeps it in
 * step with provider data. Provider and theme changes, a new tab or inset and resizes lead to
 * refresh(), which reads the providers and sums up in a key what calls for new views. A changed
 * key makes rebuild() replace the whole widget tree under a new root; otherwise the widgets stay,
 * and place() sets their geometry and passes on figures. User actions return through callbacks
 * that change the screen's state or hand a location to the actions it was given.
 */
#include "features/account/presentation/account_cloud_center_screen.h"

#include "core/auth/auth_controller.h"
#include "core/platform/animation_preference.h"
#include "core/platform/text_scale.h"
#include "core/state/provider_watcher.h"
#include "design_system/announcer.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/account/domain/account_center_accessibility.h"
#include "features/account/domain/account_center_formatting.h"
#include "features/account/domain/account_center_navigation.h"
#include "features/account/presentation/account_center_frame_views.h"
#include "features/account/presentation/account_center_page.h"
#include "features/account/presentation/account_overview_poster.h"
#include "features/connectors/application/connector_providers.h"
#include "features/connectors/domain/invalid_argument.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace zelk {

namespace {

using namespace account;
using Layout = AccountCloudCenterScreen::Layout;
namespace policy = account_center_layout;

// The margin round the page. rebuild() and place() both subtract it, so the widths a column is
// built with and later placed at agree.
constexpr int kPadX = 17;
constexpr int kPadY = 12;
// The drawer's toggle, in the window's top right corner.
constexpr int kToggleSize = 32;
constexpr int kToggleMargin = 4;

// Wraps `content`, which the scroll area then owns, in a scroll area without a parent; the caller
// must give it one.
QScrollArea* verticalScroll(QWidget* content, const QString& key) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(key);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Transparent through the palette: a style sheet would restyle every card inside.
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setWidget(content);
  // Comes after setWidget(), which turns the content's background filling on.
  content->setAutoFillBackground(false);
  return scroll;
}

QString notConnected() { return AccountCenterPerformanceResilience::connectionLabel(QStringLiteral("unverified")); }

QString snapshotKey(const AccountCloudSnapshot& snapshot) {
  QString key = snapshot.statusLabel() + u'|' + snapshot.displayName() + u'|' + snapshot.email().value_or(QString());
  for (const AccountCloudService& service : snapshot.services()) key += u'|' + QString::number(int(service.state));
  QStringList providers(snapshot.connectedProviderIds().begin(), snapshot.connectedProviderIds().end());
  // A QSet has no fixed order; unsorted, the same providers could give another key and cause a
  // needless rebuild.
  providers.sort();
  return key + u'|' + providers.join(u',');
}

// The figures' state as the poster words it: a reload or a failure that
// keeps earlier figures still shows them.
account::PosterFiguresPhase posterFiguresPhase(const AsyncValue<std::optional<AccountOperationalMetrics>>& state) {
  // A non-null pointer means that a value has arrived, even if the optional inside is empty, so
  // "loaded, but no figures" counts as settled. This test must come first, or a reload would hide
  // the earlier figures behind the loading state.
  if (state.valueOrNull() != nullptr) return account::PosterFiguresPhase::settled;
  if (state.isLoading()) return account::PosterFiguresPhase::loading;
  if (state.hasError()) return account::PosterFiguresPhase::failed;
  return account::PosterFiguresPhase::settled;
}

}  // namespace

// What the current layout is made of, for placing it again on a resize.
struct AccountCloudCenterScreen::Built {
  // The widgets belong to `root` through Qt's parent chain, so these pointers own nothing. A
  // member stays null when the current layout has no such part, which is why place() tests the
  // optional ones.
  QWidget* root = nullptr;
  AccountOverviewPoster* poster = nullptr;
  QWidget* main = nullptr;
  QWidget* rail = nullptr;
  QWidget* statusBar = nullptr;
  QWidget* navigation = nullptr;
  // The scroll area of the tablet layout and of the narrow fallback. Its content is
  // `adaptiveColumn`, whose width place() fixes separately.
  QWidget* adaptive = nullptr;
  QWidget* adaptiveColumn = nullptr;
  // Exists only while the drawer is open, whereas `toggle` is there whenever the layout offers a
  // drawer.
  QWidget* drawer = nullptr;
  QToolButton* toggle = nullptr;
  QWidget* mobileContent = nullptr;
  QWidget* actionBar = nullptr;
  QWidget* details = nullptr;
};

AccountCloudCenterScreen::AccountCloudCenterScreen(ProviderContainer& providers, std::optional<QString> tab,
                                                   AccountCloudCenterActions actions, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_actions(std::move(actions)),
      m_announcer(std::make_shared<WidgetAnnouncer>(this)),
      m_current(AccountCenterInformationArchitecture::resolveTab(tab)),
      m_tabInput(tab),
      m_snapshot(AccountCloudSnapshot::localOnly({}, std::nullopt)),
      m_metrics(AsyncValue<std::optional<AccountOperationalMetrics>>::loading()) {
  setObjectName(QStringLiteral("account-cloud-center-screen"));
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    // The key holds no colours, so it is emptied to force a rebuild; the toggle's icon, for one,
    // is tinted when it is made.
    m_builtKey.clear();
    refresh();
  });
  m_watcher->refreshNow();
}

// Defined here because the unique_ptr to Built needs the complete struct to delete it.
AccountCloudCenterScreen::~AccountCloudCenterScreen() = default;

void AccountCloudCenterScreen::setTab(const std::optional<QString>& tab) {
  // Compares the raw request, not the tab it resolves to. A different request that resolves to the
  // same tab still refreshes, but its key is unchanged and nothing is rebuilt.
  if (tab == m_tabInput) return;
  m_tabInput = tab;
  m_current = AccountCenterInformationArchitecture::resolveTab(tab);
  refresh();
}

void AccountCloudCenterScreen::setAnnouncer(std::shared_ptr<Announcer> announcer) {
  m_announcer = std::move(announcer);
}

void AccountCloudCenterScreen::setSafeAreaBottom(double inset) {
  m_safeAreaBottom = inset;
  // The mobile action bar is built from a layout that includes the inset, so a new inset forces a
  // rebuild.
  m_builtKey.clear();
  refresh();
}

std::optional<QString> AccountCloudCenterScreen::openProviderDetails() const {
  return m_details ? std::optional<QString>(m_details->providerId()) : std::nullopt;
}

AccountOverviewPoster* AccountCloudCenterScreen::poster() const { return m_built ? m_built->poster : nullptr; }

void AccountCloudCenterScreen::announce(const QString& text) {
  if (m_announcer) m_announcer->announce(text);
}

std::function<void()> AccountCloudCenterScreen::pushing(const QString& location) const {
  // Copies the action and the location instead of holding `this`, so the callback does not depend
  // on the screen's lifetime. Without a push action it does nothing.
  return [push = m_actions.push, location] {
    if (push) push(location);
  };
}

// Leaves m_current alone: the owner is asked to open the tab, and the screen moves when setTab()
// is called in turn. Choosing the tab already shown does nothing and announces nothing.
void AccountCloudCenterScreen::selectTab(const AccountCenterTab& tab) {
  if (tab.slug == m_current.slug) return;
  if (m_actions.openTab) m_actions.openTab(tab.slug);
  announce(AccountCenterKeyboardScreenReader::tabSelectedAnnouncement(tab.label));
}

void AccountCloudCenterScreen::openAccountSearch() {
  // The dialog runs its callback after closing, so the screen is held by a QPointer, and a choice
  // made once it is gone is dropped.
  QPointer<AccountCloudCenterScreen> self(this);
  auto* dialog = new AccountCenterSearchDialog(
      [self](const AccountCenterTab& tab) {
        if (self) self->selectTab(tab);
      },
      m_announcer.get(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open() returns at once; the dialog deletes itself when closed.
  dialog->open();
}

void AccountCloudCenterScreen::toggleDrawer() {
  // The flag is part of the tablet layout's key ('D' or 'd'), so refresh() rebuilds with or
  // without the drawer. Other layouts leave it out of their key, and it survives a change of
  // layout.
  m_drawerOpen = !m_drawerOpen;
  refresh();
  announce(m_drawerOpen ? QStringLiteral("Account summary shown") : QStringLiteral("Account summary hidden"));
}

void AccountCloudCenterScreen::openDetails(const ProviderConnectorEntry& entry) {
  // The provider's id is part of the mobile key, so refresh() rebuilds with the details sheet. The
  // other layouts neither offer the details callback nor show the sheet.
  m_details = entry;
  refresh();
  announce(AccountCenterKeyboardScreenReader::providerDetailsAnnouncement(entry.displayName(), true, notConnected()));
}

void AccountCloudCenterScreen::closeDetails() {
  if (!m_details) return;
  // The name is copied before the reset, because the announcement is made after the entry is gone.
  const QString name = m_details->displayName();
  m_details.reset();
  refresh();
  announce(AccountCenterKeyboardScreenReader::providerDetailsAnnouncement(name, false, notConnected()));
}

// The order decides: the overview tab is a poster at any size, and the others take the first
// layout that accepts the window, from the wide frame down to mobile. The fallback takes what is
// left, including sizes for which the mobile rules throw.
AccountCloudCenterScreen::Layout AccountCloudCenterScreen::chooseLayout() const {
  const double w = width();
  const double h = height();
  if (m_current.slug == QLatin1String("overview")) return Layout::poster;
  if (AccountCenterWideDesktopFrame::resolve(h, w)) return Layout::wideFrame;
  if (AccountCenterDesktopTabletAdaptation::resolve(w)) return Layout::desktopTablet;
  try {
    if (AccountCenterMobileAdaptation::resolve(m_safeAreaBottom, h, w)) return Layout::mobile;
  } catch (const InvalidArgument&) {
    // Too narrow for the page padding or too short for the action bar.
  }
  return Layout::fallback;
}

void AccountCloudCenterScreen::refresh() {
  const AsyncValue<AuthSession> auth = m_watcher->watch(authControllerProvider);
  const AsyncValue<QSet<QString>> providers = m_watcher->watch(accountConnectedProvidersProvider);
  m_metrics = m_watcher->watch(accountOperationalMetricsProvider);
  m_textScale = m_watcher->watch(textScaleFactorProvider);
  m_animate = !animationsDisabled(m_watcher->watch(platformAnimationsDisabledProvider));
  const std::optional<AuthSession> session =
      auth.valueOrNull() ? std::optional<AuthSession>(*auth.valueOrNull()) : std::nullopt;
  m_snapshot =
      AccountCloudSnapshot::localOnly(providers.valueOrNull() ? *providers.valueOrNull() : QSet<QString>{}, session);

  // Until the first resize event there is no real size to choose a layout by, so a refresh only
  // stores the provider values.
  if (!m_sized) return;
  const Layout layout = chooseLayout();
  // Holds what the views are built from, but neither the figures nor the size. Widening the window
  // within one layout and navigation mode gives the same key, and only place() runs; opening the
  // drawer there turns 'd' into 'D' and rebuilds.
  QString key = QString::number(int(layout)) + u'|' + m_current.slug + u'|' + snapshotKey(m_snapshot) + u'|' +
                QString::number(m_textScale) + (m_animate ? u'a' : u's');
  switch (layout) {
    case Layout::desktopTablet: {
      // Has a value here, since chooseLayout() picked this layout because the same call gave one.
      const auto adaptive = AccountCenterDesktopTabletAdaptation::resolve(width());
      key += u'|' + QString::number(int(adaptive->navigationMode)) + (m_drawerOpen ? u'D' : u'd');
      break;
    }
    case Layout::mobile:
      key += u'|' + (m_details ? m_details->providerId() : QString()) + u'|' + QString::number(m_safeAreaBottom);
      break;
    case Layout::fallback:
      // The fallback has two forms, the summary beside the page or below it. Only a width change
      // that crosses between them alters the key.
      key += u'|' + QString::number(AccountCenterResponsiveGrid::resolve(std::max(0, width())).showsSummaryRail);
      break;
    default:
      break;
  }
  if (key != m_builtKey) {
    m_builtKey = key;
    rebuild(layout);
    // rebuild() ends in place() and has already handed the new widgets the current figures.
    return;
  }
  // Same views: only new figures, which the charts paint only when they differ.
  if (m_built && m_built->poster != nullptr) {
    // Two levels of absence meet here: a null pointer means no value yet, an empty optional a
    // value without figures. Both become nullopt in `shown`, and the phase keeps them apart for
    // the poster.
    const std::optional<AccountOperationalMetrics>* figures = m_metrics.valueOrNull();
    const std::optional<AccountOperationalMetrics> shown = figures != nullptr ? *figures : std::nullopt;
    const account::PosterFiguresPhase phase = posterFiguresPhase(m_metrics);
    // Resizes come through here too, so the poster gets new inputs only when the figures or their
    // phase changed.
    if (shown != m_posterMetrics || phase != m_posterPhase) {
      m_posterMetrics = shown;
      m_posterPhase = phase;
      m_built->poster->setInputs(posterInputs());
    }
  }
  place();
}

// Reads m_posterMetrics and m_posterPhase, so both must be set before the call, as refresh() and
// rebuild() do. The values are given by position and must keep the order of the struct's members.
account::AccountOverviewPosterInputs AccountCloudCenterScreen::posterInputs() {
  const QPointer<AccountCloudCenterScreen> self(this);
  return {m_snapshot,
          m_posterMetrics,
          m_current,
          [self](const AccountCenterTab& tab) {
            if (self) self->selectTab(tab);
          },
          AccountOverviewPoster::profileActionFor(m_snapshot, m_actions.addSignInMethod),
          [self] {
            if (self) self->openAccountSearch();
          },
          pushing(QStringLiteral("/project-backups")),
          pushing(QStringLiteral("/security")),
          pushing(QStringLiteral("/ai/providers")),
          pushing(QStringLiteral("/settings")),
          pushing(QStringLiteral("/modules/marketplace")),
          m_posterPhase};
}

void AccountCloudCenterScreen::rebuild(Layout layout) {
  ++m_rebuilds;
  m_layout = layout;
  // A rebuild can start inside a signal of a widget in the old tree: a click on the drawer toggle
  // runs toggleDrawer() and refresh(). Deleting the tree at once would destroy the button while it
  // is still emitting, so it is hidden, detached and deleted from the event loop.
  if (m_built && m_built->root != nullptr) {
    m_built->root->hide();
    m_built->root->setParent(nullptr);
    m_built->root->deleteLater();
  }
  m_built = std::make_unique<Built>();
  auto* root = new QWidget(this);
  root->setObjectName(QStringLiteral("account-center-content"));
  m_built->root = root;

  const QPointer<AccountCloudCenterScreen> self(this);
  const auto select = [self](const AccountCenterTab& tab) {
    if (self) self->selectTab(tab);
  };
  const auto search = [self] {
    if (self) self->openAccountSearch();
  };
  const bool emailConnected =
      m_snapshot.connectionStateOf(QStringLiteral("email-sign-in")) == AccountCloudConnectionState::connected;
  // Empty when email sign-in is already connected or no action was given; the page then falls back
  // to pushing the login location.
  const std::function<void()> signIn = emailConnected ? std::function<void()>() : m_actions.addSignInMethod;
  const std::optional<AccountOperationalMetrics> figures =
      m_metrics.valueOrNull() != nullptr ? *m_metrics.valueOrNull() : std::nullopt;

  if (layout == Layout::poster) {
    m_posterMetrics = figures;
    m_posterPhase = posterFiguresPhase(m_metrics);
    m_built->poster = new AccountOverviewPoster(posterInputs(), true, root);
    m_built->poster->setObjectName(QStringLiteral("account-center-overview-poster"));
    // A child made after its parent became visible stays hidden until it is shown itself.
    root->show();
    place();
    return;
  }

  // `shrinkWrap` is true where the column stands inside a scroll area of this screen and false
  // where it gets a fixed height from place(). `details` is true for the mobile layout alone.
  const auto pageInputs = [&](const AccountCenterGridPlan& plan, const std::optional<AccountCenterFrameLayout>& frame,
                              bool shrinkWrap, bool details) {
    PageColumnInputs inputs;
    inputs.area.snapshot = m_snapshot;
    inputs.area.plan = plan;
    inputs.area.frame = frame;
    inputs.area.referenceVisual = frame && frame->referenceVisual;
    inputs.area.configure = m_actions.configureClientId;
    if (details) {
      inputs.area.details = [self](const ProviderConnectorEntry& entry) {
        if (self) self->openDetails(entry);
      };
    }
    inputs.area.signIn = signIn ? signIn : pushing(QStringLiteral("/login?from=account-cloud"));
    inputs.area.openAiProviders = pushing(QStringLiteral("/ai/providers"));
    inputs.area.editProfile = pushing(QStringLiteral("/settings"));
    inputs.area.textScale = m_textScale;
    inputs.current = m_current;
    inputs.referenceVisual = inputs.area.referenceVisual;
    inputs.shrinkWrap = shrinkWrap;
    inputs.animate = m_animate;
    inputs.selectTab = select;
    inputs.openSearch = search;
    return inputs;
  };
  const auto railInputs = [&](const AccountCenterGridPlan& plan, bool shrinkWrap, double width) {
    return SummaryColumnInputs{m_snapshot,
                               plan,
                               m_metrics,
                               shrinkWrap,
                               width,
                               pushing(QStringLiteral("/ai/providers")),
                               pushing(QStringLiteral("/project-backups"))};
  };
  const double w = width();
  const double h = height();
  const QString active = AccountCenterNavigation::activeSectionFor(m_current.slug);

  if (layout == Layout::wideFrame) {
    const AccountCenterFrameLayout frame = *AccountCenterWideDesktopFrame::resolveReferenceVisual(h, w);
    const AccountCenterGridPlan plan = AccountCenterResponsiveGrid::resolve(frame.viewportWidth);
    m_built->main = accountPageColumn(pageInputs(plan, frame, false, false));
    // The column builders take no parent, so the result is handed to `root`, which then owns and
    // deletes it.
    m_built->main->setParent(root);
    m_built->main->setObjectName(QStringLiteral("account-center-main-grid"));
    // The rail's grid is resolved for its own width, not the page's, so its cards are planned for
    // the space they really have.
    m_built->rail = accountSummaryColumn(
        railInputs(AccountCenterResponsiveGrid::resolve(frame.summaryWidth), false, frame.summaryWidth));
    m_built->rail->setParent(root);
    m_built->rail->setObjectName(QStringLiteral("account-center-right-rail"));
    m_built->statusBar = accountStatusBar(m_snapshot, root);
  } else if (layout == Layout::desktopTablet) {
    const AccountCenterDesktopTabletLayout adaptive = *AccountCenterDesktopTabletAdaptation::resolve(w);
    const AccountCenterGridPlan plan = AccountCenterResponsiveGrid::resolve(w);
    const bool drawer = m_drawerOpen && adaptive.summaryPresentation == AccountCenterSummaryPresentation::drawer;
    // An open drawer takes its width from the page: a content width of 1000 and a summary of 320
    // leave 680.
    const double mainWidth = adaptive.contentWidth - (drawer ? adaptive.summaryWidth : 0);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (adaptive.navigationMode == AccountCenterNavigationMode::topNavigation) {
      stack->addWidget(accountSectionList(SectionListForm::top, mainWidth, active));
      stack->addSpacing(12);
    }
    m_built->main = accountPageColumn(pageInputs(plan, std::nullopt, true, false));
    stack->addWidget(m_built->main);
    if (!drawer && adaptive.summaryPresentation == AccountCenterSummaryPresentation::stackedBelow) {
      stack->addSpacing(12);
      m_built->rail = accountSummaryColumn(railInputs(plan, true, mainWidth));
      stack->addWidget(m_built->rail);
    }
    // Takes up spare height, so that short content stays at the top instead of spreading out.
    stack->addStretch(1);
    m_built->adaptiveColumn = column;
    m_built->adaptive = verticalScroll(column, QStringLiteral("account-center-adaptive-content"));
    m_built->adaptive->setParent(root);
    // The section list is a child of `root`, beside the scroll area, so it stays put while the
    // page scrolls.
    if (adaptive.navigationWidth > 0) {
      m_built->navigation = accountSectionList(adaptive.navigationMode == AccountCenterNavigationMode::leftNavigation
                                                   ? SectionListForm::left
                                                   : SectionListForm::collapsedRail,
                                               adaptive.navigationWidth, active, root);
    }
    if (drawer) {
      m_built->drawer = accountSummaryColumn(
          railInputs(AccountCenterResponsiveGrid::resolve(adaptive.summaryWidth), false, adaptive.summaryWidth));
      m_built->drawer->setParent(root);
      m_built->drawer->setObjectName(QStringLiteral("account-center-summary-drawer"));
      // The drawer needs its own background because the screen paints its colour behind `root`,
      // not behind each child.
      m_built->drawer->setAutoFillBackground(true);
      // The drawer's close button stands where the column shows its mark.
      if (auto* mark = m_built->drawer->findChild<QWidget*>(QStringLiteral("account-center-summary-expand"))) mark->hide();
    }
    if (adaptive.summaryPresentation == AccountCenterSummaryPresentation::drawer) {
      auto* toggle = new QToolButton(root);
      toggle->setObjectName(QStringLiteral("account-center-drawer-toggle"));
      toggle->setAccessibleName(QStringLiteral("Account summary"));
      // Hint and icon can be fixed at build time, since each change of the drawer's state rebuilds
      // the toggle.
      toggle->setToolTip(m_drawerOpen ? QStringLiteral("Hide account summary")
                                      : QStringLiteral("Show account summary"));
      toggle->setIcon(ZelkIcons::icon(m_drawerOpen ? QStringLiteral("account_close") : QStringLiteral("account_expand"),
                                      ZelkThemeContext::palette().textSecondary, 20));
      toggle->setIconSize(QSize(20, 20));
      toggle->setAutoRaise(true);
      connect(toggle, &QToolButton::clicked, this, [self] {
        if (self) self->toggleDrawer();
      });
      m_built->toggle = toggle;
    }
  } else if (layout == Layout::mobile) {
    // Does not throw here: chooseLayout() has just made the same call with the same size and inset
    // and got a value.
    const AccountCenterMobileLayout mobile = *AccountCenterMobileAdaptation::resolve(m_safeAreaBottom, h, w);
    const AccountCenterGridPlan plan = AccountCenterResponsiveGrid::resolve(w);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_built->main = accountPageColumn(pageInputs(plan, std::nullopt, true, true));
    stack->addWidget(m_built->main);
    stack->addSpacing(12);
    m_built->rail = accountSummaryColumn(railInputs(plan, true, mobile.contentWidth));
    stack->addWidget(m_built->rail);
    stack->addStretch(1);
    m_built->mobileContent = verticalScroll(column, QStringLiteral("account-center-mobile-content"));
    m_built->mobileContent->setParent(root);
    const AccountCenterTab overview = AccountCenterInformationArchitecture::resolveTab(QStringLiteral("overview"));
    m_built->actionBar = mobileActionBar(
        mobile,
        {{QStringLiteral("account_dashboard"), QStringLiteral("overview"), [select, overview] { select(overview); }},
         {QStringLiteral("account_search"), QStringLiteral("search"), search},
         // Its list of connectors is empty in this system.
         {QStringLiteral("account_add_link"), QStringLiteral("connect"), {}}},
        root);
    // A child of `root` rather than of the scrolled column, so place() can lay it over the whole
    // screen, action bar included.
    if (m_details) {
      m_built->details = providerDetailsSheet(
          *m_details,
          [self] {
            if (self) self->closeDetails();
          },
          root);
    }
    root->setObjectName(QStringLiteral("account-center-mobile-layout"));
  } else {
    const AccountCenterGridPlan plan = AccountCenterResponsiveGrid::resolve(std::max(0.0, w));
    if (plan.showsSummaryRail) {
      m_built->main = accountPageColumn(pageInputs(plan, std::nullopt, false, false));
      m_built->main->setParent(root);
      // A quarter of the width inside the margins: a window of 1034 gives (1034 - 34) * 0.25 =
      // 250. The floor of 1 keeps the width positive in a very narrow window.
      m_built->rail = accountSummaryColumn(railInputs(plan, false, std::max(1.0, (w - 2 * kPadX) * 0.25)));
      m_built->rail->setParent(root);
    } else {
      auto* column = new QWidget;
      auto* stack = new QVBoxLayout(column);
      stack->setContentsMargins(0, 0, 0, 0);
      m_built->main = accountPageColumn(pageInputs(plan, std::nullopt, true, false));
      stack->addWidget(m_built->main);
      m_built->rail = accountSummaryColumn(railInputs(plan, true, std::max(1.0, w - 2 * kPadX)));
      stack->addWidget(m_built->rail);
      m_built->adaptiveColumn = column;
      m_built->adaptive = verticalScroll(column, QStringLiteral("account-center-fallback-content"));
      m_built->adaptive->setParent(root);
    }
    root->setObjectName(QStringLiteral("account-center-fallback-layout"));
  }
  root->show();
  place();
}

// Works the geometry out again from the current size and relies on m_layout matching the widgets
// in m_built. refresh() ensures this by rebuilding first when the layout has changed.
void AccountCloudCenterScreen::place() {
  if (!m_built) return;
  Built& b = *m_built;
  b.root->setGeometry(rect());
  const double w = width();
  const double h = height();
  if (b.poster != nullptr) {
    b.poster->setGeometry(b.root->rect());
    return;
  }
  switch (m_layout) {
    case Layout::wideFrame: {
      const std::optional<AccountCenterFrameLayout> frame = AccountCenterWideDesktopFrame::resolveReferenceVisual(h, w);
      if (!frame) return;
      const int content = int(frame->contentHeight);
      b.main->setGeometry(kPadX, kPadY, int(frame->contentWidth), content);
      b.rail->setGeometry(kPadX + int(frame->contentWidth + frame->summaryGap), kPadY, int(frame->summaryWidth),
                          content);
      // The status bar starts 11 below the content: a content height of 700 puts its top at 12 +
      // 700 + 11 = 723. It spans the page and the rail.
      b.statusBar->setGeometry(kPadX, kPadY + content + 11, int(w) - 2 * kPadX, 40);
      updateSummaryColumn(b.rail, AccountCenterResponsiveGrid::resolve(frame->summaryWidth), frame->summaryWidth,
                          m_metrics);
      break;
    }
    case Layout::desktopTablet: {
      const std::optional<AccountCenterDesktopTabletLayout> adaptive = AccountCenterDesktopTabletAdaptation::resolve(w);
      if (!adaptive) return;
      const bool drawerPresented = adaptive->summaryPresentation == AccountCenterSummaryPresentation::drawer;
      const bool drawer = m_drawerOpen && drawerPresented;
      // A closed drawer's toggle keeps a strip of its own beside the page,
      // clear of the page header's buttons.
      const int toggleRoom =
          drawerPresented && !drawer ? std::max(0, kToggleSize + 2 * kToggleMargin - kPadX) : 0;
      // With the drawer closed the toggle needs 32 + 2 * 4 = 40 at the right edge, of which the
      // margin already gives 17, so the page yields the other 23: a content width of 1000 becomes
      // 977. With an open drawer nothing is yielded, as the toggle lies over the drawer.
      const int mainWidth = int(adaptive->contentWidth - (drawer ? adaptive->summaryWidth : 0)) - toggleRoom;
      const int navigation = int(adaptive->navigationWidth);
      if (b.navigation != nullptr) b.navigation->setGeometry(kPadX, kPadY, navigation, int(h) - 2 * kPadY);
      b.adaptive->setGeometry(kPadX + navigation, kPadY, mainWidth, int(h) - 2 * kPadY);
      // The column leaves room for the scroll bar beside it.
      const int inner = mainWidth - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      // The area would otherwise stretch the column to its full width; fixing it keeps the text
      // from reflowing when the scroll bar comes or goes.
      b.adaptiveColumn->setFixedWidth(inner);
      if (b.rail != nullptr) updateSummaryColumn(b.rail, AccountCenterResponsiveGrid::resolve(w), inner, m_metrics);
      if (b.drawer != nullptr) {
        const int drawerWidth = int(adaptive->summaryWidth);
        // Covers the right edge from top to bottom, without the page margin.
        b.drawer->setGeometry(int(w) - drawerWidth, 0, drawerWidth, int(h));
        b.drawer->raise();
        updateSummaryColumn(b.drawer, AccountCenterResponsiveGrid::resolve(adaptive->summaryWidth), drawerWidth,
                            m_metrics);
      }
      if (b.toggle != nullptr) {
        b.toggle->setGeometry(int(w) - kToggleSize - kToggleMargin, kToggleMargin, kToggleSize, kToggleSize);
        // Raised after the drawer, or the drawer would cover the button that closes it.
        b.toggle->raise();
      }
      break;
    }
    case Layout::mobile: {
      std::optional<AccountCenterMobileLayout> mobile;
      try {
        mobile = AccountCenterMobileAdaptation::resolve(m_safeAreaBottom, h, w);
      } catch (const InvalidArgument&) {
        // The views keep their last geometry when the size is one the mobile rules reject.
        return;
      }
      if (!mobile) return;
      b.mobileContent->setGeometry(kPadX, kPadY, int(mobile->contentWidth), int(mobile->contentHeight()));
      const int inner = int(mobile->contentWidth) - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      if (auto* column = qobject_cast<QScrollArea*>(b.mobileContent)->widget()) column->setFixedWidth(inner);
      updateSummaryColumn(b.rail, AccountCenterResponsiveGrid::resolve(w), inner, m_metrics);
      // The bar reaches down through the safe area: 56 high with an inset of 34, it takes the
      // lowest 90 of the screen.
      const int bar = int(mobile->actionBarHeight + mobile->safeAreaBottom);
      b.actionBar->setGeometry(0, int(h) - bar, int(w), bar);
      b.actionBar->raise();
      if (b.details != nullptr) {
        b.details->setGeometry(b.root->rect());
        // Raised after the action bar, so the sheet lies on top of it.
        b.details->raise();
      }
      break;
    }
    case Layout::fallback: {
      // Clamped because a window narrower than both margins would give a negative width.
      const int inner = std::max(0, int(w) - 2 * kPadX);
      if (b.adaptive != nullptr) {
        b.adaptive->setGeometry(kPadX, kPadY, inner, std::max(0, int(h) - 2 * kPadY));
        const int column = std::max(1, inner - style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        b.adaptiveColumn->setFixedWidth(column);
        updateSummaryColumn(b.rail, AccountCenterResponsiveGrid::resolve(std::max(0.0, w)), column, m_metrics);
      } else {
        // The rail gets the remainder instead of its own rounded quarter, so no pixel is lost:
        // 1001 splits into 750 and 251.
        const int mainWidth = int(inner * 0.75);
        b.main->setGeometry(kPadX, kPadY, mainWidth, std::max(0, int(h) - 2 * kPadY));
        b.rail->setGeometry(kPadX + mainWidth, kPadY, inner - mainWidth, std::max(0, int(h) - 2 * kPadY));
      }
      break;
    }
    default:
      break;
  }
}

void AccountCloudCenterScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Set before refresh(), which builds nothing without it. From here on each resize either
  // rebuilds, when the layout or its form changes, or just places the views again.
  m_sized = true;
  refresh();
}

void AccountCloudCenterScreen::paintEvent(QPaintEvent*) {
  // The scroll areas and their contents do not fill their backgrounds, so this colour is what
  // shows behind the cards.
  QPainter(this).fillRect(rect(), ZelkThemeContext::palette().background);
}

}  // namespace zelk
