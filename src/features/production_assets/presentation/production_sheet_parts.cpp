/*
 * Assembles plain widgets for the asset pages: a card with rows, a centred message, a label and
 * value row, a centred text and a busy bar. The functions hand back a widget without a parent, so
 * the caller has to put it into a layout or parent that will own it. Texts are taken once, while
 * building; when the data changes the caller builds a new widget. ProductionMessageState also
 * keeps its strings for its accessors and calls back through its button.
 */
#include "features/production_assets/presentation/production_sheet_parts.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QColor accent(const ZelkPalette& palette) { return palette.accent; }

// The text column takes the stretch, so the value sits at the row's end whatever the title's
// length. An item with only a value still gets an empty title label in front of it.
QWidget* listRow(const ProductionListItem& item) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("production-list-row"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(12);
  if (!item.leadingIcon.isEmpty()) {
    auto* icon = new ZelkIconView(item.leadingIcon, 20, accent);
    icon->setObjectName(QStringLiteral("production-list-row-icon"));
    // Top alignment keeps the icon beside the title's first line when the texts wrap.
    line->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new ThemedLabel(item.title, 14, 500, primaryText);
  title->setObjectName(QStringLiteral("production-list-row-title"));
  title->setWordWrap(true);
  texts->addWidget(title);
  if (!item.subtitle.isEmpty()) {
    auto* subtitle = new ThemedLabel(item.subtitle, 13, 400, secondaryText);
    subtitle->setObjectName(QStringLiteral("production-list-row-subtitle"));
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
  }
  line->addLayout(texts, 1);
  if (!item.value.isEmpty()) {
    auto* value = new ThemedLabel(item.value, 14, 500, primaryText);
    value->setObjectName(QStringLiteral("production-list-row-value"));
    line->addWidget(value, 0, Qt::AlignVCenter);
  }
  return row;
}

}  // namespace

QWidget* productionListCard(const QString& title, const QString& icon, const QString& emptyText,
                            const std::vector<ProductionListItem>& items, const QString& objectSuffix) {
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  auto* headIcon = new ZelkIconView(icon, 20, accent);
  headIcon->setObjectName(QStringLiteral("production-card-head-icon"));
  head->addWidget(headIcon);
  auto* heading = new ThemedLabel(title, 16, 600, primaryText);
  heading->setObjectName(QStringLiteral("production-card-head-title"));
  heading->setElided(true);
  head->addWidget(heading, 1);
  column->addLayout(head);
  column->addSpacing(6);
  // Counts the rows really added, not the items given: a list of two placeholders leaves it at 0
  // and shows the empty text, just as an empty list does.
  int shown = 0;
  for (const ProductionListItem& item : items) {
    // A subtitle or an icon alone does not save an item from being skipped.
    if (item.title.isEmpty() && item.value.isEmpty()) continue;
    column->addWidget(listRow(item));
    ++shown;
  }
  if (shown == 0) {
    auto* empty = new ThemedLabel(emptyText, 13, 400, mutedText);
    empty->setObjectName(QStringLiteral("production-card-empty-text"));
    empty->setWordWrap(true);
    column->addWidget(empty);
  }
  // Takes up the spare height, so the rows stay at the top of a card taller than its content.
  column->addStretch(1);
  auto* card = new ZelkCard(inner, QMargins(18, 18, 18, 18));
  card->setObjectName(QStringLiteral("production-card-") + objectSuffix);
  return card;
}

ProductionMessageState::ProductionMessageState(const QString& icon, const QString& title, const QString& message,
                                               const QString& actionLabel, std::function<void()> action,
                                               QWidget* parent)
    : QWidget(parent), m_icon(icon), m_title(title), m_message(message) {
  setObjectName(QStringLiteral("production-message"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->setSpacing(0);
  outer->addStretch(1);
  outer->addWidget(new ZelkIconView(icon, 42, mutedText), 0, Qt::AlignHCenter);
  outer->addSpacing(12);
  auto* heading = new ThemedLabel(title, 22, 500, primaryText);
  heading->setObjectName(QStringLiteral("production-message-title"));
  heading->setAlignment(Qt::AlignCenter);
  outer->addWidget(heading, 0, Qt::AlignHCenter);
  outer->addSpacing(6);
  auto* text = new ThemedLabel(message, 14, 400, secondaryText);
  text->setObjectName(QStringLiteral("production-message-text"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setMaximumWidth(480);
  text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Not aligned in the layout, so the wrapped text gets its full height.
  auto* centred = new QHBoxLayout;
  // The 1:100:1 stretches give the text nearly the whole width until its maximum stops it. With
  // 300 pixels free it gets about 294; with 1000 it stops at 480 and the two sides share the other
  // 520, 260 each.
  centred->addStretch(1);
  centred->addWidget(text, 100);
  centred->addStretch(1);
  outer->addLayout(centred);
  // The action is tested too, because calling an empty std::function throws.
  if (!actionLabel.isEmpty() && action) {
    outer->addSpacing(16);
    auto* button = new QPushButton(actionLabel);
    button->setObjectName(QStringLiteral("production-message-action"));
    // The lambda holds its own copy of the action, as the parameter ends with the constructor.
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    outer->addWidget(button, 0, Qt::AlignHCenter);
  }
  outer->addStretch(1);
}

// The row brings its own gap of 12 pixels below, which lets infoCard stack rows in a column with
// no spacing.
QWidget* productionInfoRow(const QString& label, const QString& value) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("production-info-row"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 12);
  line->setSpacing(8);
  auto* name = new ThemedLabel(label, 13, 400, mutedText);
  name->setObjectName(QStringLiteral("production-info-label"));
  line->addWidget(name, 1);
  auto* shown = new ThemedLabel(value, 13, 500, primaryText);
  shown->setObjectName(QStringLiteral("production-info-value"));
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(shown);
  return row;
}

QWidget* productionCentredText(const QString& text) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  auto* label = new ThemedLabel(text, 14, 400, secondaryText);
  label->setObjectName(QStringLiteral("production-centred-text"));
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  // The label fills the page and centres its text inside itself, so wrapping can use the full
  // width.
  column->addWidget(label, 1);
  return page;
}

QWidget* productionProgress() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("production-progress"));
  auto* column = new QVBoxLayout(page);
  auto* bar = new QProgressBar;
  // A range of 0 to 0 makes QProgressBar show a busy animation instead of a measured share.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedWidth(160);
  column->addWidget(bar, 0, Qt::AlignCenter);
  return page;
}

}  // namespace zelk
