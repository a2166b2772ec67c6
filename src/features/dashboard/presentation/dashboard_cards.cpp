/*
 * Builds the dashboard's fixed-content widgets: the shortcut tiles, the storage, donation and
 * marketplace cards, the workspace strip and the local-session badge. Each builder assembles a
 * fresh widget tree from the shared dashboard helpers and returns its root without taking a
 * parent, so the caller has to place it. The three link cards go through staticCard, which sets
 * their common order of header, body and link. Clicks run later than building, so their handlers
 * hold their own copy of the navigation object. No state is kept between calls, and a change of
 * isLocal needs a new widget.
 */
#include "features/dashboard/presentation/dashboard_cards.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "features/dashboard/presentation/dashboard_parts.h"
#include "features/dashboard/presentation/elided_label.h"
#include "features/dashboard/presentation/flow_layout.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A shortcut tile: icon in a tinted box and a label, on the raised surface.
class ActionTile final : public QAbstractButton {
 public:
  // The button draws only its background and border, and the child widgets show the icon and
  // label. The text and accessible name are still set on the button itself, so code and screen
  // readers that query it get the label. onTap must hold a function, because it is called without
  // a check.
  ActionTile(const QString& label, const QString& icon, const QString& key, std::function<void()> onTap) {
    setObjectName(key);
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const ZelkPalette& palette = dashboardPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    auto* iconBox = dashboardBox(dashboardIcon(icon, 18, palette.accentBright), withAlpha(palette.accent, 0.16), {},
                                 QMargins(6, 6, 6, 6), 8);
    // The 6-pixel margins on both sides leave 30 - 12 = 18 pixels, exactly the icon's size, so
    // these numbers change together.
    iconBox->setFixedSize(30, 30);
    // Mouse events pass through the icon box, and through the label below, to the button, so the
    // whole tile is one click target.
    iconBox->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    row->addWidget(iconBox);
    auto* text = dashboardText(label, 14, palette.textPrimary);
    text->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    row->addWidget(text, 1);
    // Using the tile as the context object ends the connection when the tile is destroyed.
    connect(this, &QAbstractButton::clicked, this, std::move(onTap));
  }

  // A fixed hint keeps the preferred width independent of the label's length; otherwise the inner
  // row layout would supply it.
  QSize sizeHint() const override { return {160, 56}; }

 protected:
  // Replaces the style's button drawing completely, so hover and keyboard focus have to be shown
  // here. Fill and border colours are read from the palette at every paint, while the icon and
  // label keep the colours they were built with.
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = dashboardPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = palette.surfaceRaised;
    // On a dark background (lightness below 128) hovering brightens the fill by 18 percent.
    // Otherwise the factor is 97, and Qt darkens for factors under 100, so a near-white tile still
    // shows a visible change.
    if (underMouse()) fill = palette.surfaceRaised.lighter(palette.background.lightness() < 128 ? 118 : 97);
    painter.setBrush(fill);
    painter.setPen(QPen(hasFocus() ? palette.accentBright : palette.border, 1));
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the stroke inside the
    // widget: at 160 wide the path runs from 0.5 to 159.5 and the stroke covers 0 to 160.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  }
  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    // The fill depends on underMouse(), and a plain widget does not repaint on enter or leave by
    // itself, so both handlers request it.
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }
};

// Shared frame of the link cards. body is called once, before this function returns, so it may
// capture the caller's locals by reference. onLink is handed on for later clicks and must own what
// it captures. trailing may be null when the header has nothing at its right.
QWidget* staticCard(const QString& key, const QString& icon, const QString& title, QWidget* trailing,
                    const std::function<void(QVBoxLayout*)>& body, const QString& link, std::function<void()> onLink) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(dashboardCardHeader(icon, title, trailing));
  body(column);
  // A card stretched to fill its column keeps its text at the top and its
  // link at the foot.
  column->addStretch(1);
  column->addWidget(dashboardLinkRow(link, std::move(onLink)));
  return dashboardCard(content, key);
}

}  // namespace

