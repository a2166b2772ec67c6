/*
 * Supplies the texts of the level editor and leaves the layout to installGameEditorPage.
 */
#include "features/game/presentation/level_editor_screen.h"

#include "features/game/presentation/game_editor_page.h"

namespace zelk {

LevelEditorScreen::LevelEditorScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LevelEditorScreen"));
  // Built once, on the first construction, and shared by later screens. Actions put the label
  // first, side entries the icon.
  static const GameEditorSample sample{
      "level-editor",
      "Level Editor",
      {{"Play", "play_arrow", true}},
      "Assets",
      {{"person", "Character"}, {"gavel", "Weapon"}, {"inventory", "Props"}, {"landscape", "Environment"}},
      "3D World",
      {{"Transform", "X: 0 Y: 0 Z: 0"}, {"Gameplay", "Enabled"}}};
  installGameEditorPage(this, sample);
}

}  // namespace zelk
