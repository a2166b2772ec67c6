/*
 * Lays out a page in two panes, one with the section list above a status line and one with a map
 * placeholder, all from fixed text.
 */
#include "features/world/presentation/world_simulation_workspace_screen.h"

#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"

namespace zelk {

namespace {

constexpr TextPair kSections[] = {{"dashboard", "Overview"},
                                  {"groups", "Population"},
                                  {"trending_up", "Economy"},
                                  {"flag", "Factions"},
                                  {"event", "Events"}};

// Day and speed are constant strings; no simulation state is read here.
QWidget* statusLine() {
  auto* speed = new PreviewLabel(QStringLiteral("100x"), ZelkTextRole::bodyMedium, secondaryTextRole);
  return plainRow({previewIcon(QStringLiteral("play_arrow")), bodyText(QStringLiteral("Day 421")), speed}, {0, 1, 0},
                  8);
}

}  // namespace

WorldSimulationWorkspaceScreen::WorldSimulationWorkspaceScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WorldSimulationWorkspaceScreen"));
  // Panes are passed as functions that build their widget for a given layout. The first ignores
  // the flag, while the map passes 0 when wide and 320 when narrow, so it must be built anew for
  // each form.
  BreakpointView* body = previewPanes(
      {QStringLiteral("world-simulation"), 900, 16},
      {{[](bool) { return plainColumn({iconRowColumn({}, kSections), statusLine()}, 20); }, 200},
       {[](bool wide) { return placeholderBox(QStringLiteral("World Map"), wide ? 0 : 320); }}});
  installPreviewPage(this, {QStringLiteral("World Simulation"), body});
}

}  // namespace zelk