// Builds its column by hand rather than through staticCard because this card ends in tiles and has
// no link at the foot.
QWidget* buildQuickActions(const DashboardNavigation& navigation, std::function<void()> onCreateCharacter) {
  const ZelkPalette& palette = dashboardPalette();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(dashboardCardHeader(QStringLiteral("bolt_outlined"), QStringLiteral("Start creating"), nullptr, 15));
  column->addSpacing(2);
  column->addWidget(dashboardText(QStringLiteral("Open a project or add a new story asset."), 12,
                                  palette.textSecondary));
  column->addSpacing(12);
  auto* tiles = new QWidget;
  // The callback halves what is left after one 8-pixel gap: 408 available gives 200, and 200 + 8 +
  // 200 is 408 again. Integer division rounds down, so 407 gives 199 and the pair still fits on
  // one row.
  auto* flow = new FlowLayout(8, 8, [](int available) { return (available - 8) / 2; });
  tiles->setLayout(flow);
  flow->addWidget(new ActionTile(QStringLiteral("New Novel"), QStringLiteral("dashboard_add"),
                                 QStringLiteral("dashboard-action-new-novel"),
                                 [navigation] { navigation.goTo(QStringLiteral("/projects/create")); }));
  flow->addWidget(new ActionTile(QStringLiteral("Open Novel"), QStringLiteral("folder_open"),
                                 QStringLiteral("dashboard-action-open-novel"),
                                 [navigation] { navigation.goTo(QStringLiteral("/projects")); }));
  flow->addWidget(new ActionTile(QStringLiteral("Create Character"), QStringLiteral("person_add"),
                                 QStringLiteral("dashboard-action-create-character"), [onCreateCharacter] {
                                   // An empty callback is allowed: the tile still appears and
                                   // clicking it does nothing.
                                   if (onCreateCharacter) onCreateCharacter();
                                 }));
  flow->addWidget(new ActionTile(QStringLiteral("All Modules"), QStringLiteral("shell_apps"),
                                 QStringLiteral("dashboard-action-all-modules"),
                                 [navigation] { navigation.pushTo(QStringLiteral("/modules")); }));
  column->addWidget(tiles);
  // Takes up spare height, so the tiles stay under the text when the card is stretched.
  column->addStretch(1);
  return dashboardCard(content, QStringLiteral("dashboard-quick-actions"));
}

// The pill is made first because staticCard places it in the header. Its text and the body are
// constants; nothing is measured here.
QWidget* buildStorageCard(const DashboardNavigation& navigation) {
  const ZelkPalette& palette = dashboardPalette();
  QWidget* pill = dashboardPill(dashboardLine(QStringLiteral("Ready"), 12, palette.success), palette.success, 0.12,
                                0.40, QMargins(8, 4, 8, 4));
  pill->setObjectName(QStringLiteral("dashboard-storage-status"));
  return staticCard(
      QStringLiteral("dashboard-storage"), QStringLiteral("storage_outlined"), QStringLiteral("Storage"), pill,
      [&palette](QVBoxLayout* column) {
        column->addSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(dashboardIcon(QStringLiteral("folder_outlined"), 18, palette.textMuted));
        // The stretch gives the label all the remaining width, which keeps the icon at the left
        // edge.
        row->addWidget(dashboardLine(QStringLiteral("Local storage"), 14), 1);
        column->addLayout(row);
        column->addSpacing(6);
        column->addWidget(dashboardText(QStringLiteral("Usage is calculated per project."), 12, palette.textSecondary));
        column->addSpacing(12);
      },
      QStringLiteral("Manage local storage"),
      [navigation] { navigation.pushTo(QStringLiteral("/settings/storage-locations")); });
}

QWidget* buildDonationCard(const DashboardNavigation& navigation) {
  const ZelkPalette& palette = dashboardPalette();
  return staticCard(
      QStringLiteral("dashboard-donation"), QStringLiteral("favorite_border"), QStringLiteral("Support Zelk Talvenor"),
      nullptr,
      [&palette](QVBoxLayout* column) {
        column->addSpacing(8);
        auto* methods = new QWidget;
        auto* flow = new FlowLayout(6, 6);
        methods->setLayout(flow);
        // One chip is made per entry, in this order. The chips are plain boxes with no click
        // handler; the card's action is the link at the foot.
        for (const char* method : {"QRIS", "DANA", "ShopeePay", "Bank Transfer"}) {
          flow->addWidget(dashboardBox(dashboardLine(QString::fromUtf8(method), 12), palette.surfaceRaised,
                                       palette.border, QMargins(8, 4, 8, 4), 6));
        }
        column->addWidget(methods);
        column->addSpacing(6);
        column->addWidget(dashboardText(QStringLiteral("Payments are not set up yet."), 12, palette.textMuted));
      },
      QStringLiteral("Support page"), [navigation] { navigation.pushTo(QStringLiteral("/donation")); });
}

QWidget* buildMarketplaceCard(const DashboardNavigation& navigation) {
  const ZelkPalette& palette = dashboardPalette();
  return staticCard(
      QStringLiteral("dashboard-marketplace"), QStringLiteral("storefront_outlined"), QStringLiteral("Marketplace"),
      nullptr,
      [&palette](QVBoxLayout* column) {
        column->addSpacing(6);
        column->addWidget(dashboardText(QStringLiteral("No store connected yet."), 14));
        column->addSpacing(2);
        column->addWidget(dashboardText(QStringLiteral("Character packs, wardrobe, plugins, themes and prompt packs will "
                                                       "be sold and installed here once the store is live."),
                                        12, palette.textSecondary));
      },
      QStringLiteral("Open Marketplace"), [navigation] { navigation.pushTo(QStringLiteral("/modules/marketplace")); });
}

