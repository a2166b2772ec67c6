/*
 * Supplies the colours and icons of the capability matrix and the widgets that lay themselves out.
 * A module row builds its header and hidden body at once from the module data, with a grid of
 * capability cells in the body; expanding only changes visibility, the length of the description
 * and the chevron. Layout runs on resize events: the search area switches direction, the grid
 * positions its cells and the description is cut again for its new width. Rows and grids each
 * listen for theme changes and recolour from the current palette, the grid passing the call on to
 * its cells.
 */
#include "features/content_capabilities/presentation/content_capability_views.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextLayout>

namespace zelk {

namespace {

QString rgba(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}

// A size or weight of 0 is left out, so the label keeps what it inherits. textStyle(c, 13, 500)
// gives the colour, a transparent background, "font-size: 13px;" and "font-weight: 500;". The
// transparent background lets the card or box behind the text show through.
QString textStyle(const QColor& color, int pixelSize = 0, int weight = 0) {
  QString style = QStringLiteral("color: %1; background: transparent;").arg(rgba(color));
  if (pixelSize > 0) style += QStringLiteral(" font-size: %1px;").arg(pixelSize);
  if (weight > 0) style += QStringLiteral(" font-weight: %1;").arg(weight);
  return style;
}

// The label is fixed in logical pixels while its device pixel ratio goes into the pixmap, so the
// icon takes the same room in the layout on any screen.
void setIcon(QLabel* label, const QString& name, int size, const QColor& color) {
  label->setPixmap(ZelkIcons::pixmap(name, size, color, label->devicePixelRatioF()));
  label->setFixedSize(size, size);
}

QString stateIcon(ContentCapabilityState state) {
  switch (state) {
    case ContentCapabilityState::available: return QStringLiteral("capability_check_circle");
    case ContentCapabilityState::partial: return QStringLiteral("capability_incomplete_circle");
    case ContentCapabilityState::missing: return QStringLiteral("capability_block");
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new state lacks an icon.
  return {};
}

// The verdict for one capability: its state icon, the capability over the
// state.
class CapabilityCell final : public QFrame {
 public:
  CapabilityCell(ContentWorkflowCapability capability, ContentCapabilityState state, QWidget* parent)
      : QFrame(parent), m_state(state) {
    setObjectName(QStringLiteral("capability-cell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    m_icon = new QLabel(this);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_capability = new QLabel(label(capability), this);
    m_capability->setObjectName(QStringLiteral("capability-cell-label"));
    m_stateLabel = new QLabel(label(state), this);
    m_stateLabel->setObjectName(QStringLiteral("capability-cell-state"));
    column->addWidget(m_capability);
    column->addWidget(m_stateLabel);
    row->addLayout(column, 1);
    // Only colours and the icon depend on the theme, so the texts are set once above and this same
    // call serves later theme changes.
    restyle();
  }

  void restyle() {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    const QColor color = stateColor(m_state);
    // The id selector keeps the border and fill on the cell itself. QLabel derives from QFrame, so
    // a bare QFrame rule would frame the labels inside as well.
    setStyleSheet(QStringLiteral("QFrame#capability-cell { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(rgba(palette.panel), rgba(palette.border)));
    setIcon(m_icon, stateIcon(m_state), 17, color);
    m_capability->setStyleSheet(textStyle(palette.textPrimary, 13, 500));
    // The icon takes the state colour as it is; the small state text goes through readableText()
    // first.
    m_stateLabel->setStyleSheet(textStyle(readableText(palette, color), 11));
  }

 private:
  ContentCapabilityState m_state;
  QLabel* m_icon;
  QLabel* m_capability;
  QLabel* m_stateLabel;
};

}  // namespace

// Shorthand for the palette in use now. Code that already holds a palette calls maturityColorIn()
// instead, as the badge tint does.
QColor maturityColor(ContentModuleMaturity maturity) { return maturityColorIn(ZelkThemeContext::palette(), maturity); }

// Everything comes from the palette passed in, not from the current theme, so the tint can be
// worked out for any palette.
ZelkTint maturityBadgeTint(const ZelkPalette& palette, ContentModuleMaturity maturity) {
  return tintOf(palette, maturityColorIn(palette, maturity), 0.12);
}

QColor maturityColorIn(const ZelkPalette& palette, ContentModuleMaturity maturity) {
  switch (maturity) {
    case ContentModuleMaturity::full: return palette.success;
    case ContentModuleMaturity::partial: return palette.info;
    case ContentModuleMaturity::domainOnly: return palette.warning;
    // The palette has no indigo of its own; its secondary colour is the
    // violet-blue closest to one.
    case ContentModuleMaturity::uiOnly: return palette.secondary;
    case ContentModuleMaturity::planned: return palette.textMuted;
  }
  // Fallback for a value outside the enum, shown in the same muted tone as planned.
  return palette.textMuted;
}

// "partial" is the warning colour here, while a module whose maturity is partial gets the info
// colour; the two scales share a word but not a colour.
QColor stateColor(ContentCapabilityState state) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  switch (state) {
    case ContentCapabilityState::available: return palette.success;
    case ContentCapabilityState::partial: return palette.warning;
    case ContentCapabilityState::missing: return palette.textMuted;
  }
  return palette.textMuted;
}

QString contentModuleIcon(const QString& id) {
  // Built on the first call and kept. The keys must equal the catalogue's module ids exactly; a
  // module added there without an entry here still works but shows the generic icon.
  static const QHash<QString, QString> kIcons = {
      {QStringLiteral("story"), QStringLiteral("capability_auto_stories")},
      {QStringLiteral("character"), QStringLiteral("capability_person")},
      {QStringLiteral("world"), QStringLiteral("capability_public")},
      {QStringLiteral("bible"), QStringLiteral("capability_menu_book")},
      {QStringLiteral("timeline"), QStringLiteral("capability_timeline")},
      {QStringLiteral("assets"), QStringLiteral("capability_photo_library")},
      {QStringLiteral("cinema"), QStringLiteral("capability_movie")},
      {QStringLiteral("audio"), QStringLiteral("capability_graphic_eq")},
      {QStringLiteral("ai-output"), QStringLiteral("capability_auto_awesome")},
      {QStringLiteral("dialogue"), QStringLiteral("capability_forum")},
      {QStringLiteral("plot-subplot"), QStringLiteral("capability_account_tree")},
      {QStringLiteral("pacing-pov"), QStringLiteral("capability_speed")},
      {QStringLiteral("herbology-alchemy"), QStringLiteral("capability_science")},
      {QStringLiteral("economy-travel"), QStringLiteral("capability_payments")},
      {QStringLiteral("culture-language"), QStringLiteral("capability_translate")},
      {QStringLiteral("production-cards"), QStringLiteral("capability_category")},
      {QStringLiteral("reader-annotations"), QStringLiteral("capability_rate_review")},
  };
  return kIcons.value(id, QStringLiteral("capability_widgets"));
}

// ---- search area

ContentCapabilitySearchArea::ContentCapabilitySearchArea(QWidget* field, QWidget* filters, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)), m_field(field), m_filters(filters) {
  // The layout starts top to bottom and m_sideBySide starts false. The two must agree, because
  // arrange() returns early when the flag already matches the width.
  setObjectName(QStringLiteral("content-capability-search-area"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(12);
  // Adding the widgets to this area's layout makes them its children, which is how it comes to own
  // them.
  m_layout->addWidget(field, 0, Qt::AlignTop);
  m_layout->addWidget(filters, 0, Qt::AlignTop);
}

void ContentCapabilitySearchArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width());
}

// Switches between the two layouts and does nothing while the width stays on the same side of
// kRowWidth: 759 is stacked, 760 is a row, and a resize from 800 to 900 returns at once.
void ContentCapabilitySearchArea::arrange(int width) {
  const bool row = width >= kRowWidth;
  if (row == m_sideBySide) return;
  m_sideBySide = row;
  m_layout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // The factors divide the width left after the spacing. At 1180 px that is 1168, so the field
  // gets about 467 and the filters about 701.
  m_layout->setStretchFactor(m_field, row ? 4 : 0);
  m_layout->setStretchFactor(m_filters, row ? 6 : 0);
  // Side by side each takes its share of the width; stacked each spans it.
  for (QWidget* part : {m_field, m_filters}) {
    // sizePolicy() returns a copy, so the change has to be set back; the vertical policy is
    // carried over untouched. Ignored drops the widgets' own width hints, which could otherwise
    // upset the 4 to 6 split.
    QSizePolicy policy = part->sizePolicy();
    policy.setHorizontalPolicy(row ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    part->setSizePolicy(policy);
  }
  // In a row the top alignment keeps the lower of the two at its own height beside the taller one.
  // Stacked, with no alignment, each fills its cell.
  m_layout->setAlignment(m_field, row ? Qt::AlignTop : Qt::Alignment());
  m_layout->setAlignment(m_filters, row ? Qt::AlignTop : Qt::Alignment());
  // Applies the new arrangement within this resize instead of waiting for a later layout request.
  m_layout->activate();
}

// ---- capability grid

CapabilityGrid::CapabilityGrid(const ContentModuleCapability& module, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("capability-grid"));
  for (const ContentWorkflowCapability capability : kContentWorkflowCapabilities) {
    // A cell's state is read from the module once, here. The cells are children of the grid, which
    // therefore owns them.
    m_cells << new CapabilityCell(capability, module.state(capability), this);
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Tells a surrounding layout that the height follows from the width, in line with the
  // hasHeightForWidth() override.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Cells have no connection of their own. The cast holds because m_cells is filled only with
  // CapabilityCell objects above; the list uses QWidget because that type is local to this source
  // file.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] {
    for (QWidget* cell : m_cells) static_cast<CapabilityCell*>(cell)->restyle();
  });
}

// Measures the grid for a width and, with apply, also positions the cells. One routine for both
// keeps heightForWidth() in step with what resizeEvent() does. At 800 px there are three columns
// of (800 − 24) / 3 = 258, starting at 0, 270 and 540; ten cells make rows of 3, 3, 3 and 1.
// Integer division leaves 2 px free at the right.
int CapabilityGrid::place(int width, bool apply) const {
  const int columns = columnsFor(width);
  const int cellWidth = (width - (columns - 1) * kSpacing) / columns;
  int y = 0;
  for (int start = 0; start < m_cells.size(); start += columns) {
    // The row is walked twice because its height is known only after each of its cells is
    // measured; all of them then get the tallest height, so their borders line up.
    int rowHeight = 0;
    for (int i = start; i < std::min<int>(start + columns, int(m_cells.size())); ++i) {
      QWidget* cell = m_cells[i];
      const int height = cell->hasHeightForWidth() ? cell->heightForWidth(cellWidth) : cell->sizeHint().height();
      rowHeight = std::max(rowHeight, height);
    }
    if (apply) {
      for (int i = start; i < std::min<int>(start + columns, int(m_cells.size())); ++i) {
        m_cells[i]->setGeometry((i - start) * (cellWidth + kSpacing), y, cellWidth, rowHeight);
      }
    }
    y += rowHeight + kSpacing;
  }
  // Each row added a gap below itself, so the last one is taken off again. The test for no cells
  // avoids returning −12.
  return m_cells.isEmpty() ? 0 : y - kSpacing;
}

int CapabilityGrid::heightForWidth(int width) const { return place(width, false); }

QSize CapabilityGrid::sizeHint() const {
  // With no width yet, the height is measured as if for 800 px, which means three columns.
  const int width = this->width() > 0 ? this->width() : 800;
  return {width, place(width, false)};
}

void CapabilityGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No QLayout manages the cells, so this is the only place that moves them.
  place(width(), true);
}

// ---- two-line label

TwoLineLabel::TwoLineLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text)) {
  setWordWrap(true);
  // Starts with the full text, since the width to cut for is unknown until the first resize. The
  // tooltip keeps the full text within reach while the label shows a shortened one.
  setText(m_full);
  setToolTip(m_full);
  // An explicit minimum overrides the one QLabel derives from its text, so a long description
  // cannot force the row wider than the page.
  setMinimumWidth(1);
}

void TwoLineLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void TwoLineLabel::setWhole(bool whole) {
  if (whole == m_whole) return;
  // Must be set before elide() runs, because elide() returns at once while m_whole is true.
  m_whole = whole;
  if (whole) {
    setText(m_full);
  } else {
    elide();
  }
}

// Works from m_full and never from the text shown, so a label that grows wider gets back the words
// it lost.
void TwoLineLabel::elide() {
  const int width = contentsRect().width();
  if (width <= 0 || m_whole) return;
  QTextLayout layout(m_full, font());
  layout.beginLayout();
  QStringList lines;
  int firstLength = 0;
  // Two lines are allowed; the third is laid out only to learn whether the text needs more than
  // two.
  for (int index = 0; index < 3; ++index) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width must be set before the line is asked for its length, since that decides where it
    // breaks.
    line.setLineWidth(width);
    if (index == 0) firstLength = line.textLength();
    lines << m_full.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  QString shown = m_full;
  // If the first line holds 40 characters, those stay, less the space they broke on, and
  // everything from character 40 is elided into one line. The line break pins the split so the
  // label's own wrapping cannot move it. Text of two lines or fewer is shown whole.
  if (lines.size() > 2) {
    const QString rest = m_full.mid(firstLength);
    shown = m_full.left(firstLength).trimmed() + QLatin1Char('\n') +
            fontMetrics().elidedText(rest, Qt::ElideRight, width);
  }
  // Setting the text can make the parent lay out again and resize this label; skipping an
  // unchanged text keeps that from going round.
  if (shown != text()) setText(shown);
}

