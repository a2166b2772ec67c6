#pragma once
// The read-only cards of the wardrobe board and the rules behind them.
#include "features/wardrobe/domain/wardrobe_model.h"
#include "features/wardrobe/domain/wardrobe_workspace_data.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QWidget;

namespace zelk {

class BoardCard;

// The references by type in lower case: close-up (a detail, close-up or
// texture) or orthographic (every other); each in exactly one group.
struct WardrobeReferenceGroups {
  std::vector<WardrobeReferenceInfo> closeUp;
  std::vector<WardrobeReferenceInfo> orthographic;
};
WardrobeReferenceGroups wardrobeReferenceGroups(const std::vector<WardrobeReferenceInfo>& references);

// Every non-empty material, then every non-empty fabric, each text once
// (exact comparison), in the order first met.
QStringList wardrobeMaterials(const std::vector<WardrobeComponentInfo>& components);
// A component whose type, in lower case, names an accessory, a jewel or an
// ornament.
bool isWardrobeAccessory(const WardrobeComponentInfo& component);
std::vector<WardrobeComponentInfo> wardrobeAccessories(const std::vector<WardrobeComponentInfo>& components);

// The five specification texts, "—" for each empty one or without an item.
struct WardrobeSpecificationTexts {
  QString category;
  QString material;
  QString fabric;
  QString fit;
  QString style;
};
WardrobeSpecificationTexts wardrobeSpecificationTexts(const std::optional<WardrobeModel>& wardrobe);

BoardCard* wardrobeSpecificationCard(const WardrobeSpecificationTexts& texts, const QString& title,
                                     const QString& description);
BoardCard* wardrobeComponentsCard(const std::vector<WardrobeComponentInfo>& components, const QString& title,
                                  const QString& emptyText);
BoardCard* wardrobeColorPaletteCard(const std::vector<WardrobeColorInfo>& colors);
BoardCard* wardrobeMaterialCard(const std::vector<WardrobeComponentInfo>& components, const QString& title);
BoardCard* wardrobeVariantsCard(const std::vector<WardrobeVariantInfo>& variants);
BoardCard* wardrobeReferencesCard(const std::vector<WardrobeReferenceInfo>& references);
BoardCard* wardrobeReferenceGalleryCard(const QString& title, const std::vector<WardrobeReferenceInfo>& references,
                                        const QString& emptyText, const QString& packageRoot);
BoardCard* wardrobeBoardPanel(QWidget* content);

}  // namespace zelk