// The gradient's end colour is mixed per channel, and the weights 0.93 and 0.07 add up to 1, so
// the result stays within the 0 to 1 range that fromRgbF needs. A panel red of 0.10 with an accent
// red of 0.60 gives 0.093 + 0.042 = 0.135.
QWidget* buildDashboardOverview(bool isLocal) {
  const ZelkPalette& palette = dashboardPalette();
  // The strip's gradient runs from the panel colour to the panel colour with
  // a touch of the accent.
  const QColor end = QColor::fromRgbF(palette.panel.redF() * 0.93 + palette.accent.redF() * 0.07,
                                      palette.panel.greenF() * 0.93 + palette.accent.greenF() * 0.07,
                                      palette.panel.blueF() * 0.93 + palette.accent.blueF() * 0.07);
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("dashboard-overview-strip"));
  // Asks Qt to paint the style sheet's background and border on this plain QWidget.
  strip->setAttribute(Qt::WA_StyledBackground, true);
  // The selector has to match the object name set above, or the strip loses its look. Naming the
  // strip also keeps the border and gradient off its child widgets.
  strip->setStyleSheet(QStringLiteral("#dashboard-overview-strip { border: 1px solid %1; border-radius: 12px; "
                                      "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %2, stop:1 %3); }")
                           .arg(palette.border.name(), palette.panel.name(), end.name()));
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(16);
  QWidget* badge = dashboardBox(dashboardIcon(QStringLiteral("dashboard_menu_book"), 24, palette.accentBright),
                                withAlpha(palette.accent, 0.14), withAlpha(palette.accent, 0.35),
                                QMargins(12, 12, 12, 12), 12);
  // The 24-pixel icon plus 12 pixels of margin on each side makes 48.
  badge->setFixedSize(48, 48);
  // Top alignment keeps the badge level with the title when the text beside it wraps and the strip
  // grows taller.
  row->addWidget(badge, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(6);
  auto* titleLine = new QWidget;
  auto* flow = new FlowLayout(10, 8);
  titleLine->setLayout(flow);
  flow->addWidget(dashboardLine(QStringLiteral("Workspace overview"), 18, palette.textPrimary, true));
  // One colour marks the mode throughout: the dot, the label and the pill around them all use it.
  const QColor mode = isLocal ? palette.info : palette.success;
  auto* modeContent = new QWidget;
  auto* modeRow = new QHBoxLayout(modeContent);
  modeRow->setContentsMargins(0, 0, 0, 0);
  modeRow->setSpacing(6);
  // The dot is an empty widget inside 4-pixel margins, so it comes to 8 by 8, and the radius of 4
  // makes it round. Centring it vertically stops the row from stretching it to the text's height.
  modeRow->addWidget(dashboardBox(new QWidget, mode, {}, QMargins(4, 4, 4, 4), 4), 0, Qt::AlignVCenter);
  modeRow->addWidget(dashboardLine(isLocal ? QStringLiteral("Local-first workspace") : QStringLiteral("Account workspace"),
                                   12, mode));
  QWidget* pill = dashboardPill(modeContent, mode, 0.12, 0.45, QMargins(10, 5, 10, 5));
  pill->setObjectName(QStringLiteral("dashboard-workspace-mode"));
  flow->addWidget(pill);
  column->addWidget(titleLine);
  column->addWidget(dashboardText(QStringLiteral("Keep your stories, characters, and worldbuilding in one focused desk."),
                                  14, palette.textSecondary));
  row->addLayout(column, 1);
  return strip;
}

// Returns a widget in both cases, under the same object name, so callers can add the result and
// look it up without a null check.
QWidget* buildLocalOnlyStatusBadge(bool isLocal) {
  if (!isLocal) {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("dashboard-local-badge"));
    empty->setFixedSize(0, 0);
    // An explicitly hidden child stays hidden when its parent is shown, and Qt's box layouts skip
    // it, so the placeholder adds no gap there.
    empty->hide();
    return empty;
  }
  const ZelkPalette& palette = dashboardPalette();
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(dashboardIcon(QStringLiteral("dashboard_cloud_off"), 16, palette.textMuted));
  row->addWidget(dashboardLine(QStringLiteral("Local-only session — no account, no cloud sync."), 14), 1);
  QWidget* badge = dashboardBox(content, palette.panel, palette.border, QMargins(12, 8, 12, 8), 8);
  badge->setObjectName(QStringLiteral("dashboard-local-badge"));
  // The fixed vertical policy keeps the badge at its natural height when the surrounding layout
  // has room to spare.
  badge->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return badge;
}

}  // namespace zelk
