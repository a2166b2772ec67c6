// The blocks the user picks values in: a choice of options, scales of seven
// cells between two words and the palette of labelled colours.
#include "features/poster/presentation/blueprint_block_builder.h"
#include "features/poster/presentation/blueprint_block_views.h"
#include "features/poster/presentation/poster_style.h"
#include "features/poster/presentation/poster_swatch.h"

#include <vector>

namespace zelk {

QWidget* BlockBuilder::operator()(const PosterChoiceBlock& block) {
  auto* box = new QWidget;
  auto* options = row(box, 10);
  for (const QString& option : block.options) {
    auto* cell = new BlueprintTapCell;
    cell->setObjectName(QStringLiteral("poster-choice-") + block.fieldKey + QLatin1Char('-') + option);
    cell->setAccessibleName(option);
    cell->setFixedHeight(34);
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* inner = column(cell);
    inner->addWidget(new PosterLabel(option.toUpper(), poster::labelStyle().withColor(poster::kText).withSpacing(2.0),
                                     1, Qt::AlignHCenter),
                     0, Qt::AlignVCenter);
    BlueprintPoster* owner = &poster;
    const QString key = block.fieldKey;
    cell->onTap = [owner, key, option] {
      if (owner->m_field) owner->m_field(key, option);
    };
    const auto show = [cell, key, option](const PosterDocument& next) {
      const bool selected = fieldOf(next, key) == option;
      setSelected(cell, selected);
      cell->setFill(selected ? poster::kStrongFill : poster::kCellFill);
      cell->setBorder(selected ? poster::kAccent : poster::kBorder);
    };
    show(document());
    poster.m_refreshers.push_back(show);
    options->addWidget(cell, 1, Qt::AlignVCenter);
  }
  return box;
}

QWidget* BlockBuilder::operator()(const PosterScaleBlock& block) {
  auto* box = new QWidget;
  auto* rows = column(box);
  rows->addStretch(1);
  for (int n = 1; n <= static_cast<int>(block.scales.size()); ++n) {
    const auto& [low, high] = block.scales[n - 1];
    const QString key = posterKey(block.prefix, n);
    auto* line = new QWidget;
    auto* cells = row(line);
    auto* lowLabel = new PosterLabel(low.toUpper(), poster::smallStyle());
    lowLabel->setFixedWidth(96);
    cells->addWidget(lowLabel);
    std::vector<BlueprintTapCell*> marks;
    for (int b = 1; b <= 7; ++b) {
      auto* holder = new QWidget;
      auto* margin = row(holder);
      margin->setContentsMargins(1, 0, 1, 0);
      auto* cell = new BlueprintTapCell;
      cell->setObjectName(QStringLiteral("poster-scale-") + key + QLatin1Char('-') + QString::number(b));
      cell->setAccessibleName(low + QStringLiteral(" to ") + high + QStringLiteral(": ") + QString::number(b) +
                              QStringLiteral(" of 7"));
      cell->setFixedHeight(14);
      BlueprintPoster* owner = &poster;
      cell->onTap = [owner, key, b] {
        if (owner->m_field) owner->m_field(key, QString::number(b));
      };
      margin->addWidget(cell);
      marks.push_back(cell);
      cells->addWidget(shared(holder), 1);
    }
    auto* highLabel = new PosterLabel(high.toUpper(), poster::smallStyle(), 1, Qt::AlignRight);
    highLabel->setFixedWidth(96);
    cells->addWidget(highLabel);
    const auto show = [marks, key](const PosterDocument& next) {
      const int value = posterScaleValue(fieldOf(next, key));
      for (int b = 1; b <= static_cast<int>(marks.size()); ++b) {
        setSelected(marks[b - 1], b <= value);
        marks[b - 1]->setFill(b <= value ? poster::kAccent : poster::kCellFill);
      }
    };
    show(document());
    poster.m_refreshers.push_back(show);
    line->setFixedHeight(16);
    rows->addWidget(line);
    rows->addStretch(1);
  }
  return box;
}

QWidget* BlockBuilder::operator()(const PosterPaletteBlock& block) {
  auto* box = new QWidget;
  auto* rows = column(box, 6);
  for (int n = 1; n <= block.defaultLabels.size(); ++n) {
    const QString labelKey = posterKey(block.prefix, n, QStringLiteral("label"));
    const QString hexKey = posterKey(block.prefix, n, QStringLiteral("hex"));
    const QString fallback = block.defaultLabels[n - 1];
    const auto labelOf = [labelKey, fallback](const PosterDocument& next) {
      const QString label = fieldOf(next, labelKey);
      return label.isEmpty() ? fallback : label;
    };
    BlueprintPoster* owner = &poster;
    auto* swatch = new PosterSwatch(
        labelOf(document()), fieldOf(document(), hexKey),
        [owner, labelKey](const QString& typed) {
          if (owner->m_field) owner->m_field(labelKey, typed);
        },
        [owner, hexKey](const QString& typed) {
          if (owner->m_field) owner->m_field(hexKey, typed);
        });
    swatch->setObjectName(QStringLiteral("poster-swatch-") + posterKey(block.prefix, n));
    const auto refresh = [swatch, labelOf, labelKey, hexKey](const PosterDocument& next) {
      swatch->setValues(labelOf(next), fieldOf(next, hexKey), next.holds(labelKey), next.holds(hexKey));
    };
    refresh(document());
    poster.m_refreshers.push_back(refresh);
    rows->addWidget(shared(swatch), 1);
  }
  return box;
}

}  // namespace zelk
