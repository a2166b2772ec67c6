/*
 * Assembles the middle page column and the summary column of the account centre, along with the
 * tabs and the search dialog they use. Choosing a tab or a search result changes nothing here: the
 * choice goes out through a callback, and the selected state of a tab is fixed when it is built.
 * The summary column is the exception to rebuilding, as its widths and metrics can be updated in
 * place. Both columns have a shrinkWrap mode in which they take their natural height, and the
 * summary column then drops its own scroll area.
 */
#include "features/account/presentation/account_center_page.h"

#include "design_system/zelk_text_colours.h"
#include "design_system/announcer.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/account/domain/account_center_accessibility.h"
#include "features/account/presentation/account_summary_cards.h"
#include "shared/widgets/wrap_layout.h"
#include "shared/widgets/retire_widget.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zelk::account {

namespace {

// With both bars off, the horizontal form is moved by code such as CenterTab::revealInStrip(). The
// scroll area takes ownership of content.
QScrollArea* plainScroll(QWidget* content, Qt::Orientation orientation) {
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
  scroll->setWidget(content);
  // Has to come after setWidget(), which turns the content's background fill on.
  content->setAutoFillBackground(false);
  return scroll;
}

// Lays a strip's tabs in one row with their gaps narrowed to what its view
// has, down to kTightGap; where even that is too wide, in two rows, so no tab
// is scrolled out of view. Only where two rows are too wide as well does the
// strip scroll.
class TabRowFitter final : public QObject {
 public:
  // The gap used when there is room to spare; spread() narrows it towards kTightGap as the strip
  // shrinks.
  static constexpr int kWideGap = 24;
  static constexpr int kTightGap = 4;
  static constexpr int kRowHeight = 40;

  // The strip owns the fitter, so the two end together. Both rows must already end in a stretch,
  // because place() inserts in front of it. All tabs start in the first row until the first resize
  // tells the real width.
  TabRowFitter(QScrollArea* strip, QHBoxLayout* first, QHBoxLayout* second, std::vector<QWidget*> tabs)
      : QObject(strip), m_strip(strip), m_rows{first, second}, m_tabs(std::move(tabs)) {
    strip->viewport()->installEventFilter(this);
    place(static_cast<int>(m_tabs.size()));
  }

 protected:
  // Watches the viewport and not the strip, since the viewport's width is what the tabs can use.
  // Returning false lets the scroll area handle the resize as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_strip->viewport() && event->type() == QEvent::Resize) fit();
    return false;
  }

 private:
  // The widths of tabs [from, to) side by side at their tightest.
  int tightWidth(int from, int to) const {
    // Tabs of 100, 120 and 80 px need 300 + 2 * 4 = 308. The max() keeps an empty range at 0
    // instead of subtracting a gap.
    int width = 0;
    for (int i = from; i < to; ++i) width += m_tabs[static_cast<std::size_t>(i)]->sizeHint().width();
    return width + std::max(0, to - from - 1) * kTightGap;
  }

  // Chooses how many tabs go in the first row, moves them only if that number changed, then sets
  // the gaps. With tabs of 100, 120 and 80 and room for 250, one row needs 308; the first two take
  // 224 and the third goes below. With room for 150, the last two would need 204 in the second
  // row, so all three return to one row that scrolls.
  void fit() {
    const int count = static_cast<int>(m_tabs.size());
    if (count < 2) return;
    const int room = m_strip->viewport()->width();
    int inFirst = count;
    // The first row keeps at least one tab even if that tab alone is wider than the room, so the
    // search for a split begins at 1.
    if (tightWidth(0, count) > room) {
      // As many as the first row holds; the rest below, unless they would
      // not fit there either.
      inFirst = 1;
      while (inFirst < count && tightWidth(0, inFirst + 1) <= room) ++inFirst;
      if (tightWidth(inFirst, count) > room) inFirst = count;
    }
    // place() changes the strip's height, which resizes the viewport and leads back here. The
    // split depends on width alone, so the second pass finds the same number and the cycle ends.
    if (inFirst != m_inFirst) place(inFirst);
    spread(m_rows[0], 0, inFirst, room);
    spread(m_rows[1], inFirst, count, room);
  }