// ---- module row

CapabilityModuleRow::CapabilityModuleRow(const ContentModuleCapability& module, QWidget* parent)
    : QWidget(parent), m_id(module.id), m_maturity(module.maturity) {
  setObjectName(QStringLiteral("content-module-") + module.id);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  outer->addWidget(new ZelkCard(content, QMargins(0, 0, 0, 0), {}, this));

  m_header = new QWidget(content);
  m_header->setObjectName(QStringLiteral("content-module-header"));
  // A plain QWidget takes no focus by default. This lets Tab and clicks give it focus, without
  // which key presses would not reach eventFilter().
  m_header->setFocusPolicy(Qt::StrongFocus);
  m_header->setCursor(Qt::PointingHandCursor);
  // The header has no click signal, so the row watches its events. The labels inside leave mouse
  // events to their parent, so a click on the title or badge arrives here too.
  m_header->installEventFilter(this);
  auto* headerRow = new QHBoxLayout(m_header);
  headerRow->setContentsMargins(16, 12, 16, 12);
  headerRow->setSpacing(14);
  auto* icon = new QLabel(m_header);
  icon->setObjectName(QStringLiteral("content-module-icon"));
  // The row keeps the id and maturity but not the module, so the icon's name is stored on the
  // label for restyle() to redraw from.
  icon->setProperty("iconName", contentModuleIcon(module.id));
  headerRow->addWidget(icon, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(module.title, m_header);
  title->setObjectName(QStringLiteral("content-module-title"));
  // On a narrow page a long name takes a second line rather than pushing
  // the status and the card's edge out of view.
  title->setWordWrap(true);
  m_description = new TwoLineLabel(module.description, m_header);
  m_description->setObjectName(QStringLiteral("content-module-description"));
  texts->addWidget(title);
  texts->addWidget(m_description);
  headerRow->addLayout(texts, 1);
  auto* badge = new QLabel(label(module.maturity), m_header);
  badge->setObjectName(QStringLiteral("content-module-badge"));
  // Read aloud alone, the badge's word would not say what it describes.
  badge->setAccessibleName(QStringLiteral("Status ") + label(module.maturity));
  headerRow->addWidget(badge, 0, Qt::AlignVCenter);
  m_chevron = new QLabel(m_header);
  headerRow->addWidget(m_chevron, 0, Qt::AlignVCenter);
  column->addWidget(m_header);

  m_body = new QWidget(content);
  m_body->setObjectName(QStringLiteral("content-module-body"));
  auto* body = new QVBoxLayout(m_body);
  body->setContentsMargins(16, 0, 16, 16);
  body->setSpacing(12);
  auto* divider = new QFrame(m_body);
  divider->setObjectName(QStringLiteral("content-module-divider"));
  divider->setFixedHeight(1);
  body->addWidget(divider);
  // The 10 is written into the text and not taken from kContentWorkflowCapabilities, so it has to
  // change along with that list. What is neither available nor partial gets no number.
  auto* summary = new QLabel(QStringLiteral("%1 tersedia, %2 sebagian, dari 10 alur")
                                 .arg(module.availableCount())
                                 .arg(module.partialCount()),
                             m_body);
  summary->setObjectName(QStringLiteral("content-module-summary"));
  body->addWidget(summary, 0, Qt::AlignLeft);
  body->addWidget(new CapabilityGrid(module, m_body));
  auto* next = new QFrame(m_body);
  next->setObjectName(QStringLiteral("content-module-next"));
  auto* nextColumn = new QVBoxLayout(next);
  nextColumn->setContentsMargins(14, 12, 14, 12);
  nextColumn->setSpacing(6);
  auto* nextTitle = new QLabel(QStringLiteral("Langkah berikutnya"), next);
  nextTitle->setObjectName(QStringLiteral("content-module-next-title"));
  auto* nextStep = new QLabel(module.nextStep, next);
  nextStep->setObjectName(QStringLiteral("content-module-next-step"));
  nextStep->setWordWrap(true);
  auto* evidence = new QLabel(QStringLiteral("Bukti: ") + module.evidence.join(QStringLiteral(" • ")), next);
  evidence->setObjectName(QStringLiteral("content-module-evidence"));
  evidence->setWordWrap(true);
  nextColumn->addWidget(nextTitle);
  nextColumn->addWidget(nextStep);
  nextColumn->addWidget(evidence);
  body->addWidget(next);
  column->addWidget(m_body);
  // An explicit hide sets the flag isExpanded() reads. It comes before restyle(), which picks the
  // chevron by it.
  m_body->hide();

  restyle();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &CapabilityModuleRow::restyle);
}

