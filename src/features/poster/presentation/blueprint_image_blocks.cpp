// The blocks of image slots: member cards, the tiers of a hierarchy and a
// grid of labelled slots with their notes.
#include "features/poster/presentation/blueprint_block_builder.h"
#include "features/poster/presentation/blueprint_block_views.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "features/poster/presentation/poster_panel.h"
#include "features/poster/presentation/poster_style.h"

#include <cmath>
#include <vector>

namespace zelk {

// Cards are numbered from 1, and the number becomes part of each key. Stacked cards sit one under
// another, each with name, rule and notes side by side; otherwise the cards share one row and the
// name stands above its notes. A count of zero leaves the box empty.
QWidget* BlockBuilder::operator()(const PosterMembersBlock& block) {
  auto* box = new QWidget;
  QBoxLayout* cards = block.stacked ? static_cast<QBoxLayout*>(column(box, 8)) : row(box, 12);
  for (int n = 1; n <= block.count; ++n) {
    auto* card = new PosterCell;
    auto* parts = row(card);
    parts->setContentsMargins(8, 8, 8, 8);
    // The image uses the bare key, such as prefix.2, while the texts below add a part,
    // prefix.2.name and prefix.2.notes. posterBlockKeys lists the same three, so both places must
    // change together.
    parts->addWidget(
        new BlueprintAspectBox(slot(posterKey(block.prefix, n), block.imageLabel), block.stacked ? 1.6 : 1.0));
    parts->addWidget(new BlueprintRule(Qt::Vertical, 1, poster::kBorder, 20));
    // The hint pads the number to two digits: card 3 reads the label, a space and 03, while card
    // 12 stays 12.
    auto* name = text(posterKey(block.prefix, n, QStringLiteral("name")),
                      block.cardLabel + QLatin1Char(' ') + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
                      {.style = poster::titleStyle().withSize(16), .upperCase = true});
    auto* notes = text(posterKey(block.prefix, n, QStringLiteral("notes")), block.notesHint,
                       {.style = poster::smallStyle(), .maxLines = block.stacked ? 2 : 3});
    if (block.stacked) {
      name->setFixedWidth(180);
      parts->addWidget(name);
      parts->addWidget(new BlueprintRule(Qt::Vertical, 1, poster::kBorder, 20));
      parts->addWidget(shared(notes), 1);
    } else {
      auto* texts = new QWidget;
      auto* lines = column(texts);
      // One title line, rounded up to whole pixels. With the name's height fixed, the notes below
      // take the rest of the card through their stretch of 1.
      name->setFixedHeight(static_cast<int>(std::ceil(poster::titleStyle().withSize(16).lineSpacing())));
      lines->addWidget(name);
      lines->addSpacing(6);
      lines->addWidget(shared(notes), 1);
      parts->addWidget(shared(texts), 1);
    }
    cards->addWidget(shared(card), 1);
  }
  return box;
}

// The number runs on across the tiers instead of starting again in each: tiers of 1, 2 and 3
// labels use prefix.1, then .2 and .3, then .4 to .6. Adding a label to an upper tier therefore
// shifts the keys of every slot after it.
QWidget* BlockBuilder::operator()(const PosterHierarchyBlock& block) {
  std::vector<std::vector<PosterImageSlot*>> tiers;
  int n = 0;
  for (const QStringList& labels : block.tiers) {
    std::vector<PosterImageSlot*> tier;
    for (const QString& label : labels) tier.push_back(slot(posterKey(block.prefix, ++n), label));
    tiers.push_back(std::move(tier));
  }
  return new BlueprintHierarchyView(std::move(tiers));
}

QWidget* BlockBuilder::operator()(const PosterSlotsBlock& block) {
  auto* box = new QWidget;
  auto* rows = column(box, 8);
  const int count = static_cast<int>(block.labels.size());
  // Five labels in 3 columns give 2 rows, the last one ending in a spacer. With no labels the grid
  // is still 1 by 1, and its single cell becomes a spacer, so the labels are not indexed.
  const auto [rowCount, columns] = posterSlotGrid(count, block.columns);
  int n = 0;
  for (int r = 0; r < rowCount; ++r) {
    auto* line = new QWidget;
    auto* cells = row(line, 8);
    for (int c = 0; c < columns; ++c) {
      // n counts cells across rows, starting at 1. Cells past the last label get a spacer with the
      // same stretch as a real cell, so a short last row keeps its columns in line with the rows
      // above.
      if (++n > count) {
        cells->addWidget(spacer(), 1);
        continue;
      }
      const QString label = block.labels[n - 1];
      auto* cell = new QWidget;
      auto* parts = column(cell);
      if (block.showLabels) {
        parts->addWidget(new PosterLabel(label.toUpper(), poster::labelStyle().withSize(11), 1, Qt::AlignHCenter));
        parts->addSpacing(4);
      }
      parts->addWidget(shared(slot(posterKey(block.prefix, n), label)), 1);
      // The caption's key exists only while notes are shown, the same condition under which
      // posterBlockKeys lists it.
      if (block.showNotes) {
        parts->addSpacing(4);
        auto* caption = text(posterKey(block.prefix, n, QStringLiteral("caption")), QStringLiteral("Note"),
                             {.style = poster::smallStyle(), .alignment = Qt::AlignHCenter});
        caption->setFixedHeight(static_cast<int>(std::ceil(poster::smallStyle().lineSpacing())) + 2);
        parts->addWidget(caption);
      }
      cells->addWidget(shared(cell), 1);
    }
    rows->addWidget(shared(line), 1);
  }
  return box;
}

}  // namespace zelk
