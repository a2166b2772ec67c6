#pragma once
// The layout the game dashboard and the level editor share: a side list, a
// framed centre view and an inspector side by side from 1000 of available
// width, one scrolling list below that.
#include <QString>

#include <tuple>
#include <utility>
#include <vector>

class QWidget;

namespace zelk {

struct GameEditorSample {
  // The layouts are named name + "-wide" and name + "-narrow".
  const char* name;
  const char* title;
  // App-bar buttons: label, icon, filled. None has an action.
  std::vector<std::tuple<const char*, const char*, bool>> actions;
  const char* sideHeading;
  // Side entries: icon, label.
  std::vector<std::pair<const char*, const char*>> entries;
  const char* caption;
  // Inspector rows: label, value.
  std::vector<std::pair<const char*, const char*>> inspector;
};

// Installs the page of `sample` as the whole content of `screen`.
void installGameEditorPage(QWidget* screen, const GameEditorSample& sample);

}  // namespace zelk