// Reads the body's own flag, so an open row still counts as expanded while a filter hides it or
// before the screen is shown.
bool CapabilityModuleRow::isExpanded() const { return !m_body->isHidden(); }

void CapabilityModuleRow::setExpanded(bool expanded) {
  m_body->setVisible(expanded);
  // Collapsed, the card is a line of the list; opened, it is read whole.
  m_description->setWhole(expanded);
  // Needed for the chevron, which restyle() chooses from the body's visibility; the body must
  // already be switched by then.
  restyle();
}

// Toggles on release, not on press, and only if the left button is let go inside the header, so
// dragging off it cancels the click. Handled events return true and go no further; the others take
// their normal course.
bool CapabilityModuleRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_header) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_header->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      toggle();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        toggle();
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Runs at construction, on a theme change and on each expand or collapse. Widgets are found by
// object name without a null check, so those names must match the constructor's; the search covers
// this row's descendants only, so the same names recur in other rows without harm.
void CapabilityModuleRow::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  auto* icon = findChild<QLabel*>(QStringLiteral("content-module-icon"));
  setIcon(icon, icon->property("iconName").toString(), 24, palette.textSecondary);
  findChild<QLabel*>(QStringLiteral("content-module-title"))->setStyleSheet(textStyle(palette.textPrimary, 15, 600));
  findChild<QLabel*>(QStringLiteral("content-module-description"))
      ->setStyleSheet(textStyle(palette.textSecondary, 13));
  const QColor status = maturityColor(m_maturity);
  const ZelkTint badge = maturityBadgeTint(palette, m_maturity);
  // Text and fill come from the tint, while the border is the plain maturity colour at an alpha of
  // 0.55.
  findChild<QLabel*>(QStringLiteral("content-module-badge"))
      ->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 8px; "
                                     "padding: 3px 9px; font-size: 12px; font-weight: 600;")
                          .arg(rgba(badge.text), rgba(badge.fill), rgba(withAlpha(status, 0.55))));
  setIcon(m_chevron, isExpanded() ? ZelkIcons::kChevronUp : ZelkIcons::kChevronDown, 20, palette.textMuted);
  findChild<QFrame*>(QStringLiteral("content-module-divider"))
      ->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(rgba(palette.divider)));
  findChild<QLabel*>(QStringLiteral("content-module-summary"))->setStyleSheet(textStyle(palette.textSecondary, 13));
  // The id selector confines the fill and rounding to the box, leaving the three labels inside
  // with their own styles.
  findChild<QFrame*>(QStringLiteral("content-module-next"))
      ->setStyleSheet(QStringLiteral("QFrame#content-module-next { background: %1; border-radius: 10px; }")
                          .arg(rgba(palette.surfaceRaised)));
  findChild<QLabel*>(QStringLiteral("content-module-next-title"))->setStyleSheet(textStyle(palette.textPrimary, 14, 600));
  findChild<QLabel*>(QStringLiteral("content-module-next-step"))->setStyleSheet(textStyle(palette.textSecondary, 13));
  findChild<QLabel*>(QStringLiteral("content-module-evidence"))->setStyleSheet(textStyle(palette.textMuted, 12));
}

}  // namespace zelk
