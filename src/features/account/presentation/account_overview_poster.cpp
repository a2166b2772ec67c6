/*
 * Assembles the account overview poster from fifteen slots and a summary rail laid out on a fixed
 * design surface. The constructor creates the slots and the rail once, then build() fills them
 * from m_inputs; setInputs() swaps the inputs and runs build() again, so callbacks and figures
 * follow the latest data. Slots, placements() and the view list in build() are matched by index
 * alone. The rail has to exist before the first build(), which writes into widgets that
 * buildRail() creates. A callback that was not supplied travels on as an empty function.
 */
#include "features/account/presentation/account_overview_poster.h"

#include "design_system/zelk_icons.h"
#include "features/account/presentation/account_overview_layout.h"
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_stack.h"

#include <QAbstractButton>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelk::account {

namespace {

using namespace account_poster;

// The search box of the header.
class PosterSearchBox final : public PosterTapArea {
 public:
  // The text is a plain label, so nothing can be typed here; `search` goes to the base class as
  // the action of the tap area.
  explicit PosterSearchBox(std::function<void()> search) : PosterTapArea(std::move(search)) {
    setObjectName(QStringLiteral("account-poster-search"));
    setAccessibleName(QStringLiteral("Search anything..."));
    setFixedSize(226, 32);
    auto* layout = overviewRow(this, 8);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(new PosterGlyph(QStringLiteral("account_search"), 16, kSecondary));
    layout->addWidget(new PosterLine(QStringLiteral("Search anything..."), textStyle(11.5, kSecondary)), 1);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      // The inner scope ends this painter before the base class paints, because a widget can have
      // only one active painter at a time. What the base class draws then lies over the box.
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(kOutline, 1));
      painter.setBrush(kInset);
      // A pen is centred on its path, so the half-unit inset keeps the outline inside the widget:
      // at 226 wide the path runs from 0.5 to 225.5 and the stroke from 0 to 226.
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    PosterTapArea::paintEvent(event);
  }
};

// A button that shows a glyph and never reacts.
class PosterInertIconButton final : public QAbstractButton {
 public:
  PosterInertIconButton(const QString& icon, const QString& tip) : m_icon(icon) {
    setToolTip(tip);
    setAccessibleName(tip);
    setFixedSize(32, 32);
    // A disabled button emits no clicks, which is what keeps it inert.
    setEnabled(false);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The determinant is an area factor, so its root is the linear scale: 1.5 in both directions
    // gives 2.25, and back to 1.5. The glyph is requested at that resolution to stay sharp when
    // enlarged; the lower bound of 1 stops a shrunken view from asking for less than the device
    // ratio.
    const double scale = std::max(1.0, std::sqrt(std::abs(painter.worldTransform().determinant())));
    const QPixmap glyph = ZelkIcons::pixmap(m_icon, 20, kDisabled, paintPixelRatio(painter) * scale);
    // The source rectangle is in the pixmap's own pixels and covers all of it, while the target
    // stays 20 units wide, centred in the button as 6 + 20 + 6.
    painter.drawPixmap(QRectF(6, 6, 20, 20), glyph, QRectF(QPointF(0, 0), QSizeF(glyph.size())));
  }

 private:
  QString m_icon;
};

// One tab of the row, with its active state fixed at construction. A change of tab therefore needs
// new inputs, upon which tabRow() makes the tabs again.
class PosterTab final : public PosterTapArea {
 public:
  PosterTab(const AccountCenterTab& tab, bool active, std::function<void()> select)
      : PosterTapArea(std::move(select)), m_active(active) {
    setObjectName(QStringLiteral("account-poster-tab-") + tab.slug);
    setAccessibleName(tab.label);
    setProperty("selected", active);
    auto* layout = overviewColumn(this);
    layout->addStretch(1);
    m_label = new PosterLine(tab.label, textStyle(11.5, active ? kAccent : kSecondary), 1, true, Qt::AlignHCenter);
    layout->addWidget(m_label);
    layout->addSpacing(6);
    // Reserves the two units at the bottom that paintEvent() fills on the active tab, so the label
    // sits at the same height whether or not the line is drawn.
    layout->addSpacing(2);
  }
  QColor labelColor() const { return m_label->color(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    PosterTapArea::paintEvent(event);
    if (!m_active) return;
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 2, width(), 2), kAccent);
  }

 private:
  bool m_active;
  PosterLine* m_label;
};

}  // namespace

