/*
 * Builds the widget trees that stand around the account page. The builders read their inputs once
 * and return a finished tree with no way to update it here, so a new active section, snapshot or
 * layout is shown by building again. A given parent owns the result; with a null parent that duty
 * falls to the caller. Control flows back only through the std::function callbacks of the mobile
 * bar and the details sheet. The small painted classes look up the theme palette in each paint,
 * while tool button icons are coloured once during the build.
 */
#include "features/account/presentation/account_center_frame_views.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/account/domain/account_center_accessibility.h"
#include "features/account/domain/account_center_formatting.h"
#include "features/account/domain/account_center_navigation.h"
#include "features/account/presentation/account_center_text.h"
#include "features/account/presentation/account_provider_panels.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace zelk::account {

namespace {

// The palette is read on every call, so a repaint after a theme change picks up the new muted
// colour.
QColor faintMuted() {
  QColor colour = ZelkThemeContext::palette().textMuted;
  colour.setAlphaF(0.28);
  return colour;
}

// A box with a thin border on one side, in the muted colour at 28 %.
class EdgedBox final : public QWidget {
 public:
  // Only Qt::RightEdge and Qt::TopEdge lead to a line in paintEvent; a box made with another edge
  // draws nothing.
  explicit EdgedBox(Qt::Edge edge) : m_edge(edge) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect box = rect();
    // QRect::right() is left + width - 1: in a box 200 px wide the line fills x = 199, the last
    // column inside the widget. At x = 200 it would be clipped away.
    if (m_edge == Qt::RightEdge) painter.fillRect(box.right(), 0, 1, box.height(), faintMuted());
    if (m_edge == Qt::TopEdge) painter.fillRect(0, 0, box.width(), 1, faintMuted());
  }

 private:
  Qt::Edge m_edge;
};

// Maps the icon key of a navigation item to an icon name. The table is static, so it is built on
// the first call and shared by later ones.
QString sectionIcon(const QString& key) {
  static const QHash<QString, QString> kIcons = {{QStringLiteral("badge"), QStringLiteral("account_badge")},
                                                 {QStringLiteral("bolt"), QStringLiteral("account_bolt")},
                                                 {QStringLiteral("cloud"), QStringLiteral("account_cloud")},
                                                 {QStringLiteral("hub"), QStringLiteral("account_hub")},
                                                 {QStringLiteral("key"), QStringLiteral("account_key")},
                                                 {QStringLiteral("groups"), QStringLiteral("account_groups")},
                                                 {QStringLiteral("history"), QStringLiteral("account_history")},
                                                 {QStringLiteral("sync"), QStringLiteral("account_sync")},
                                                 {QStringLiteral("shield"), QStringLiteral("account_security")}};
  // A key that is not in the table still gets an icon, the plain circle, so a new section shows up
  // without a change here.
  return kIcons.value(key, QStringLiteral("account_circle"));
}

// Wraps content in a frameless scroll area. In the horizontal form both bars are off, so nothing
// on screen hints that more lies to the side; in the vertical form only the sideways bar is off
// and the other appears when needed.
QWidget* scrolling(QWidget* content, Qt::Orientation orientation) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Transparent through the palette: a style sheet would restyle every card inside.
  scroll->viewport()->setAutoFillBackground(false);
  if (orientation == Qt::Horizontal) {
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  // The scroll area takes ownership of content and places it under its viewport. Callers have
  // already given content its layout by now.
  scroll->setWidget(content);
  // Has to follow setWidget(), which switches the content's background fill on; set earlier, the
  // content would be painted opaque again.
  content->setAutoFillBackground(false);
  return scroll;
}

}  // namespace