  // Moves every tab in order to the end of its row, just before the stretch. Because all of them
  // are moved, each row ends up in the original order whatever it held before.
  void place(int inFirst) {
    m_inFirst = inFirst;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      QWidget* tab = m_tabs[static_cast<std::size_t>(i)];
      // Taken out of both rows, as the tab's present row is not tracked; removing a widget from a
      // layout that does not hold it has no effect.
      for (QHBoxLayout* row : m_rows) row->removeWidget(tab);
      QHBoxLayout* row = i < inFirst ? m_rows[0] : m_rows[1];
      // Before the row's closing stretch.
      row->insertWidget(row->count() - 1, tab);
    }
    // The strip is one or two rows high, 40 or 80 px, so the page below moves when the tabs break
    // into a second row.
    m_strip->setFixedHeight(inFirst < static_cast<int>(m_tabs.size()) ? 2 * kRowHeight : kRowHeight);
  }

  // Shares the free width among the gaps of one row. Fewer than two tabs have no gap, which also
  // avoids dividing by zero.
  void spread(QHBoxLayout* row, int from, int to, int room) {
    if (to - from < 2) return;
    const int natural = tightWidth(from, to) - (to - from - 1) * kTightGap;
    // Tabs totalling 300 px in a room of 320 get (320 - 300) / 2 = 10 per gap. In a room of 400
    // the result of 50 is held to 24, and where the strip scrolls a negative result becomes 4.
    // What is left over goes to the closing stretch.
    row->setSpacing(std::clamp((room - natural) / (to - from - 1), kTightGap, kWideGap));
  }

  QScrollArea* m_strip;
  std::array<QHBoxLayout*, 2> m_rows;
  std::vector<QWidget*> m_tabs;
  // Number of tabs in the first row, the rest being in the second; -1 until the constructor calls
  // place().
  int m_inFirst = -1;
};

