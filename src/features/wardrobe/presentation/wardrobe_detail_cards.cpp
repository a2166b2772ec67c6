/*
 * Turns wardrobe data into cards for a design board. Some functions only sort, filter or format
 * plain data; the others build a new card from such data, and none keeps state between calls. The
 * list cards share one path: make the card, show a note and return early when there is nothing to
 * list, or else build one small widget per entry and wrap them together. A card is a snapshot, so
 * changed data needs a new one.
 */
#include "features/wardrobe/presentation/wardrobe_detail_cards.h"

#include "features/production_assets/presentation/design_board_parts.h"
#include "shared/widgets/themed_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Read as 0xAARRGGBB: alpha 255, red 255, green 200, blue 92.
const QColor kStar = QColor::fromRgba(0xFFFFC85C);

// The card is created without a parent, so whoever receives it from the builders below has to
// place it in a layout or delete it. The object name lets it be found with findChild.
BoardCard* card(const QString& title, const QString& name) {
  auto* shown = new BoardCard(title);
  shown->setObjectName(name);
  return shown;
}

QWidget* swatch(const WardrobeColorInfo& colour) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("wardrobe-color-swatch"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(boardColourMark(boardSwatchColour(colour.hexValue), true));
  row->addWidget(new ThemedLabel(boardText(colour.name), 13, 500, primaryText));
  return box;
}

}  // namespace

// Each reference lands in exactly one group and keeps its relative order. Whatever
// isDetailReferenceType() turns down counts as orthographic, unknown types included. If only the
// second of three references is a detail type, closeUp gets the second and orthographic the first
// and third.
WardrobeReferenceGroups wardrobeReferenceGroups(const std::vector<WardrobeReferenceInfo>& references) {
  WardrobeReferenceGroups groups;
  for (const WardrobeReferenceInfo& reference : references) {
    (isDetailReferenceType(reference.referenceType) ? groups.closeUp : groups.orthographic).push_back(reference);
  }
  return groups;
}

// Gathers the distinct, non-empty materials and then the fabrics, in order of first appearance.
// Components with material and fabric (Silk, Cotton) and (Leather, Silk) give Silk, Leather,
// Cotton: the second Silk is already there. The comparison respects case, so "silk" and "Silk"
// would both be kept.
QStringList wardrobeMaterials(const std::vector<WardrobeComponentInfo>& components) {
  QStringList out;
  const auto collect = [&out](const QString& text) {
    if (!text.isEmpty() && !out.contains(text, Qt::CaseSensitive)) out << text;
  };
  for (const WardrobeComponentInfo& component : components) collect(component.material);
  // A second pass on purpose: a single loop over both fields would mix fabrics in among the
  // materials, giving Silk, Cotton, Leather in the example above.
  for (const WardrobeComponentInfo& component : components) collect(component.fabric);
  return out;
}

// Looks for parts of words in the lower-cased type, so "Hair Accessory" matches, and "jewel"
// covers both "Jewelry" and "Jewellery".
bool isWardrobeAccessory(const WardrobeComponentInfo& component) {
  const QString type = component.componentType.toLower();
  return type.contains(QLatin1String("accessory")) || type.contains(QLatin1String("jewel")) ||
         type.contains(QLatin1String("ornament"));
}

std::vector<WardrobeComponentInfo> wardrobeAccessories(const std::vector<WardrobeComponentInfo>& components) {
  std::vector<WardrobeComponentInfo> out;
  for (const WardrobeComponentInfo& component : components) {
    if (isWardrobeAccessory(component)) out.push_back(component);
  }
  return out;
}

// Both branches fill the texts by position, so their order must stay category, material, fabric,
// fit, style. Without a wardrobe every text is the dash, which keeps the specification card at its
// full set of rows.
WardrobeSpecificationTexts wardrobeSpecificationTexts(const std::optional<WardrobeModel>& wardrobe) {
  if (!wardrobe) return {boardDash(), boardDash(), boardDash(), boardDash(), boardDash()};
  return {boardText(wardrobe->category), boardText(wardrobe->primaryMaterial), boardText(wardrobe->fabric),
          boardText(wardrobe->fit), boardText(wardrobe->style)};
}

BoardCard* wardrobeSpecificationCard(const WardrobeSpecificationTexts& texts, const QString& title,
                                     const QString& description) {
  auto* shown = card(title, QStringLiteral("wardrobe-specification-card"));
  // An empty description adds no label at all, so the property rows come first in the card.
  if (!description.isEmpty()) {
    auto* text = new ThemedLabel(description, 13, 400, mutedText);
    text->setObjectName(QStringLiteral("wardrobe-description"));
    text->setWordWrap(true);
    shown->add(text);
  }
  // The rows sit in a widget of their own, so that they keep a spacing of 6 whatever spacing the
  // card uses between its parts.
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(boardPropertyRow(QStringLiteral("Category"), texts.category));
  column->addWidget(boardPropertyRow(QStringLiteral("Material"), texts.material));
  column->addWidget(boardPropertyRow(QStringLiteral("Fabric"), texts.fabric));
  column->addWidget(boardPropertyRow(QStringLiteral("Fit"), texts.fit));
  column->addWidget(boardPropertyRow(QStringLiteral("Style"), texts.style));
  shown->add(rows);
  return shown;
}

