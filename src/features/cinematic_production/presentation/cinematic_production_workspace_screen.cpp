/*
 * Lays out an introduction, one card per production area and two action buttons. A BreakpointView
 * calls the builder lambda with a wide flag, which decides whether the cards form a row or a
 * column. The buttons run the callbacks given to the constructor, so this screen holds no
 * navigation or import logic of its own.
 */
#include "features/cinematic_production/presentation/cinematic_production_workspace_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_panes.h"
#include "shared/widgets/preview/preview_parts.h"
#include "shared/widgets/preview/preview_screen.h"
#include "shared/widgets/wrap_layout.h"

#include <QPushButton>
#include <QScrollArea>

namespace zelk {

namespace {

struct ProductionArea {
  const char* title;
  const char* description;
  const char* icon;
};
// The order here is the order of the cards on the page.
constexpr ProductionArea kAreas[] = {{"VFX", "States, behavior, keyframes", "auto_awesome"},
                                     {"Audio", "Dialogue, SFX, ambience, music", "graphic_eq"},
                                     {"Timeline", "Clips, automation, intent", "timeline"}};

// Stacks icon, title and description with a spacing of 8 and wraps them in a card. The text fields
// go through fromUtf8, so they must be UTF-8.
QWidget* productionCard(const ProductionArea& area) {
  return new ZelkCard(plainColumn({previewIcon(area.icon, accentRole, 28),
                                   heading(QString::fromUtf8(area.title), ZelkTextRole::titleLarge),
                                   bodyText(QString::fromUtf8(area.description), secondaryTextRole)},
                                  8));
}

QWidget* productionCards(bool wide) {
  std::vector<QWidget*> cards;
  for (const ProductionArea& area : kAreas) cards.push_back(productionCard(area));
  // The three equal weights go with the three entries of kAreas; adding an area means revisiting
  // this list.
  return wide ? plainRow(cards, {1, 1, 1}, 12, Qt::AlignTop) : plainColumn(cards);
}

}  // namespace

CinematicProductionWorkspaceScreen::CinematicProductionWorkspaceScreen(std::function<void()> importAudio,
                                                                       std::function<void()> openValidationCenter,
                                                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("CinematicProductionWorkspaceScreen"));
  // Both callbacks are captured by value, so the builder can still use them when it runs after the
  // constructor has returned.
  auto* body = new BreakpointView(720, [importAudio, openValidationCenter](bool wide) {
    QWidget* cards = productionCards(wide);
    // The object name tells which of the two layouts was built.
    cards->setObjectName(wide ? QStringLiteral("production-cards-row") : QStringLiteral("production-cards-stacked"));
    QPushButton* import = previewButton(QStringLiteral("Import Audio"), QStringLiteral("upload"),
                                        QStringLiteral("filled"), importAudio);
    import->setObjectName(QStringLiteral("production-import-audio"));
    QPushButton* validation = previewButton(QStringLiteral("Validation Center"), QStringLiteral("health_and_safety"),
                                            {}, openValidationCenter);
    validation->setObjectName(QStringLiteral("production-validation-center"));
    auto* buttons = new QWidget;
    // The layout is given its parent widget, so the buttons added below become children of that
    // widget.
    auto* wrap = new WrapLayout(12, 12, buttons);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(import);
    wrap->addWidget(validation);
    PreviewLabel* intro =
        bodyText(QStringLiteral("Manage VFX and audio as reusable production assets connected to scenes."));
    // The cast fixes the lambda's deduced return type as QWidget* instead of the type
    // scrollingColumn() returns.
    return static_cast<QWidget*>(scrollingColumn(
        {heading(QStringLiteral("Cinematic Production Database"), ZelkTextRole::headlineSmall), intro, cards, buttons},
        16));
  });
  installPreviewPage(this, {QStringLiteral("Cinematic Production"), body});
}

}  // namespace zelk