// A column that scrolls by itself keeps room for its scroll bar.
double cardsRoom(QWidget* column, double width) {
  // Reads a property that accountSummaryColumn() stores on the column. A column without it counts
  // as scrolling.
  if (column->property("shrinkWrap").toBool()) return width;
  // The bar's width is reserved whether or not the bar shows, so cards keep their size when it
  // appears. With a bar of 15 px, 300 becomes 285; the floor of 1 keeps a very narrow column from
  // giving zero or less.
  return std::max(1.0, width - column->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// An empty action gives a disabled button with no connection, which is how the notifications bell
// is made.
QToolButton* iconButton(const QString& icon, const QString& tip, std::function<void()> action) {
  auto* button = new QToolButton;
  button->setIcon(ZelkIcons::icon(icon, ZelkThemeContext::palette().textSecondary, 20));
  button->setIconSize(QSize(20, 20));
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setEnabled(static_cast<bool>(action));
  if (action) QObject::connect(button, &QToolButton::clicked, button, [action] { action(); });
  return button;
}

// The square badge of the page header.
class HeaderBadge final : public QWidget {
 public:
  HeaderBadge() {
    setFixedSize(60, 60);
    auto* layout = new QVBoxLayout(this);
    // Margins of 12 on each side of the 60 px square leave exactly the 36 px of the icon.
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(new AccountIcon(QStringLiteral("account_cloud"), 36, &ZelkPalette::accentBright));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = ZelkThemeContext::palette().accent;
    fill.setAlphaF(0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  }
};

}  // namespace

// `selected` is set here and never changed by a click, hence not checkable; a different selection
// needs newly built tabs. The property and the accessible description expose the state beyond the
// painting.
CenterTab::CenterTab(const AccountCenterTab& tab, bool selected, bool animate, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_animate(animate) {
  setObjectName(QStringLiteral("account-center-tab-") + tab.slug);
  setText(tab.label);
  setAccessibleName(tab.label);
  setCheckable(false);
  setProperty("selected", selected);
  setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(40);
}

// Measures with the same font paintEvent() draws with, and TabRowFitter plans its rows from this
// width. A text of 70 px gives 86, and the 4 px insets of the drawing leave 78 for it.
QSize CenterTab::sizeHint() const {
  const QFontMetrics metrics(bodyStyle().font(font()));
  return {metrics.horizontalAdvance(text()) + 16, 40};
}

void CenterTab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const ZelkPalette& palette = ZelkThemeContext::palette();
  painter.setFont(bodyStyle().font(font()));
  painter.setPen(m_selected ? accentText(palette) : palette.textSecondary);
  // In a tab 40 px high the label area covers y 4 to 33 and the underline y 38 and 39, so the
  // focus ring drawn around the label does not touch the underline.
  const QRect label = rect().adjusted(4, 4, -4, -6);
  painter.drawText(label, Qt::AlignCenter, text());
  if (m_selected) painter.fillRect(QRect(0, height() - 2, width(), 2), palette.accentBright);
  if (m_ring > 0) {
    QColor ring = palette.accentBright;
    // m_ring runs from 0 to 1 and scales the opacity, so the fade needs nothing but a new value
    // and a repaint.
    ring.setAlphaF(ring.alphaF() * m_ring);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(label).adjusted(1, 1, -1, -1), 8, 8);
  }
}

// Fades the focus ring towards fully shown or hidden, or sets it at once when animation is off. A
// repeated call with the same state returns early and does not restart a running fade.
void CenterTab::setFocused(bool focused) {
  if (focused == m_focused) return;
  m_focused = focused;
  const double target = focused ? 1.0 : 0.0;
  if (!m_animate) {
    m_ring = target;
    update();
    return;
  }
  if (m_animation == nullptr) {
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kFocusRingMilliseconds);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      m_ring = value.toDouble();
      update();
    });
  }
  m_animation->stop();
  // Starts from the current value, not from an end point: if focus leaves when the ring is at 0.4,
  // it fades from 0.4 to 0 without a jump.
  m_animation->setStartValue(m_ring);
  m_animation->setEndValue(target);
  m_animation->start();
}

// Focus by keyboard may land on a tab that is scrolled out of view, so the strip is moved to it as
// well.
void CenterTab::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  setFocused(true);
  revealInStrip();
}

void CenterTab::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  setFocused(false);
}

// The selected tab is brought into view on its first show only; hiding and showing the page again
// keeps the scroll position the user left.
void CenterTab::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  if (m_selected && !m_revealedOnce) {
    m_revealedOnce = true;
    revealInStrip();
  }
}

// Centres this tab in the nearest scroll area above it. Giving the timer `this` as context drops
// the call if the tab is deleted first.
void CenterTab::revealInStrip() {
  // After the current frame, so the strip has its final size.
  QTimer::singleShot(0, this, [this] {
    // The tab may have been hidden between the request and the timer.
    if (!isVisible()) return;
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
      auto* strip = qobject_cast<QScrollArea*>(up);
      if (strip == nullptr) continue;
      const int centre = mapTo(strip->widget(), rect().center()).x();
      // A tab centred at 500 in a viewport 300 wide scrolls to 500 - 150 = 350. Near the left end
      // the value turns negative, for example 100 - 150 = -50, and the scroll bar clamps it to its
      // range.
      strip->horizontalScrollBar()->setValue(centre - strip->viewport()->width() / 2);
      return;
    }
  });
}

