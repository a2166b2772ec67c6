/*
 * Shows a fixed table of animatic metrics as label and value rows. The base class calls buildPage
 * for the first page and again when the playing flag changes, and the rows come out the same each
 * time.
 */
#include "features/cinema/presentation/animatic_preview_screen.h"

#include "shared/widgets/preview/preview_parts.h"

#include <QScrollArea>

namespace zelk {

namespace {

constexpr TextPair kMetrics[] = {{"Pacing", "Balanced"},
                                                            {"Shot Duration", "3.2s avg"},
                                                            {"Dialogue Timing", "On beat"},
                                                            {"Camera Rhythm", "Smooth"},
                                                            {"Scene Length", "48s"}};

}  // namespace

AnimaticPreviewScreen::AnimaticPreviewScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("AnimaticPreviewScreen"));
  // Must run here, since a virtual call from the base constructor would not reach this buildPage.
  start();
}

QWidget* AnimaticPreviewScreen::buildPage() {
  return buildPreviewPage(
      {QStringLiteral("Animatic Preview"), scrollingColumn(labelValueRows(kMetrics, {.labelWidth = 140}))});
}

}  // namespace zelk
