/*
 * Builds the whole bible page once in the constructor, then only rearranges it. Widths reach
 * applyWidth() from the constructor, resizes and shows; it switches header, selector, figures and
 * cards between a wide and a compact form. The factions and relations sections instead follow the
 * width of the surrounding window, through the watchers. A section choice from either selector
 * form goes through selectSection() to syncSelector(), which keeps chips and drop-down in step.
 */
#include "features/bible/presentation/project_bible_screen.h"

#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_qt_style.h"
#include "features/bible/presentation/bible_factions_section.h"
#include "features/bible/presentation/bible_figures_section.h"
#include "features/bible/presentation/bible_page_widgets.h"
#include "features/bible/presentation/bible_relation_map_section.h"
#include "features/bible/presentation/bible_timeline_card.h"
#include "shared/widgets/wrap_layout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* windowWidthHolder(QWidget* widget) { return widget->window(); }

}  // namespace

const QStringList& ProjectBibleScreen::sectionLabels() {
  static const QStringList labels{QStringLiteral("Universe Overview"), QStringLiteral("Canon Rules"),
                                  QStringLiteral("Worldbuilding"),     QStringLiteral("Factions"),
                                  QStringLiteral("Timeline / Eras"),   QStringLiteral("Canon Conflicts")};
  return labels;
}

// Widgets are created first and arranged last: applyWidth() and syncSelector() use the selector,
// figures, cards and watchers, so they must stay at the end.
ProjectBibleScreen::ProjectBibleScreen(ProviderContainer& providers, Navigation navigation,
                                       FactionLoader factionLoader, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("project-bible-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("bible-scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  // The column starts at the top of a taller viewport.
  auto* holder = new QWidget;
  auto* holderColumn = new QVBoxLayout(holder);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  auto* centred = new ZelkCentredColumn(1280, 24);
  holderColumn->addWidget(centred);
  holderColumn->addStretch(1);
  scroll->setWidget(holder);
  m_page = centred;
  QVBoxLayout* column = centred->column();
  column->setSpacing(16);

  // Header: back, title and subtitle; the subtitle goes under the title
  // row on a compact page.
  auto* header = new QWidget;
  m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, header);
  m_headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titleRow = new QHBoxLayout;
  auto* back = new QToolButton;
  back->setObjectName(QStringLiteral("bible-back"));
  back->setText(QStringLiteral("\u2190"));
  back->setToolTip(QStringLiteral("Back"));
  back->setAutoRaise(true);
  // Asked once, while the page is built; without a canGoBack function the button stays disabled.
  back->setEnabled(navigation.canGoBack && navigation.canGoBack());
  // goBack is copied into the handler, because `navigation` is gone once the constructor returns.
  connect(back, &QToolButton::clicked, this, [goBack = navigation.goBack] {
    if (goBack) goBack();
  });
  titleRow->addWidget(back);
  ThemedLabel* title =
      bibleText(QStringLiteral("PROJECT BIBLE"), 26, QFont::Black, primaryText, QStringLiteral("bible-title"));
  QFont titleFont = title->font();
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  title->setFont(titleFont);
  title->setElided(true);
  titleRow->addWidget(title, 1);
  m_headerRow->addLayout(titleRow, 1);
  m_headerRow->addWidget(bibleText(QStringLiteral("Canon database and worldbuilding system"), 13, QFont::Normal,
                                   mutedText, QStringLiteral("bible-subtitle")));
  column->addWidget(header);

  // Section selector: chips when wide, a drop-down when compact.
  m_selector = new QStackedWidget;
  m_selector->setObjectName(QStringLiteral("bible-selector"));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(8, 8, chips);
  for (int index = 0; index < sectionLabels().size(); ++index) {
    auto* button = new QPushButton(sectionLabels().at(index));
    button->setObjectName(QStringLiteral("bible-section-chip"));
    button->setCheckable(true);
    setButtonVariant(button, QStringLiteral("outlined"));
    connect(button, &QPushButton::clicked, this, [this, index] { selectSection(index); });
    wrap->addWidget(button);
    m_chips.push_back(button);
  }
  auto* dropdownHolder = new QWidget;
  auto* dropdownColumn = new QVBoxLayout(dropdownHolder);
  dropdownColumn->setContentsMargins(0, 0, 0, 0);
  dropdownColumn->addWidget(bibleText(QStringLiteral("Bible Section"), 12, QFont::Normal, mutedText));
  m_dropdown = new QComboBox;
  m_dropdown->setObjectName(QStringLiteral("bible-section-dropdown"));
  m_dropdown->addItems(sectionLabels());
  // activated is emitted for a choice by the user, not for setCurrentIndex(), so syncSelector()
  // can set the index without coming back here.
  connect(m_dropdown, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) selectSection(index);
  });
  dropdownColumn->addWidget(m_dropdown);
  m_selector->addWidget(chips);
  m_selector->addWidget(dropdownHolder);
  column->addWidget(m_selector);

  auto* overview = new BibleFiguresSection(providers);
  m_overview = new QGridLayout(overview);
  m_overview->setContentsMargins(0, 0, 0, 0);
  m_overview->setSpacing(12);
  // The first figure has a fixed value. The other three start empty and are handed to the overview
  // section below.
  const std::pair<QString, QString> figures[] = {{QStringLiteral("Universe"), QStringLiteral("Zelk Universe")},
                                                 {QStringLiteral("Canon Entries"), QString()},
                                                 {QStringLiteral("Worldbuilding"), QString()},
                                                 {QStringLiteral("Historical Events"), QString()}};
  // The metric cards are only collected here; applyWidth() puts them into the grid, since their
  // cells depend on the width.
  for (const auto& [label, value] : figures) m_metrics.push_back(bibleMetricCard(label, value));
  column->addWidget(overview);

  auto* factions = new FactionsSection(providers, std::move(factionLoader));
  auto* relations = new RelationMapSection(providers);
  column->addWidget(factions);
  column->addWidget(relations);
  auto* cards = new QWidget;
  cards->setObjectName(QStringLiteral("bible-cards"));
  m_cards = new QBoxLayout(QBoxLayout::LeftToRight, cards);
  m_cards->setContentsMargins(0, 0, 0, 0);
  m_cards->setSpacing(16);
  QWidget* health = bibleCanonHealthCard();
  QWidget* conflicts = bibleConflictCard();
  m_cards->addWidget(health, 1, Qt::AlignTop);
  m_cards->addWidget(conflicts, 1, Qt::AlignTop);
  // The indices follow the order of `figures`: 1 is "Canon Entries", 2 "Worldbuilding" and 3
  // "Historical Events". Reordering that array means changing this call too.
  overview->showFiguresIn(m_metrics[1], m_metrics[2], m_metrics[3], health, conflicts);
  m_cards->addWidget(new BibleTimelineCard(providers), 1, Qt::AlignTop);
  column->addWidget(cards);

  // Measures the window, not the page. In a window 800 wide with a page 700 wide, the page is
  // compact while the factions and relations sections are not.
  m_windowWidthWatchers.push_back([this, factions] {
    factions->setWindowCompact(windowWidthHolder(this)->width() < kCompactBelow);
  });
  m_windowWidthWatchers.push_back([this, relations] {
    relations->setWindowCompact(windowWidthHolder(this)->width() < kCompactBelow);
  });
  applyWidth(width());
  syncSelector();
}

