/*
 * Builds the weapon board's cards from domain structs and ready-made texts. Plain functions first
 * derive the texts and sort the references into groups; the card functions then wrap them in
 * labels, rows, chips or tiles. Nothing is kept between calls, so a change in the data means
 * building a new card. A new card has no parent yet, and the caller must place it in a layout or
 * otherwise own it.
 */
#include "features/weapon/presentation/weapon_detail_cards.h"

#include "features/production_assets/presentation/design_board_parts.h"
#include "features/weapon/domain/weapon_poster_edit.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Stacks the lines in one parentless widget. Because the layout is already installed on the box,
// addWidget makes the box the parent of each line, and deleting the box deletes them too.
QWidget* rows(const std::vector<QWidget*>& lines) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  for (QWidget* line : lines) column->addWidget(line);
  return box;
}

QWidget* swatch(const WeaponColorInfo& colour) {
  auto* box = new QWidget;
  // Each colour gets the same object names, so findChild returns just one of them; findChildren is
  // needed to reach them all.
  box->setObjectName(QStringLiteral("weapon-color-swatch"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Top alignment keeps the mark beside the name, since the text column next to it is two labels
  // high.
  row->addWidget(boardColourMark(boardSwatchColour(colour.hexValue), false), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(new ThemedLabel(boardText(colour.name), 13, 500, primaryText));
  // The separator is added only with a usage: "#102030" and "Blade" give "#102030 · Blade", while
  // an empty usage leaves "#102030" with no trailing dot.
  const QString code =
      colour.usage.isEmpty() ? colour.hexValue : colour.hexValue + QStringLiteral(" \u00B7 ") + colour.usage;
  auto* line = new ThemedLabel(code, 11, 400, mutedText);
  line->setObjectName(QStringLiteral("weapon-color-code"));
  texts->addWidget(line);
  row->addLayout(texts);
  return box;
}

}  // namespace

QString weaponNumber(std::optional<double> value, const QString& unit) {
  // Returns before the unit is added, so a missing weight shows no stray "kg". Zero is a value and
  // reads "0 kg".
  if (!value) return boardDash();
  return weaponNumberText(*value) + QLatin1Char(' ') + unit;
}

QString weaponMeasurementText(const WeaponMeasurementInfo& measurement) {
  // The value here is never optional, so a measurement has no dash form: 0 with "mm" reads "0 mm".
  return weaponNumberText(measurement.value) + QLatin1Char(' ') + measurement.unit;
}

WeaponSpecificationData weaponSpecification(const std::optional<WeaponModel>& weapon) {
  // Both returns fill the struct by position: type, length, weight, material, energy. A new member
  // needs an entry in each of them.
  if (!weapon) return {boardDash(), boardDash(), boardDash(), boardDash(), boardDash()};
  // Material comes from primaryMaterial alone; the secondary one is not part of this summary.
  return {boardText(weapon->weaponType), weaponNumber(weapon->lengthMm, QStringLiteral("mm")),
          weaponNumber(weapon->weightKg, QStringLiteral("kg")), boardText(weapon->primaryMaterial),
          boardText(weapon->energyType)};
}

WeaponReferenceGroups weaponReferenceGroups(const std::vector<WeaponReferenceInfo>& references) {
  WeaponReferenceGroups groups;
  for (const WeaponReferenceInfo& reference : references) {
    // Lower-casing first lets the searches below match any spelling of case: "Exploded View"
    // contains "exploded".
    const QString type = reference.referenceType.toLower();
    const bool detail = isDetailReferenceType(type);
    const bool exploded = type.contains(QLatin1String("exploded")) || type.contains(QLatin1String("component"));
    // Two separate tests rather than an else chain, so a reference of both kinds is copied into
    // both groups. The third group takes what neither test claimed, which means no reference is
    // dropped.
    if (detail) groups.detail.push_back(reference);
    if (exploded) groups.exploded.push_back(reference);
    if (!detail && !exploded) groups.orthographic.push_back(reference);
  }
  return groups;
}

BoardCard* weaponSpecificationCard(const WeaponSpecificationData& specification, const QString& title,
                                   const QString& description, bool showRows) {
  auto* card = new BoardCard(title);
  card->setObjectName(QStringLiteral("weapon-specification-card"));
  // An empty description adds no label. Together with showRows false, this leaves a card with just
  // its title.
  if (!description.isEmpty()) {
    auto* text = new ThemedLabel(description, 13, 400, mutedText);
    text->setObjectName(QStringLiteral("weapon-description"));
    text->setWordWrap(true);
    card->add(text);
  }
  if (showRows) {
    // The texts are shown as given; dashes for missing values were already put in by
    // weaponSpecification.
    card->add(rows({boardPropertyRow(QStringLiteral("Type"), specification.type),
                    boardPropertyRow(QStringLiteral("Length"), specification.length),
                    boardPropertyRow(QStringLiteral("Weight"), specification.weight),
                    boardPropertyRow(QStringLiteral("Material"), specification.material),
                    boardPropertyRow(QStringLiteral("Energy"), specification.energy)}));
  }
  return card;
}

BoardCard* weaponColorPaletteCard(const std::vector<WeaponColorInfo>& colors) {
  auto* card = new BoardCard(QStringLiteral("Color Palette"));
  card->setObjectName(QStringLiteral("weapon-color-card"));
  // With nothing to show, the note takes the place of the swatches, and the early return skips the
  // wrap entirely.
  if (colors.empty()) {
    card->add(boardEmptyNote(QStringLiteral("Belum ada warna tersimpan.")));
    return card;
  }
  std::vector<QWidget*> swatches;
  for (const WeaponColorInfo& colour : colors) swatches.push_back(swatch(colour));
  card->add(boardWrap(swatches, 12));
  return card;
}

BoardCard* weaponComponentsCard(const std::vector<WeaponComponentInfo>& components) {
  auto* card = new BoardCard(QStringLiteral("Components"));
  card->setObjectName(QStringLiteral("weapon-components-card"));
  if (components.empty()) {
    card->add(boardEmptyNote(QStringLiteral("Belum ada komponen tersimpan.")));
    return card;
  }
  std::vector<QWidget*> chips;
  // Chips follow the order of the vector, and duplicate names give duplicate chips.
  for (const WeaponComponentInfo& component : components) chips.push_back(boardChip(boardText(component.name)));
  card->add(boardWrap(chips));
  return card;
}

// Length and weight arrive as finished texts, so the caller formats them, for instance with
// weaponNumber; only the measurements are formatted here.
BoardCard* weaponDimensionsCard(const QString& length, const QString& weight,
                                const std::vector<WeaponMeasurementInfo>& measurements, const QString& title) {
  auto* card = new BoardCard(title);
  card->setObjectName(QStringLiteral("weapon-dimensions-card"));
  // These two rows are present even when nothing was measured, so the card is never without
  // content.
  std::vector<QWidget*> lines{boardPropertyRow(QStringLiteral("Overall"), length),
                              boardPropertyRow(QStringLiteral("Weight"), weight)};
  for (const WeaponMeasurementInfo& measurement : measurements) {
    lines.push_back(boardPropertyRow(boardText(measurement.label), weaponMeasurementText(measurement)));
  }
  card->add(rows(lines));
  // Unlike in the list cards, the note follows the rows instead of replacing them.
  if (measurements.empty()) card->add(boardEmptyNote(QStringLiteral("Belum ada pengukuran tersimpan.")));
  return card;
}

// Energy and core are finished texts, while the profile is still raw data and may be absent.
BoardCard* weaponEnergyCard(const QString& energy, const QString& core, const std::optional<WeaponEnergyInfo>& profile,
                            const QString& title) {
  auto* card = new BoardCard(title);
  card->setObjectName(QStringLiteral("weapon-energy-card"));
  // A missing profile passes an empty string to boardText, the same as a profile with a blank
  // field, so both cases look alike and the card keeps its four rows.
  card->add(rows({boardPropertyRow(QStringLiteral("Energy Type"), energy),
                  boardPropertyRow(QStringLiteral("Core Type"), core),
                  boardPropertyRow(QStringLiteral("Emission"), boardText(profile ? profile->emissionColor : QString())),
                  boardPropertyRow(QStringLiteral("Activation"), boardText(profile ? profile->activation : QString()))}));
  return card;
}

BoardCard* weaponVariantsCard(const std::vector<WeaponVariantInfo>& variants) {
  auto* card = new BoardCard(QStringLiteral("Variants"));
  card->setObjectName(QStringLiteral("weapon-variants-card"));
  if (variants.empty()) {
    card->add(boardEmptyNote(QStringLiteral("Belum ada varian tersimpan.")));
    return card;
  }
  std::vector<QWidget*> chips;
  // Only the name reaches the card; which variant is the default is not part of WeaponVariantInfo.
  for (const WeaponVariantInfo& variant : variants) chips.push_back(boardChip(boardText(variant.name)));
  card->add(boardWrap(chips));
  return card;
}

BoardCard* weaponReferencesCard(const std::vector<WeaponReferenceInfo>& references) {
  auto* card = new BoardCard(QStringLiteral("References"));
  card->setObjectName(QStringLiteral("weapon-references-card"));
  if (references.empty()) {
    card->add(boardEmptyNote(QStringLiteral("Belum ada referensi tersimpan.")));
    return card;
  }
  std::vector<QWidget*> chips;
  // Shows just the type of each reference; the file itself is used by weaponReferenceGalleryCard.
  for (const WeaponReferenceInfo& reference : references) chips.push_back(boardChip(boardText(reference.referenceType)));
  card->add(boardWrap(chips));
  return card;
}

// Serves any group of references, which is why the title and the note for an empty group come from
// the caller.
BoardCard* weaponReferenceGalleryCard(const QString& title, const std::vector<WeaponReferenceInfo>& references,
                                      const QString& emptyText, const QString& packageRoot) {
  auto* card = new BoardCard(title);
  card->setObjectName(QStringLiteral("weapon-gallery-card"));
  if (references.empty()) {
    card->add(boardEmptyNote(emptyText));
    return card;
  }
  std::vector<QWidget*> tiles;
  for (const WeaponReferenceInfo& reference : references) {
    // The tile receives the stored path and the package root separately; they are not joined here.
    tiles.push_back(new BoardReferenceTile(reference.referenceType, reference.filePath, packageRoot));
  }
  card->add(boardWrap(tiles, 10));
  return card;
}

// Wraps a ready widget in a titled card; content is dereferenced by neither line here but must be
// a live widget for the card to show.
BoardCard* weaponBoardPanel(const QString& title, QWidget* content) {
  auto* card = new BoardCard(title);
  card->setObjectName(QStringLiteral("weapon-board-panel"));
  card->add(content);
  return card;
}

}  // namespace zelk
