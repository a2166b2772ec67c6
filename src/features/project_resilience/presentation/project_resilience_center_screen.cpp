/*
 * Turns a Content value into widgets: setContent() stores it, sets the texts and visibility,
 * builds new cards, then has rebuildActions() and restyle() bring the buttons into line with it.
 * The fixed frame is built once in the constructor, while cards are replaced on each call and
 * action buttons are reused as long as their labels match. Clicks read the stored content at the
 * moment of the click, so a reused button runs the newest callback. A width change can move the
 * cards between one and three columns, and a theme change calls restyle().
 */
#include "features/project_resilience/presentation/project_resilience_center_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kPagePadding = 24;
constexpr int kGap = 12;
constexpr int kIconSize = 18;

// Lower-cases the label and turns whatever is neither letter nor digit into a dash: "Move Orphans
// to Trash" becomes "resilience-action-move-orphans-to-trash". Changing a label therefore changes
// the name its button is found by.
QString actionObjectName(const QString& label) {
  QString name = QStringLiteral("resilience-action-");
  for (const QChar c : label.toLower()) name += c.isLetterOrNumber() ? c : QChar('-');
  return name;
}

// The colour is handed over as a function of the palette, not as a fixed value, and restyle()
// leaves these icons alone. The switch has no default, so a new state needs its own case or icon
// stays null and is dereferenced below.
QWidget* stateIcon(ResilienceLineState state) {
  ZelkIconView* icon = nullptr;
  switch (state) {
    case ResilienceLineState::good:
      icon = new ZelkIconView(ZelkIcons::kCheck, kIconSize, [](const ZelkPalette& p) { return p.success; });
      break;
    case ResilienceLineState::attention:
      icon = new ZelkIconView(ZelkIcons::kWarning, kIconSize, [](const ZelkPalette& p) { return p.warning; });
      break;
    case ResilienceLineState::neutral:
      icon = new ZelkIconView(ZelkIcons::kInfo, kIconSize, [](const ZelkPalette& p) { return p.textMuted; });
      break;
  }
  icon->setObjectName(QStringLiteral("resilience-line-state"));
  return icon;
}

QWidget* lineCard(const ResilienceLine& line, QWidget* parent) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // Top alignment keeps the icon level with the first line of text when a long line wraps.
  layout->addWidget(stateIcon(line.state), 0, Qt::AlignTop);
  auto* label = new QLabel(line.text);
  label->setObjectName(QStringLiteral("resilience-line"));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(label, ZelkTextRole::bodyMedium);
  layout->addWidget(label, 1, Qt::AlignTop);
  auto* card = new ZelkCard(row, QMargins(14, 12, 14, 12), {}, parent);
  return card;
}

}  // namespace

// Keeps the order of the lines and drops their states.
QStringList ProjectResilienceCenterScreen::Content::lineTexts() const {
  QStringList texts;
  for (const ResilienceLine& line : lines) texts << line.text;
  return texts;
}