// The order is binding: the first fifteen entries pair with m_slots and with the view list in
// build(), and the last one is the rail. Neighbouring panels keep a 12-unit gap, so a width change
// moves those to its right: authentication ends at 18 + 455 = 473 and quick-connect starts at 485.
const std::array<AccountOverviewPoster::Placement, 16>& AccountOverviewPoster::placements() {
  static const std::array<Placement, 16> kPlacements = {{
      {"header", {24, 10, 1136, 50}},
      {"tabs", {24, 64, 1136, 30}},
      {"authentication", {18, 104, 455, 352}},
      {"quick-connect", {485, 104, 336, 352}},
      {"storage", {833, 104, 325, 352}},
      {"connected-services", {18, 466, 240, 264}},
      {"api-providers", {270, 466, 226, 264}},
      {"developer-tools", {508, 466, 214, 264}},
      {"creative-tools", {734, 466, 206, 264}},
      {"payment-methods", {952, 466, 206, 264}},
      {"api-keys", {18, 742, 226, 262}},
      {"team", {256, 742, 214, 262}},
      {"activity", {482, 742, 226, 262}},
      {"backup", {720, 742, 214, 262}},
      {"security", {946, 742, 212, 262}},
      {"rail", {1170, 10, 356, 994}},
  }};
  return kPlacements;
}

// Any state other than connected passes `addSignInMethod` through unchanged, even if it is empty;
// connected yields an empty function.
std::function<void()> AccountOverviewPoster::profileActionFor(const AccountCloudSnapshot& snapshot,
                                                              std::function<void()> addSignInMethod) {
  if (snapshot.connectionStateOf(QStringLiteral("email-sign-in")) == AccountCloudConnectionState::connected) {
    return {};
  }
  return addSignInMethod;
}

AccountOverviewPoster::AccountOverviewPoster(AccountOverviewPosterInputs inputs, bool bounded, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
  m_stack = new PosterStack(QSizeF(kDesignWidth, kDesignHeight));
  const auto& places = placements();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const QString key = QStringLiteral("account-poster-view-") + QLatin1String(places[i].view);
    // Indexes 0 to 14 create slots and index 15 builds the rail, which also sets the rail members
    // that build() uses later.
    QWidget* view = i < m_slots.size() ? (m_slots[i] = overviewSlotView(key)) : buildRail();
    // The slots received their key when they were created, so only the rail still needs its name.
    if (i == m_slots.size()) view->setObjectName(key);
    // The rule every poster places its views by: left and width follow the stretch.
    m_stack->place(view, places[i].design);
  }
  m_canvas = new PosterCanvas(m_stack, bounded, this);
  // Its service lists set each name and status word side by side: at the
  // smallest poster text they need a fifth more width than the design's.
  m_canvas->setMinimumStretch(kMinimumStretch);
  m_canvas->setKind(QStringLiteral("account"));
  overviewColumn(this)->addWidget(m_canvas);
  // Runs last because it needs both the slots and the rail's widgets in place.
  build();
}

// Replaces the inputs as a whole: a field the caller leaves out falls back to its default instead
// of keeping its earlier value.
void AccountOverviewPoster::setInputs(AccountOverviewPosterInputs inputs) {
  m_inputs = std::move(inputs);
  build();
}

// Gives an empty function for an unknown slug or when no selectTab was supplied, so callers can
// test the result to see whether the link leads anywhere.
std::function<void()> AccountOverviewPoster::goToTab(const QString& slug) const {
  const std::optional<AccountCenterTab> tab = AccountCenterInformationArchitecture::tabForSlug(slug);
  if (!tab || !m_inputs.selectTab) return {};
  // The callback and the tab are captured by value, so the function stays valid after setInputs()
  // has replaced m_inputs.
  return [select = m_inputs.selectTab, tab = *tab] { select(tab); };
}

