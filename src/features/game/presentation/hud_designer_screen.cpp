/*
 * Builds a scrolling page from a fixed table, with one switch card per entry under a heading.
 */
#include "features/game/presentation/hud_designer_screen.h"

#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

#include <QScrollArea>

namespace zelk {

namespace {

// Label first, then icon name. The cards appear in this order.
constexpr std::pair<const char*, const char*> kElements[] = {
    {"Health", "favorite_border"}, {"Energy", "bolt"},   {"Ability", "auto_awesome"},
    {"Weapon", "gavel"},           {"Minimap", "map"},   {"Quest", "flag"},
    {"Interaction", "touch_app"},  {"Boss Health", "dangerous"}};

}  // namespace

HudDesignerScreen::HudDesignerScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HudDesignerScreen"));
  std::vector<QWidget*> rows{heading(QStringLiteral("HUD"), ZelkTextRole::headlineSmall)};
  for (const auto& [name, iconName] : kElements) {
    // The key is the prefix plus the unchanged label, so the last entry gives "hud-switch-Boss
    // Health", space included.
    rows.push_back(switchCard(iconName, QString::fromUtf8(name), true, QStringLiteral("hud-switch-") + name));
  }
  installPreviewPage(this, {QStringLiteral("HUD Designer"), scrollingColumn(rows, 8)});
}

}  // namespace zelk