void ProjectBibleScreen::selectSection(int index) {
  // An index outside the label list is ignored and the current selection stays.
  if (index < 0 || index >= sectionLabels().size()) return;
  m_selected = index;
  syncSelector();
}

void ProjectBibleScreen::syncSelector() {
  for (int index = 0; index < int(m_chips.size()); ++index) {
    // The cast holds because the constructor puts only QPushButtons into m_chips.
    auto* chip = static_cast<QPushButton*>(m_chips[std::size_t(index)]);
    // A checkable button toggles itself when clicked, so clicking the selected chip would uncheck
    // it; setting the state of every chip restores it.
    chip->setChecked(index == m_selected);
    setButtonVariant(chip, index == m_selected ? QStringLiteral("filled") : QStringLiteral("outlined"));
  }
  m_dropdown->setCurrentIndex(m_selected);
}

void ProjectBibleScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth(event->size().width());
}

void ProjectBibleScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The page may have been placed in another window since it was built, so the window width is
  // measured again when it is shown.
  applyWidth(width());
}

void ProjectBibleScreen::applyWidth(int width) {
  // Runs before the early return below, because the window can cross the limit while the page
  // itself does not.
  for (const auto& watch : m_windowWidthWatchers) watch();
  const bool compact = width < kCompactBelow;
  // A width of 759 is compact, 760 is not. m_laidOut forces the first pass, as m_compact starts
  // false and a wide page would otherwise never be laid out.
  if (compact == m_compact && m_laidOut) return;
  m_compact = compact;
  m_laidOut = true;
  m_headerRow->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  m_selector->setCurrentIndex(compact ? 1 : 0);
  // The hidden form takes no room.
  for (int index = 0; index < m_selector->count(); ++index) {
    // A stacked widget sizes itself for its largest page; an Ignored policy takes the hidden page
    // out of that reckoning. Both policies are set each time, so the page shown again gets its
    // size back.
    const bool shown = index == m_selector->currentIndex();
    m_selector->widget(index)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                             shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  }
  m_selector->updateGeometry();
  const int columns = compact ? 2 : 4;
  // Each card leaves its old cell first, so that the grid does not hold it twice.
  for (QWidget* metric : m_metrics) m_overview->removeWidget(metric);
  for (int index = 0; index < int(m_metrics.size()); ++index) {
    // Fills row by row: card 3 lands in row 1, column 1 with two columns, and in row 0, column 3
    // with four.
    m_overview->addWidget(m_metrics[std::size_t(index)], index / columns, index % columns);
  }
  // All four columns are set, because stretch left on columns 2 and 3 from the wide form would
  // keep empty space there in the compact one.
  for (int column = 0; column < 4; ++column) m_overview->setColumnStretch(column, column < columns ? 1 : 0);
  m_cards->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

}  // namespace zelk