// Several widgets start without a parent and get one when they are added to a layout below.
// m_gridLayout is built on m_grid, so m_grid must stay declared before it in the class.
ProjectResilienceCenterScreen::ProjectResilienceCenterScreen(QWidget* parent)
    : QWidget(parent),
      m_appBar(new ZelkAppBar(QString(), this)),
      m_message(new QLabel),
      m_progress(new QProgressBar),
      m_grid(new QWidget),
      m_gridLayout(new QGridLayout(m_grid)),
      m_scan(new QPushButton(QStringLiteral("Scan Again"))),
      m_actionRow(new QWidget) {
  setObjectName(QStringLiteral("project-resilience-center"));
  // A QWidget subclass does not paint a style sheet background by itself; this attribute makes it
  // do so.
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("resilience-body"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
  column->setSpacing(16);

  auto* heading = new QLabel(QStringLiteral("Project resilience"));
  heading->setObjectName(QStringLiteral("resilience-heading"));
  setTextRole(heading, ZelkTextRole::headlineSmall);
  column->addWidget(heading);

  m_message->setObjectName(QStringLiteral("resilience-message"));
  m_message->setWordWrap(true);
  m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(m_message, ZelkTextRole::bodyMedium);
  column->addWidget(m_message);

  m_progress->setObjectName(QStringLiteral("resilience-progress"));
  // An empty range of 0 to 0 makes QProgressBar show a moving busy bar, since the screen knows no
  // percentage.
  m_progress->setRange(0, 0);
  m_progress->setTextVisible(false);
  m_progress->setFixedHeight(4);
  column->addWidget(m_progress);

  m_gridLayout->setContentsMargins(0, 0, 0, 0);
  m_gridLayout->setHorizontalSpacing(kGap);
  m_gridLayout->setVerticalSpacing(kGap);
  column->addWidget(m_grid);

  auto* buttons = new QHBoxLayout(m_actionRow);
  buttons->setContentsMargins(0, 4, 0, 0);
  buttons->setSpacing(kGap);
  m_scan->setObjectName(QStringLiteral("resilience-scan-again"));
  buttons->addWidget(m_scan);
  buttons->addStretch();
  connect(m_scan, &QPushButton::clicked, this, [this] {
    if (m_content.onScan && !m_content.busy) m_content.onScan();
  });
  column->addWidget(m_actionRow);
  column->addStretch();

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the body follow the width of the viewport, which the wrapped labels and the card grid
  // need.
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_appBar);
  layout->addWidget(scroll, 1);

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { restyle(); });
  // Runs once with empty content so that the progress bar is hidden, "Scan Again" is disabled and
  // the colours are set before a caller supplies anything.
  setContent({});
}

void ProjectResilienceCenterScreen::setContent(Content content) {
  m_content = std::move(content);
  m_appBar->titleLabel()->setText(m_content.title);
  m_message->setText(m_content.message.value_or(QString()));
  m_message->setVisible(m_content.message.has_value());
  m_progress->setVisible(m_content.busy);

  // Deleted later because this call may come from inside an event or signal of the current
  // widgets. The pointers are dropped at once, so placeCards() sees new cards alone.
  for (QWidget* card : m_cards) card->deleteLater();
  m_cards.clear();
  for (const ResilienceLine& line : m_content.lines) m_cards.push_back(lineCard(line, m_grid));
  placeCards();

  m_scan->setEnabled(static_cast<bool>(m_content.onScan) && !m_content.busy);
  rebuildActions();
  // Must come last: restyle() picks icon colours from the enabled states and button properties set
  // just above.
  restyle();
}

// Keeps the existing buttons when count, order and labels are unchanged, so a mere busy change
// does not replace the button being clicked. Icon, destructive flag and enabled state are not
// compared; the closing loop refreshes them on old and new buttons alike.
void ProjectResilienceCenterScreen::rebuildActions() {
  bool sameButtons = m_actionButtons.size() == m_content.actions.size();
  for (std::size_t index = 0; sameButtons && index < m_actionButtons.size(); ++index) {
    sameButtons = m_actionButtons[index]->text() == m_content.actions[index].label;
  }
  if (!sameButtons) {
    auto* buttons = static_cast<QHBoxLayout*>(m_actionRow->layout());
    // A button may be going away inside its own click, so it is deleted
    // later; until then nobody must find it.
    for (QPushButton* button : m_actionButtons) {
      button->hide();
      button->setObjectName(QString());
      button->deleteLater();
    }
    m_actionButtons.clear();
    for (std::size_t index = 0; index < m_content.actions.size(); ++index) {
      auto* button = new QPushButton(m_content.actions[index].label, m_actionRow);
      button->setObjectName(actionObjectName(m_content.actions[index].label));
      // The position is captured, not the action, so a kept button finds the callback of the
      // latest content. The bounds check covers a click that arrives after the list became
      // shorter.
      connect(button, &QPushButton::clicked, this, [this, index] {
        if (m_content.busy || index >= m_content.actions.size()) return;
        // A copy: the action may hand the screen new content.
        const std::function<void()> pressed = m_content.actions[index].onPressed;
        if (pressed) pressed();
      });
      // Position 0 belongs to "Scan Again", so action 0 goes to 1 and action 1 to 2, and the
      // stretch stays at the end.
      buttons->insertWidget(static_cast<int>(index) + 1, button);
      m_actionButtons.push_back(button);
    }
  }
  // Both lists have the same length by now, either because the labels matched or because the
  // buttons were just rebuilt.
  for (std::size_t index = 0; index < m_actionButtons.size(); ++index) {
    const ProjectResilienceAction& action = m_content.actions[index];
    QPushButton* button = m_actionButtons[index];
    button->setProperty("resilienceIcon", action.icon);
    button->setProperty("resilienceDestructive", action.destructive);
    button->setEnabled(static_cast<bool>(action.onPressed) && !m_content.busy);
  }
}