// The top form returns early with a scrolling strip of chips; the other two share the column code
// further down. The entries are marked by comparing ids, so an `active` that matches no section
// leaves them all in the plain style. `width` is used only by the two column forms.
QWidget* accountSectionList(SectionListForm form, double width, const QString& active, QWidget* parent) {
  const auto& sections = AccountCenterNavigation::sections();
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("account-section-list"));
  list->setAccessibleName(QStringLiteral("Account sections"));
  const ZelkTextStyle caption = captionStyle();
  ZelkTextStyle strong = caption;
  strong.weight = 600;

  // The chips stand in the list, and the list in a scroll area that becomes the returned widget.
  // So the object name for the whole strip goes on the scroll area, while the list keeps its own.
  if (form == SectionListForm::top) {
    auto* row = new QHBoxLayout(list);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const AccountCenterLeftNavItem& item : sections) {
      const bool on = item.id == active;
      // The active section's name in the accent tone that reads as text.
      auto* chip = new AccountLabel(item.label, on ? strong : caption,
                                    on ? PaletteTone(accentText) : PaletteTone([](const ZelkPalette& p) {
                                      return p.textSecondary;
                                    }));
      // Built from the section id, not the label, so rewording a label leaves the name as it was.
      // The column forms use the same names.
      chip->setObjectName(QStringLiteral("account-section-") + item.id);
      chip->setProperty("active", on);
      chip->setAccessibleName(item.label);
      // The margins take 16 px and the fixed width below adds 18 to the text: a label 50 px wide
      // gives a chip of 68, leaving 52 for the text. Changing one number without the other can cut
      // the label.
      chip->setContentsMargins(8, 0, 8, 0);
      // The strip scrolls; a chip keeps its whole label.
      chip->setFixedSize(QFontMetrics(chip->font()).horizontalAdvance(item.label) + 18, 40);
      chip->setAlignment(Qt::AlignCenter);
      row->addWidget(chip);
    }
    row->addStretch(1);
    QWidget* scroll = scrolling(list, Qt::Horizontal);
    scroll->setObjectName(QStringLiteral("account-center-top-navigation"));
    scroll->setFixedHeight(40);
    // setParent() leaves a widget hidden. Under a parent that is already visible it appears once
    // it is shown or put into a layout there.
    scroll->setParent(parent);
    return scroll;
  }

  // Both column forms sit in a box whose right border separates them from the page; the list goes
  // inside it, so the border runs the full height of the box and not just that of the entries.
  auto* box = new EdgedBox(Qt::RightEdge);
  box->setParent(parent);
  box->setFixedWidth(int(width));
  auto* outer = new QVBoxLayout(box);
  const bool rail = form == SectionListForm::collapsedRail;
  outer->setContentsMargins(0, 4, rail ? 4 : 12, 0);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  for (const AccountCenterLeftNavItem& item : sections) {
    const bool on = item.id == active;
    // Used by the rail alone, where no label is shown and the icon's colour has to mark the active
    // section. In the wide list the icon stays secondary and the label carries the mark through
    // weight and tone.
    const PaletteRole colour = on ? &ZelkPalette::accentBright : &ZelkPalette::textSecondary;
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("account-section-") + item.id);
    entry->setProperty("active", on);
    entry->setAccessibleName(item.label);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    if (rail) {
      // The box's right margin of 4 and another 4 px of slack make up the 8: a rail 72 wide gives
      // entries of 64 in the 68 px beside the margin. With no label visible, the tooltip is what
      // names the section to a mouse user.
      entry->setFixedSize(int(width) - 8, 44);
      entry->setToolTip(item.label);
      line->addWidget(new AccountIcon(sectionIcon(item.iconKey), 20, colour), 0, Qt::AlignCenter);
    } else {
      line->addWidget(new AccountIcon(sectionIcon(item.iconKey), 20, &ZelkPalette::textSecondary), 0, Qt::AlignTop);
      // Wrapping with stretch 1 lets a long name use the rest of the row and continue below, which
      // is why the icon beside it is aligned to the top.
      line->addWidget(new AccountLabel(item.label, on ? strong : caption,
                                       on ? PaletteTone(accentText) : PaletteTone([](const ZelkPalette& p) {
                                         return p.textSecondary;
                                       }),
                                       AccountLabel::Lines::wrap),
                      1);
    }
    column->addWidget(entry);
  }
  column->addStretch(1);
  outer->addWidget(list);
  box->setObjectName(rail ? QStringLiteral("account-center-collapsed-rail")
                          : QStringLiteral("account-center-desktop-left-navigation"));
  return box;
}

