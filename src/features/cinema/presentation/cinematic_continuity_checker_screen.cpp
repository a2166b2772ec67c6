/*
 * Lists the continuity categories as cards, each with its own icon, its name and the same check
 * mark. The list is constant and reads nothing from the project, so a rebuild by the base class
 * gives the same page.
 */
#include "features/cinema/presentation/cinematic_continuity_checker_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QScrollArea>

namespace zelk {

namespace {

// Each pair holds the name shown and the icon name. The cards follow the order of this table, and
// a new pair is enough to add a card.
constexpr std::pair<const char*, const char*> kCategories[] = {
    {"Wardrobe", "checkroom_outlined"},          {"Hair", "content_cut_outlined"},
    {"Weapon", "gavel_outlined"},                {"Damage", "broken_image_outlined"},
    {"Blood/Dirt", "water_drop_outlined"},       {"Time of Day", "wb_twilight_outlined"},
    {"Weather", "cloud_outlined"},               {"Prop Position", "inventory_2_outlined"},
    {"Character Position", "person_outlined"},   {"Lighting", "light_mode_outlined"}};

}  // namespace

CinematicContinuityCheckerScreen::CinematicContinuityCheckerScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("CinematicContinuityCheckerScreen"));
  // The last step, because it leads to buildPage, which the base constructor could not reach in
  // this class.
  start();
}

QWidget* CinematicContinuityCheckerScreen::buildPage() {
  std::vector<QWidget*> cards;
  for (const auto& [name, iconName] : kCategories) {
    // Every category shows as passed: nothing is checked in the preview.
    cards.push_back(listRowCard(previewIcon(iconName), QString::fromUtf8(name), {},
                                previewIcon(QStringLiteral("check_circle_outline"), successRole)));
  }
  return buildPreviewPage({QStringLiteral("Continuity Checker"), scrollingColumn(cards, 8)});
}

}  // namespace zelk
