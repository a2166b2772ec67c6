/*
 * Lays out the cinema workspace as three panes, with two buttons that flip the shared playing
 * flag. A click goes through the base class to the controller, and the changed flag makes the base
 * class build the page again, buttons included.
 */
#include "features/cinema/presentation/cinema_workspace_screen.h"

#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QPushButton>

namespace zelk {

namespace {

// The first text of each pair is an icon name and the second is the label.
constexpr TextPair kProjectRail[] = {
    {"movie_outlined", "Shots"}, {"view_carousel_outlined", "Sequences"}, {"timeline_outlined", "Timeline"}};

}  // namespace

CinemaWorkspaceScreen::CinemaWorkspaceScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("CinemaWorkspaceScreen"));
  start();
}

QWidget* CinemaWorkspaceScreen::buildPage() {
  QPushButton* preview = previewButton(QStringLiteral("Preview"), QStringLiteral("play_arrow"), QStringLiteral("text"),
                                       [this] { togglePlayback(); });
  preview->setObjectName(QStringLiteral("cinema-preview"));
  // "Render" does what "Preview" does: nothing renders in the preview.
  QPushButton* render = previewButton(QStringLiteral("Render"), QStringLiteral("movie_filter"),
                                      QStringLiteral("filled"), [this] { togglePlayback(); });
  render->setObjectName(QStringLiteral("cinema-render"));
  // The panes are given as functions that make their widget when called with the wide flag. Only
  // the viewport uses it, passing 0 when wide and 320 otherwise; the project rail and the shot
  // details ignore it.
  BreakpointView* body = previewPanes(
      {QStringLiteral("cinema-workspace"), 1000, 16},
      {{[](bool) { return iconRowColumn(QStringLiteral("Project"), kProjectRail); }, 180},
       {[](bool wide) { return placeholderBox(QStringLiteral("Viewport"), wide ? 0 : 320); }},
       {[](bool) {
          return plainColumn({heading(QStringLiteral("Shot Details")), bodyText(QStringLiteral("Selected: Shot 001"))});
        },
        220}});
  return buildPreviewPage({QStringLiteral("Cinema"), body, {preview, render}});
}

}  // namespace zelk