void ProjectResilienceCenterScreen::placeCards() {
  // The limit applies to the width inside the page padding: a screen of 948 leaves 900 and gets
  // three columns, one of 947 leaves 899 and gets one. Deleting the layout items below does not
  // delete the cards they hold.
  m_columns = width() - 2 * kPagePadding >= kWideMinWidth ? 3 : 1;
  while (m_gridLayout->count() > 0) delete m_gridLayout->takeAt(0);
  // Sets the stretch of the unused columns back to 0; otherwise they would keep their share of the
  // width after a change from three columns to one.
  for (int column = 0; column < 3; ++column) m_gridLayout->setColumnStretch(column, column < m_columns ? 1 : 0);
  for (std::size_t index = 0; index < m_cards.size(); ++index) {
    const int i = static_cast<int>(index);
    // With three columns, card 4 lands in row 1, column 1; with one column it lands in row 4.
    m_gridLayout->addWidget(m_cards[index], i / m_columns, i % m_columns);
  }
}

void ProjectResilienceCenterScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int available = width() - 2 * kPagePadding;
  // Lays the cards out again just when the limit is crossed, not on each resize step.
  if ((available >= kWideMinWidth ? 3 : 1) != m_columns) placeCards();
}

void ProjectResilienceCenterScreen::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  const ZelkButtonTheme& buttons = ZelkThemeContext::theme().buttons;
  const QColor tonal = withAlpha(palette.accent, 0.16);
  const QColor tonalHover = withAlpha(palette.accent, 0.26);
  // A destructive action's text stays in the tone that reads on its hover tint.
  const ZelkTint danger = tintOf(palette, palette.danger, 0.10);
  m_message->setStyleSheet(m_content.messageIsFailure
                               ? QStringLiteral("QLabel { color: %1; }").arg(dangerText(palette).name())
                               : QString());
  m_scan->setIcon(ZelkIcons::icon(ZelkIcons::kRefresh,
                                  m_scan->isEnabled() ? palette.textPrimary : buttons.disabledLabel, kIconSize));
  for (QPushButton* button : m_actionButtons) {
    const bool destructive = button->property("resilienceDestructive").toBool();
    // Disabled is tested first, so a destructive button that cannot be pressed is grey and not
    // red.
    const QColor ink =
        !button->isEnabled() ? buttons.disabledLabel : destructive ? palette.danger : palette.textPrimary;
    button->setIcon(ZelkIcons::icon(button->property("resilienceIcon").toString(), ink, kIconSize));
    if (destructive) {
      button->setStyleSheet(
          QStringLiteral("QPushButton { background-color: transparent; color: %1; border-color: %1; }"
                         "QPushButton:hover { background-color: %2; }"
                         "QPushButton:disabled { background-color: transparent; color: %3; border-color: %4; }")
              .arg(danger.text.name(), danger.fill.name(QColor::HexArgb),
                   buttons.disabledLabel.name(), buttons.outline.name()));
    } else {
      // The tints are written as HexArgb because the plain name() drops the alpha and would make
      // them opaque.
      button->setStyleSheet(
          QStringLiteral("QPushButton { background-color: %1; color: %2; border-color: transparent; }"
                         "QPushButton:hover { background-color: %3; }"
                         "QPushButton:disabled { background-color: %4; color: %5; border-color: %4; }")
              .arg(tonal.name(QColor::HexArgb), palette.textPrimary.name(), tonalHover.name(QColor::HexArgb),
                   buttons.disabledFill.name(), buttons.disabledLabel.name()));
    }
  }
}

}  // namespace zelk