// The announcer is a plain pointer that the dialog does not own; it may be null but must otherwise
// outlive the dialog. Either callback target can be absent: without `select`, picking a row just
// closes the dialog.
AccountCenterSearchDialog::AccountCenterSearchDialog(std::function<void(const AccountCenterTab&)> select,
                                                     Announcer* announcer, QWidget* parent)
    : QDialog(parent), m_select(std::move(select)), m_announcer(announcer) {
  setObjectName(QStringLiteral("account-center-search-dialog"));
  setWindowTitle(QStringLiteral("Search account sections"));
  setWindowModality(Qt::WindowModal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 14);
  auto* title = new QLabel(QStringLiteral("Search account sections"));
  QFont titleFont = title->font();
  titleFont.setPixelSize(18);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  column->addWidget(title);
  column->addSpacing(8);
  auto* fieldLabel = new QLabel(QStringLiteral("Search tabs and sections"));
  column->addWidget(fieldLabel);
  m_field = new QLineEdit;
  m_field->setObjectName(QStringLiteral("account-center-search-field"));
  m_field->setPlaceholderText(QStringLiteral("Type a section name"));
  m_field->setAccessibleName(QStringLiteral("Search tabs and sections"));
  m_field->addAction(ZelkIcons::icon(QStringLiteral("account_search"), ZelkThemeContext::palette().textMuted, 18),
                     QLineEdit::LeadingPosition);
  fieldLabel->setBuddy(m_field);
  column->addWidget(m_field);
  column->addSpacing(12);
  m_results = new QWidget;
  m_results->setObjectName(QStringLiteral("account-center-search-results"));
  auto* list = new QVBoxLayout(m_results);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(2);
  auto* scroll = plainScroll(m_results, Qt::Vertical);
  scroll->setMinimumHeight(260);
  column->addWidget(scroll, 1);
  m_empty = new QLabel(QStringLiteral("No account sections match that search."));
  m_empty->setObjectName(QStringLiteral("account-center-search-empty"));
  column->addWidget(m_empty);
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("account-center-search-close"));
  close->setMinimumHeight(44);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(close, 0, Qt::AlignRight);
  setFixedWidth(460);
  // Rows are rebuilt first, then the count is announced. It comes from a second search with the
  // same text, so it agrees with the rows just built.
  connect(m_field, &QLineEdit::textChanged, this, [this] {
    refresh();
    if (m_announcer != nullptr) {
      m_announcer->announce(AccountCenterKeyboardScreenReader::searchResultsAnnouncement(
          int(AccountCenterInformationArchitecture::search(m_field->text()).size())));
    }
  });
  // Fills the list for the empty query without an announcement. It has to stand last, as refresh()
  // needs the results layout, the surrounding scroll area and the empty label.
  refresh();
}

// The field gets focus on every show, but the opening count is announced only once. The timer puts
// that off until the show event has been handled.
void AccountCenterSearchDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_field->setFocus();
  if (m_announcedOpening) return;
  m_announcedOpening = true;
  QTimer::singleShot(0, this, [this] {
    if (m_announcer != nullptr) {
      m_announcer->announce(AccountCenterKeyboardScreenReader::searchResultsAnnouncement(
          int(AccountCenterInformationArchitecture::search(m_field->text()).size())));
    }
  });
}

// Reads the accessible names, since the visible text of a row carries a second line.
QStringList AccountCenterSearchDialog::shownRows() const {
  QStringList out;
  for (auto* row : m_results->findChildren<QPushButton*>()) out << row->accessibleName();
  return out;
}

// Replaces all rows with the matches for the field's current text and shows either the list or the
// empty message.
void AccountCenterSearchDialog::refresh() {
  QLayout* list = m_results->layout();
  // takeAt() hands over the layout item but leaves its widget alive, so the two are disposed of
  // separately. The closing stretch is an item too, without a widget; it is removed here and added
  // again below, or stretches would pile up with each keystroke.
  while (QLayoutItem* item = list->takeAt(0)) {
    retireWidget(item->widget());
    delete item;
  }
  const QList<AccountCenterTab> found = AccountCenterInformationArchitecture::search(m_field->text());
  for (const AccountCenterTab& tab : found) {
    auto* row = new QPushButton(tab.label + QStringLiteral("\nAccount section"));
    row->setObjectName(QStringLiteral("account-center-search-result-") + tab.slug);
    row->setAccessibleName(tab.label);
    row->setFlat(true);
    row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px;"));
    // `tab` is copied into the lambda because the list of matches ends with this call.
    connect(row, &QPushButton::clicked, this, [this, tab] {
      // Closed first: the tab opens a new page.
      accept();
      if (m_select) m_select(tab);
    });
    list->addWidget(row);
  }
  static_cast<QVBoxLayout*>(list)->addStretch(1);
  // The first parent is the viewport and the second the scroll area, as plainScroll() arranged it.
  // Another wrapper in between would make this hide the wrong widget.
  m_results->parentWidget()->parentWidget()->setVisible(!found.isEmpty());
  m_empty->setVisible(found.isEmpty());
}