// One chip per component, in the given order and without merging equal names; the caller supplies
// the title and the note for an empty list.
BoardCard* wardrobeComponentsCard(const std::vector<WardrobeComponentInfo>& components, const QString& title,
                                  const QString& emptyText) {
  auto* shown = card(title, QStringLiteral("wardrobe-components-card"));
  if (components.empty()) {
    shown->add(boardEmptyNote(emptyText));
    return shown;
  }
  std::vector<QWidget*> chips;
  for (const WardrobeComponentInfo& component : components) chips.push_back(boardChip(boardText(component.name)));
  shown->add(boardWrap(chips));
  return shown;
}

BoardCard* wardrobeColorPaletteCard(const std::vector<WardrobeColorInfo>& colors) {
  auto* shown = card(QStringLiteral("Color Palette"), QStringLiteral("wardrobe-color-card"));
  if (colors.empty()) {
    shown->add(boardEmptyNote(QStringLiteral("Belum ada warna tersimpan.")));
    return shown;
  }
  std::vector<QWidget*> swatches;
  for (const WardrobeColorInfo& colour : colors) swatches.push_back(swatch(colour));
  shown->add(boardWrap(swatches, 12));
  return shown;
}

BoardCard* wardrobeMaterialCard(const std::vector<WardrobeComponentInfo>& components, const QString& title) {
  auto* shown = card(title, QStringLiteral("wardrobe-material-card"));
  const QStringList materials = wardrobeMaterials(components);
  // Tests the gathered names, not the components: components whose material and fabric are all
  // blank also lead to the note.
  if (materials.isEmpty()) {
    shown->add(boardEmptyNote(QStringLiteral("Belum ada material tersimpan.")));
    return shown;
  }
  std::vector<QWidget*> chips;
  for (const QString& material : materials) chips.push_back(boardChip(material));
  shown->add(boardWrap(chips));
  return shown;
}

BoardCard* wardrobeVariantsCard(const std::vector<WardrobeVariantInfo>& variants) {
  auto* shown = card(QStringLiteral("Variants"), QStringLiteral("wardrobe-variants-card"));
  if (variants.empty()) {
    shown->add(boardEmptyNote(QStringLiteral("Belum ada varian tersimpan.")));
    return shown;
  }
  std::vector<QWidget*> chips;
  for (const WardrobeVariantInfo& variant : variants) {
    // Only a variant marked as default names the star icon; the others pass an empty icon name.
    // Nothing here limits the marks to one, so two default variants would give two stars.
    chips.push_back(boardChip(boardText(variant.name),
                              variant.isDefault ? QStringLiteral("production_star_rounded") : QString(), kStar));
  }
  shown->add(boardWrap(chips));
  return shown;
}

BoardCard* wardrobeReferencesCard(const std::vector<WardrobeReferenceInfo>& references) {
  auto* shown = card(QStringLiteral("References"), QStringLiteral("wardrobe-references-card"));
  if (references.empty()) {
    shown->add(boardEmptyNote(QStringLiteral("Belum ada referensi tersimpan.")));
    return shown;
  }
  std::vector<QWidget*> chips;
  // The chip shows just the type; the file path is used by the gallery card below.
  for (const WardrobeReferenceInfo& reference : references) chips.push_back(boardChip(boardText(reference.referenceType)));
  shown->add(boardWrap(chips));
  return shown;
}

// Serves any list of references, such as either group from wardrobeReferenceGroups(), with the
// title and the empty note chosen by the caller. The object name is the same each time, so with
// two galleries on a screen a search by name has to use findChildren and tell them apart by other
// means.
BoardCard* wardrobeReferenceGalleryCard(const QString& title, const std::vector<WardrobeReferenceInfo>& references,
                                        const QString& emptyText, const QString& packageRoot) {
  auto* shown = card(title, QStringLiteral("wardrobe-gallery-card"));
  if (references.empty()) {
    shown->add(boardEmptyNote(emptyText));
    return shown;
  }
  std::vector<QWidget*> tiles;
  for (const WardrobeReferenceInfo& reference : references) {
    // Each tile gets the stored path and the package root separately; the two are not joined here.
    tiles.push_back(new BoardReferenceTile(reference.referenceType, reference.filePath, packageRoot));
  }
  shown->add(boardWrap(tiles, 10));
  return shown;
}

// Frames a widget that was built elsewhere. Unlike the list cards it has no empty note, so the
// caller decides what to show when there is no content.
BoardCard* wardrobeBoardPanel(QWidget* content) {
  auto* shown = card(QStringLiteral("Dimensions & Construction Notes"), QStringLiteral("wardrobe-board-panel"));
  shown->add(content);
  return shown;
}

}  // namespace zelk
