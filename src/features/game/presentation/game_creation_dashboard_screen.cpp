/*
 * Shows a game editor page filled with fixed sample content, which the constructor hands to the
 * shared page installer.
 */
#include "features/game/presentation/game_creation_dashboard_screen.h"

#include "features/game/presentation/game_editor_page.h"

namespace zelk {

GameCreationDashboardScreen::GameCreationDashboardScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GameCreationDashboardScreen"));
  // Built once, when the first screen is made, and used again by later ones; being static, it
  // outlives the constructor call.
  static const GameEditorSample sample{"game-dashboard",
                                       "Game",
                                       {{"Play", "play_arrow", false}, {"Build", "build", true}},
                                       "World",
                                       {{"layers", "Levels"}, {"person", "Characters"}, {"flag", "Quests"}},
                                       "Game World",
                                       {{"Transform", "X: 0 Y: 0 Z: 0"}}};
  installGameEditorPage(this, sample);
}

}  // namespace zelk