// Builds the column from top to bottom: header, breadcrumb, tab strip, page area. The callbacks
// are copied into the buttons, so `inputs` need not outlive the call.
QWidget* accountPageColumn(const PageColumnInputs& inputs) {
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("account-center-page-column"));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setSpacing(0);
  header->addWidget(new HeaderBadge, 0, Qt::AlignTop);
  header->addSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->addWidget(
      new AccountLabel(QStringLiteral("ACCOUNT & CLOUD CENTER"), pageTitleStyle(), &ZelkPalette::textPrimary));
  titles->addSpacing(6);
  titles->addWidget(new AccountLabel(QStringLiteral("Kelola akun, koneksi, cloud, dan integrasi layanan Anda"),
                                     bodyStyle(), &ZelkPalette::textSecondary));
  header->addLayout(titles, 1);
  QToolButton* search =
      iconButton(QStringLiteral("account_search"), QStringLiteral("Search account sections"), inputs.openSearch);
  search->setObjectName(QStringLiteral("account-center-search-button"));
  header->addWidget(search, 0, Qt::AlignTop);
  QToolButton* bell =
      iconButton(QStringLiteral("account_notifications"), QStringLiteral("Notifications (coming soon)"), {});
  bell->setObjectName(QStringLiteral("account-center-notifications"));
  header->addWidget(bell, 0, Qt::AlignTop);
  layout->addLayout(header);
  layout->addSpacing(8);

  // The reference form leaves out the breadcrumb and also halves the gap under the tabs from 24 to
  // 12.
  if (!inputs.referenceVisual) {
    auto* crumbs = new AccountLabel(
        AccountCenterInformationArchitecture::breadcrumbsFor(inputs.current).join(QStringLiteral(" / ")),
        captionStyle(), &ZelkPalette::textSecondary);
    crumbs->setObjectName(QStringLiteral("account-center-breadcrumb"));
    layout->addWidget(crumbs);
    layout->addSpacing(12);
  }

  auto* strip = new QWidget;
  auto* rows = new QVBoxLayout(strip);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  std::array<QHBoxLayout*, 2> tabRows{};
  // A reference to the pointer, so the new layout is stored in tabRows. The stretch goes in while
  // the row is empty, because TabRowFitter inserts at count() - 1; without it a new tab would land
  // in front of the previous one.
  for (QHBoxLayout*& row : tabRows) {
    row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(TabRowFitter::kWideGap);
    row->addStretch(1);
    rows->addLayout(row);
  }
  std::vector<QWidget*> tabItems;
  for (const AccountCenterTab& tab : AccountCenterInformationArchitecture::tabs()) {
    auto* item = new CenterTab(tab, tab.slug == inputs.current.slug, inputs.animate);
    QObject::connect(item, &QAbstractButton::clicked, item, [select = inputs.selectTab, tab] {
      if (select) select(tab);
    });
    tabItems.push_back(item);
  }
  QScrollArea* tabStrip = plainScroll(strip, Qt::Horizontal);
  tabStrip->setObjectName(QStringLiteral("account-center-tab-strip"));
  // The tabs have no parent until the fitter's constructor puts them into a row. The fitter itself
  // belongs to the strip, so no pointer is kept.
  new TabRowFitter(tabStrip, tabRows[0], tabRows[1], std::move(tabItems));
  layout->addWidget(tabStrip);
  layout->addSpacing(inputs.referenceVisual ? 12 : 24);

  auto* area = new FocusedAccountArea(inputs.area, !inputs.shrinkWrap);
  // Stretch 1 lets the area fill the height that is left; in shrinkWrap mode it takes only what it
  // asks for.
  layout->addWidget(area, inputs.shrinkWrap ? 0 : 1);
  return column;
}

