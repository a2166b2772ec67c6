// The blocks of written fields: titled sections, a numbered list, keyword
// chips, free notes and the identity block of title, subtitle and facts.
#include "features/poster/presentation/blueprint_block_builder.h"
#include "features/poster/presentation/blueprint_block_views.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_style.h"

#include <algorithm>
#include <cmath>

namespace zelk {

// The field key follows the heading's position, not its wording: the third heading writes to
// prefix.3. Renaming a heading keeps its text, while reordering the headings puts the texts under
// different ones.
QWidget* BlockBuilder::operator()(const PosterSectionsBlock& block) {
  auto* box = new QWidget;
  auto* sections = column(box);
  for (int n = 1; n <= block.headings.size(); ++n) {
    const QString heading = block.headings[n - 1];
    if (n > 1) sections->addSpacing(10);
    // An empty heading drops the label and its gap but still gets a text and a number. Its hint
    // falls back to a general one, where a heading of "History" would give "Write the history."
    if (!heading.isEmpty()) {
      sections->addWidget(new PosterLabel(heading.toUpper(), poster::labelStyle()));
      sections->addSpacing(4);
    }
    const QString hint = heading.isEmpty() ? QStringLiteral("What it is, in a few lines.")
                                           : QStringLiteral("Write the ") + heading.toLower() + QLatin1Char('.');
    sections->addWidget(shared(text(posterKey(block.prefix, n), hint, {.style = poster::bodyStyle(), .maxLines = 4})),
                        1);
  }
  return box;
}

QWidget* BlockBuilder::operator()(const PosterListBlock& block) {
  auto* box = new QWidget;
  auto* lines = column(box);
  for (int n = 1; n <= block.count; ++n) {
    auto* line = new QWidget;
    auto* parts = row(line);
    auto* number = new PosterLabel(QStringLiteral("[%1]").arg(n, 2, 10, QLatin1Char('0')),
                                   poster::bodyStyle().withColor(poster::kMuted));
    number->setFixedWidth(44);
    number->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    parts->addWidget(number);
    parts->addWidget(shared(text(posterKey(block.prefix, n), kEmDash, {.style = poster::smallStyle()})), 1);
    lines->addWidget(shared(line), 1);
  }
  return box;
}

QWidget* BlockBuilder::operator()(const PosterChipsBlock& block) {
  auto* box = new QWidget;
  auto* rows = column(box, 10);
  // At least one column, because the next line divides by it. The division rounds up: 7 chips in 3
  // columns give (7 + 2) / 3 = 3 rows, and a count of zero gives none.
  const int columns = std::max(1, block.columns);
  const int rowCount = (block.count + columns - 1) / columns;
  int n = 0;
  for (int r = 0; r < rowCount; ++r) {
    auto* line = new QWidget;
    auto* cells = row(line, 10);
    for (int c = 0; c < columns; ++c) {
      // Unlike posterSlotGrid, the columns are not reduced to the number of chips: 2 chips in 4
      // columns leave two spacers, and each chip keeps a quarter of the width.
      if (++n > block.count) {
        cells->addWidget(spacer(), 1);
        continue;
      }
      auto* chip = new PosterCell(nullptr, 3);
      chip->setObjectName(QStringLiteral("poster-chip-") + posterKey(block.prefix, n));
      auto* inner = row(chip);
      inner->setContentsMargins(8, 0, 8, 0);
      inner->addWidget(shared(text(posterKey(block.prefix, n), QStringLiteral("Keyword"),
                                   {.style = poster::smallStyle().withSize(12).withColor(poster::kText),
                                    .alignment = Qt::AlignHCenter,
                                    .upperCase = true})));
      cells->addWidget(shared(chip), 1);
    }
    rows->addWidget(shared(line), 1);
  }
  return box;
}

// The text itself is the block's content, with no box around it, and its key is used as given,
// without a number.
QWidget* BlockBuilder::operator()(const PosterNotesBlock& block) {
  return text(block.fieldKey, block.hint,
              {.style = poster::bodyStyle(), .maxLines = block.maxLines, .alignment = Qt::AlignLeft});
}

// The title is a plain label made from the poster's own title and has no refresher, so setDocument
// leaves it as built. The subtitle and the facts are editable texts bound to their keys.
QWidget* BlockBuilder::operator()(const PosterIdentityBlock& block) {
  // Two or more title lines use the smaller size and a limit of two lines; a value of 3 is treated
  // like 2.
  const bool twoLines = block.titleLines >= 2;
  const poster::TextStyle titleStyle = twoLines ? poster::titleStyle().withSize(28).withLineHeight(1.1)
                                                : poster::titleStyle().withSize(34);
  auto* title = new PosterLabel(poster.m_title.toUpper(), titleStyle.withWeight(300).withSpacing(2.0),
                                twoLines ? 2 : 1);
  title->setObjectName(QStringLiteral("poster-title"));
  auto* subtitle = text(block.subtitleKey, block.subtitleHint,
                        {.style = poster::smallStyle().withSize(13).withSpacing(5.0), .upperCase = true});
  // One line of the subtitle's style plus 4 pixels. The size here has to match the one in the look
  // above, or the height no longer fits the text.
  subtitle->setFixedHeight(static_cast<int>(std::ceil(poster::smallStyle().withSize(13).lineSpacing())) + 4);
  auto* facts = new QWidget;
  auto* factRows = column(facts);
  // The label column holds the longest label whole.
  int labelWidth = block.split ? 150 : 110;
  // All labels are measured before any row is built, since the rows share one width. Each is
  // measured with a temporary label in the style shown later, plus 6 pixels: in a split block a
  // widest label of 160 gives 166, while one of 90 leaves the minimum of 150.
  for (const PosterFact& fact : block.facts) {
    labelWidth = std::max(labelWidth, PosterLabel(fact.label, poster::labelStyle()).sizeHint().width() + 6);
  }
  for (const PosterFact& fact : block.facts) {
    auto* line = new QWidget;
    auto* parts = row(line);
    parts->setContentsMargins(0, block.split ? 0 : 3, 0, block.split ? 0 : 3);
    auto* label = new PosterLabel(fact.label, poster::labelStyle());
    label->setFixedWidth(labelWidth);
    parts->addWidget(label);
    parts->addWidget(shared(text(fact.fieldKey, kEmDash, {.style = poster::bodyStyle()})), 1);
    // The extra 6 pixels are the margins of 3 above and below set on the row. Split blocks have
    // neither, so the two choices must change together.
    line->setFixedHeight(static_cast<int>(std::ceil(poster::bodyStyle().lineSpacing())) + (block.split ? 0 : 6));
    factRows->addWidget(line);
  }

  auto* body = new QWidget;
  // Split, the title side and the facts share the width 5 to 4, and the equal stretches above and
  // below centre each side vertically. Otherwise everything stands in one column, where the single
  // stretch at the end keeps it at the top.
  if (block.split) {
    auto* parts = row(body);
    auto* left = new QWidget;
    auto* leftColumn = column(left);
    leftColumn->addStretch(1);
    leftColumn->addWidget(title);
    leftColumn->addWidget(subtitle);
    leftColumn->addStretch(1);
    parts->addWidget(shared(left), 5);
    parts->addWidget(new BlueprintRule(Qt::Vertical, 1, poster::kBorder, 28));
    auto* right = new QWidget;
    auto* rightColumn = column(right);
    rightColumn->addStretch(1);
    rightColumn->addWidget(facts);
    rightColumn->addStretch(1);
    parts->addWidget(shared(right), 4);
  } else {
    auto* parts = column(body);
    parts->addWidget(title);
    parts->addWidget(subtitle);
    parts->addSpacing(10);
    parts->addWidget(new BlueprintRule(Qt::Horizontal, 1, poster::kBorder, 1));
    parts->addSpacing(8);
    parts->addWidget(facts);
    parts->addStretch(1);
  }
  // Without an emblem the body is returned unwrapped, and no slot or refresher is made. With one,
  // the emblem keeps its 96 pixels and the body takes the remaining width.
  if (!block.emblemSlot) return body;
  auto* withEmblem = new QWidget;
  auto* parts = row(withEmblem);
  parts->addWidget(shared(body), 1);
  parts->addSpacing(12);
  auto* emblem = slot(*block.emblemSlot, QStringLiteral("Emblem"));
  emblem->setFixedWidth(96);
  parts->addWidget(emblem);
  return withEmblem;
}

}  // namespace zelk