// The items are computed from the snapshot during this call and their text is copied into labels,
// so the bar does not follow later changes of the snapshot.
QWidget* accountStatusBar(const AccountCloudSnapshot& snapshot, QWidget* parent) {
  auto* bar = new EdgedBox(Qt::TopEdge);
  bar->setParent(parent);
  bar->setObjectName(QStringLiteral("account-center-status-bar"));
  bar->setFixedHeight(40);
  auto* row = new QHBoxLayout(bar);
  // The top margin of 1 keeps the labels off the border line, which EdgedBox paints at y = 0.
  row->setContentsMargins(0, 1, 0, 0);
  // The layout's own spacing is zero so that the two explicit gaps decide: 6 px between a label
  // and its value, 16 px after the pair.
  row->setSpacing(0);
  for (const AccountCenterStatusBarItem& item : AccountCenterWideDesktopFrame::statusBarItems(snapshot)) {
    row->addWidget(new AccountLabel(item.label, captionStyle(), &ZelkPalette::textMuted));
    row->addSpacing(6);
    auto* value = new AccountLabel(item.value, captionStyle(), &ZelkPalette::textSecondary);
    value->setObjectName(QStringLiteral("account-status-") + item.label);
    row->addWidget(value);
    row->addSpacing(16);
  }
  row->addStretch(1);
  return bar;
}

// The coloured bar and the safe-area space are stacked in an outer widget. Only the inner bar is
// painted here, so the space below it shows whatever lies behind.
QWidget* mobileActionBar(const AccountCenterMobileLayout& layout, const QList<MobileAction>& actions, QWidget* parent) {
  class Bar final : public QWidget {
   protected:
    // The temporary painter ends with the statement, which closes painting before paintEvent
    // returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ZelkThemeContext::palette().surface); }
  };
  auto* outer = new QWidget(parent);
  outer->setObjectName(QStringLiteral("account-center-mobile-action-bar"));
  auto* column = new QVBoxLayout(outer);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new Bar;
  bar->setFixedHeight(int(layout.actionBarHeight));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(0);
  for (const MobileAction& action : actions) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("account-center-mobile-action-") + action.key);
    // The colour is baked into the icon here; after a theme change it stays until the bar is built
    // again.
    button->setIcon(ZelkIcons::icon(action.icon, ZelkThemeContext::palette().textSecondary, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(QStringLiteral("Account ") + action.key);
    button->setAccessibleName(QStringLiteral("Account ") + action.key);
    button->setAutoRaise(true);
    // With the row's margins of 4 above and below, a 44 px button needs an actionBarHeight of at
    // least 52.
    button->setMinimumHeight(44);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An action without a callback keeps its cell, so the others do not shift, but is disabled and
    // left unconnected. Calling an empty std::function would throw.
    button->setEnabled(static_cast<bool>(action.tap));
    // The lambda holds its own copy of the callback, because the `actions` list may be gone by the
    // time of a click.
    if (action.tap) QObject::connect(button, &QToolButton::clicked, button, [tap = action.tap] { tap(); });
    row->addWidget(button, 1);
  }
  column->addWidget(bar);
  if (layout.safeAreaBottom > 0) {
    auto* space = new QWidget;
    space->setObjectName(QStringLiteral("account-center-mobile-safe-area"));
    space->setFixedHeight(int(layout.safeAreaBottom));
    column->addWidget(space);
  }
  // The fixed height covers both parts: a bar of 56 with a safe area of 24 gives 80. With no safe
  // area the extra widget is not made and the height is the bar's alone.
  outer->setFixedHeight(int(layout.actionBarHeight + layout.safeAreaBottom));
  return outer;
}

// Turns the entry into display text in the order the sheet shows it. Availability and Connection
// are fixed to the unverified state and do not depend on the entry. An empty list of regions,
// capabilities or permissions joins to an empty value, and its row is still returned.
QList<std::pair<QString, QString>> providerDetailRows(const ProviderConnectorEntry& entry) {
  QStringList regions;
  for (ProviderRegion region : entry.regions()) regions << wireName(region);
  // The entry keeps capabilities and permissions in its own order.
  QStringList capabilities;
  for (ProviderConnectorCapability capability : entry.capabilities()) capabilities << wireName(capability);
  QStringList permissions;
  for (ProviderPermission permission : entry.permissions()) permissions << wireName(permission);
  return {
      {QStringLiteral("Category"), wireName(entry.category())},
      {QStringLiteral("Availability"), QStringLiteral("UNVERIFIED")},
      {QStringLiteral("Connection"), AccountCenterPerformanceResilience::connectionLabel(QStringLiteral("unverified"))},
      {QStringLiteral("Auth type"), wireName(entry.authType())},
      {QStringLiteral("Connector version"), entry.connectorVersion()},
      {QStringLiteral("Regions"), regions.join(QStringLiteral(", "))},
      {QStringLiteral("Capabilities"), capabilities.join(QStringLiteral(", "))},
      {QStringLiteral("Permissions"), permissions.join(QStringLiteral(", "))}};
}