// Stacks the summary cards and the metrics cards at one common card width. Only the metrics and
// the widths can be changed later, through updateSummaryColumn(); the other cards keep the content
// given here.
QWidget* accountSummaryColumn(const SummaryColumnInputs& inputs) {
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("account-center-summary-column"));
  column->setFixedWidth(int(inputs.width));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->addWidget(new AccountLabel(QStringLiteral("ACCOUNT SUMMARY"), sectionTitleStyle(), &ZelkPalette::textPrimary),
                    1);
  auto* expand = new AccountIcon(QStringLiteral("account_expand"), 24, &ZelkPalette::textMuted);
  expand->setObjectName(QStringLiteral("account-center-summary-expand"));
  header->addWidget(expand);
  layout->addLayout(header);
  layout->addSpacing(12);

  // Must be set before cardsRoom() reads it on the next line, and stays on the column for
  // updateSummaryColumn(). Set later, a shrink-wrapped column would lose the width of a scroll bar
  // it does not have.
  column->setProperty("shrinkWrap", inputs.shrinkWrap);
  // Rounded down so that cards side by side do not outgrow the room: two of 140.6 with a gap of 11
  // need 292.2, but at 141 each they would need 293.
  const int cardWidth = int(std::floor(inputs.plan.cardWidthFor(cardsRoom(column, inputs.width))));
  auto* cards = new QWidget;
  cards->setObjectName(QStringLiteral("account-center-summary-cards"));
  auto* wrap = new WrapLayout(11, 11, cards);
  wrap->setContentsMargins(0, 0, 0, 0);
  // The casts give the list one element type; the three functions return different card types,
  // from which a braced list cannot deduce its own.
  for (QWidget* card : {static_cast<QWidget*>(planSummaryCard(inputs.snapshot)), static_cast<QWidget*>(creditsCard()),
                        static_cast<QWidget*>(quickActionsCard(inputs.openAiProviders, inputs.openProjectBackups))}) {
    card->setFixedWidth(cardWidth);
    wrap->addWidget(card);
  }
  auto* metrics = new OperationalMetricsCards;
  metrics->setObjectName(QStringLiteral("account-center-metrics-cards"));
  metrics->setState(inputs.metrics, cardWidth);
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(11);
  bodyLayout->addWidget(cards);
  bodyLayout->addWidget(metrics);
  bodyLayout->addStretch(1);
  // Without shrinkWrap the cards scroll under the fixed heading, which is the case cardsRoom()
  // reserves the bar for.
  if (inputs.shrinkWrap) {
    layout->addWidget(body);
  } else {
    layout->addWidget(plainScroll(body, Qt::Vertical), 1);
  }
  return column;
}

// Searches the whole tree below the column, so it works with and without the scroll area in
// between. Gives null for a null column or one without metrics cards.
OperationalMetricsCards* summaryMetricsCards(QWidget* column) {
  return column != nullptr ? column->findChild<OperationalMetricsCards*>() : nullptr;
}

// Fits an existing column to a new width and new metrics without rebuilding it, so scroll position
// and focus are not lost. A null column is ignored.
void updateSummaryColumn(QWidget* column, const AccountCenterGridPlan& plan, double width,
                         const MetricsState& metrics) {
  if (column == nullptr) return;
  // Works from the `width` passed in, not the column's present size, and with the same formula as
  // the build, so both give equal cards for equal inputs.
  const int cardWidth = int(std::floor(plan.cardWidthFor(cardsRoom(column, width))));
  column->setFixedWidth(int(width));
  if (auto* cards = column->findChild<QWidget*>(QStringLiteral("account-center-summary-cards"))) {
    // Direct children only: these are the cards themselves. A recursive search would force the
    // card width on the labels and buttons inside them too.
    for (QWidget* card : cards->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      card->setFixedWidth(cardWidth);
  }
  if (OperationalMetricsCards* figures = summaryMetricsCards(column)) figures->setState(metrics, cardWidth);
}

}  // namespace zelk::account