// Makes new contents for the slots and updates the rail. The list below must hold its views in the
// order of placements(), since a swapped pair would compile and simply appear in each other's
// place.
void AccountOverviewPoster::build() {
  QWidget* const views[] = {
      header(),
      tabRow(),
      authenticationPanel(),
      quickConnectPanel(),
      storageUsagePanel(),
      servicesPanel(),
      apiProvidersPanel(),
      providerListPanel(
          QStringLiteral("developer-tools"), QStringLiteral("account_code"), QStringLiteral("DEVELOPER TOOLS"),
          QStringLiteral("Manage Developer Tools"),
          {{"github", "GitHub"}, {"gitlab", "GitLab"}, {"bitbucket", "Bitbucket"}, {"azure_devops", "Azure DevOps"}}),
      providerListPanel(QStringLiteral("creative-tools"), QStringLiteral("account_palette"),
                        QStringLiteral("CREATIVE TOOLS"), QStringLiteral("Manage Creative Tools"),
                        {{"figma", "Figma"},
                         {"adobe", "Adobe"},
                         {"canva", "Canva"},
                         {"blender", "Blender Cloud"},
                         {"sketchfab", "Sketchfab"}}),
      providerListPanel(QStringLiteral("payment-methods"), QStringLiteral("account_credit_card"),
                        QStringLiteral("PAYMENT METHODS"), QStringLiteral("Manage Payment Methods"),
                        {{"paypal", "PayPal"},
                         {"stripe", "Stripe"},
                         {"midtrans", "Midtrans"},
                         {"saweria", "Saweria"},
                         {"kofi", "Ko-fi"}}),
      apiKeysPanel(),
      teamPanel(),
      activityPanel(),
      backupPanel(),
      securityPanel()};
  for (std::size_t i = 0; i < m_slots.size(); ++i) fillOverviewSlot(m_slots[i], views[i]);

  // This button lives in the rail but is made here, because its action captures selectTab from the
  // current inputs.
  auto* manage = new PosterActionButton(QStringLiteral("Manage Subscription"), goToTab(QStringLiteral("billing")));
  manage->setObjectName(QStringLiteral("account-poster-card-action-plan"));
  fillOverviewSlot(m_planActionSlot, manage);
  fillOverviewSlot(m_quickActionsSlot, quickActions());
  applyMetrics();
}

QWidget* AccountOverviewPoster::header() {
  auto* view = new QWidget;
  auto* layout = overviewRow(view);
  layout->addWidget(new PosterGlyph(QStringLiteral("account_cloud"), 40, kAccent));
  layout->addSpacing(14);
  auto* titles = overviewColumn();
  titles->addStretch(1);
  titles->addWidget(
      new PosterLine(QStringLiteral("ACCOUNT & CLOUD CENTER"), textStyle(21, kPrimary, 600).withSpacing(0.6)));
  titles->addWidget(
      new PosterLine(QStringLiteral("Manage your accounts, cloud services, and integrations in one place"),
                     secondaryStyle().withSize(11.5)));
  titles->addStretch(1);
  // The titles take the spare width, which pushes the search box and the bell to the right edge.
  layout->addLayout(titles, 1);
  layout->addWidget(new PosterSearchBox(m_inputs.search));
  layout->addSpacing(10);
  auto* bell = new PosterInertIconButton(QStringLiteral("account_notifications"), QStringLiteral("Notifications"));
  bell->setObjectName(QStringLiteral("account-poster-notifications"));
  layout->addWidget(bell);
  return view;
}

QWidget* AccountOverviewPoster::tabRow() {
  auto* view = new QWidget;
  auto* layout = overviewRow(view);
  for (const AccountCenterTab& tab : AccountCenterInformationArchitecture::tabs()) {
    std::function<void()> select;
    // Wrapped only when selectTab is set: a lambda around an empty function would look usable and
    // throw std::bad_function_call when run. The tab is copied into it.
    if (m_inputs.selectTab) select = [choose = m_inputs.selectTab, tab] { choose(tab); };
    // The active tab is found by slug, so an activeTab whose slug matches none leaves the row
    // without a highlight. Equal stretch shares the width evenly.
    layout->addWidget(new PosterTab(tab, tab.slug == m_inputs.activeTab.slug, std::move(select)), 1);
  }
  return view;
}

}  // namespace zelk::account
