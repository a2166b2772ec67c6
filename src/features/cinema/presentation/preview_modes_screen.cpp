/*
 * Shows a row of mode chips over a placeholder box. Choosing a chip stores its index and rebuilds
 * the page, and buildPage() reads that one index for both widgets, so chips and box agree after a
 * rebuild.
 */
#include "features/cinema/presentation/preview_modes_screen.h"

#include "shared/widgets/preview/preview_choice_chips.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QScrollArea>

namespace zelk {

namespace {

const QStringList kModes = {QStringLiteral("Storyboard"), QStringLiteral("Animatic"), QStringLiteral("Low Quality"),
                            QStringLiteral("Real-Time"), QStringLiteral("Final Preview")};

}  // namespace

PreviewModesScreen::PreviewModesScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("PreviewModesScreen"));
  start();
}

QWidget* PreviewModesScreen::buildPage() {
  auto* chips = new PreviewChoiceChips(kModes, m_selected, [this](int index) {
    // Stored before the rebuild, which would otherwise show the old choice.
    m_selected = index;
    rebuildPage();
  });
  chips->setObjectName(QStringLiteral("preview-mode-chips"));
  // at() needs an index from 0 to 4; index 1 gives "Animatic view".
  QWidget* box = placeholderBox(kModes.at(m_selected) + QStringLiteral(" view"));
  box->setObjectName(QStringLiteral("preview-mode-box"));
  box->setFixedHeight(260);
  return buildPreviewPage({QStringLiteral("Preview Modes"), scrollingColumn({chips, box}, 16)});
}

}  // namespace zelk