// The header stays in place while the rows scroll below it. The sheet does not remove itself: the
// close button only calls `close`, and the owner has to take the sheet away.
QWidget* providerDetailsSheet(const ProviderConnectorEntry& entry, std::function<void()> close, QWidget* parent) {
  class Sheet final : public QWidget {
   protected:
    // A plain QWidget subclass paints no background of its own under a parent, so this fill is
    // what hides the page underneath.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ZelkThemeContext::palette().background); }
  };
  auto* sheet = new Sheet;
  sheet->setParent(parent);
  sheet->setObjectName(QStringLiteral("account-center-provider-details"));
  sheet->setAccessibleName(AccountCenterAccessibility::providerSemanticsLabel(
      entry.displayName(), AccountCenterPerformanceResilience::connectionLabel(QStringLiteral("unverified"))));
  auto* column = new QVBoxLayout(sheet);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(17, 12, 17, 12);
  header->setSpacing(8);
  header->addWidget(providerBrandMark(entry.providerId()), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* name =
      new AccountLabel(entry.displayName(), sectionTitleStyle(), &ZelkPalette::textPrimary, AccountLabel::Lines::wrap);
  name->setObjectName(QStringLiteral("account-provider-details-name"));
  names->addWidget(name);
  names->addWidget(new AccountLabel(QStringLiteral("Provider unverified"), captionStyle(), &ZelkPalette::textMuted));
  header->addLayout(names, 1);
  auto* closeButton = new QToolButton;
  closeButton->setObjectName(QStringLiteral("account-center-provider-details-close"));
  closeButton->setIcon(ZelkIcons::icon(QStringLiteral("account_close"), ZelkThemeContext::palette().textSecondary, 20));
  closeButton->setIconSize(QSize(20, 20));
  closeButton->setFixedSize(44, 44);
  closeButton->setAutoRaise(true);
  closeButton->setToolTip(QStringLiteral("Close provider details"));
  closeButton->setAccessibleName(QStringLiteral("Close provider details"));
  // `close` is captured by value and outlives this call. It may be empty, in which case the click
  // does nothing.
  QObject::connect(closeButton, &QToolButton::clicked, closeButton, [close] {
    if (close) close();
  });
  header->addWidget(closeButton, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* rows = new QWidget;
  auto* list = new QVBoxLayout(rows);
  list->setContentsMargins(17, 0, 17, 0);
  list->setSpacing(8);
  // The returned list is a temporary, but the range-for keeps it alive until the loop ends, so the
  // label and value references stay valid.
  for (const auto& [label, value] : providerDetailRows(entry)) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("account-provider-detail-row"));
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    lines->addWidget(new AccountLabel(label, captionStyle(), &ZelkPalette::textMuted));
    auto* shown = new AccountLabel(value, bodyStyle(), &ZelkPalette::textPrimary, AccountLabel::Lines::wrap);
    shown->setObjectName(QStringLiteral("account-provider-detail-value"));
    lines->addWidget(shown);
    list->addWidget(row);
  }
  list->addSpacing(12);
  auto* unavailable = new QPushButton(QStringLiteral("Not available"));
  unavailable->setObjectName(QStringLiteral("account-provider-details-unavailable"));
  unavailable->setMinimumHeight(44);
  unavailable->setEnabled(false);
  list->addWidget(unavailable);
  list->addSpacing(24);
  list->addStretch(1);
  // Stretch 1 gives the rows all height the header leaves. The stretch at the end of the list
  // keeps them at the top when they need less.
  column->addWidget(scrolling(rows, Qt::Vertical), 1);
  return sheet;
}

}  // namespace zelk::account
