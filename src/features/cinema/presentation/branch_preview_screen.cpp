/*
 * Shows two fixed story choices as cards, each with its timeline impact, relationship change and
 * canon risk. The page is built from the constant table whenever the base class asks for it, so no
 * choice is stored or selected.
 */
#include "features/cinema/presentation/branch_preview_screen.h"

#include "design_system/zelk_card.h"
#include "shared/widgets/preview/preview_parts.h"

#include <QScrollArea>

namespace zelk {

namespace {

struct Choice {
  const char* name;
  const char* timelineImpact;
  const char* relationship;
  const char* canonRisk;
};
// The values are display text, not numbers: "+24" and "-31" are shown as written, sign included.
constexpr Choice kChoices[] = {{"Choice A", "MEDIUM", "+24", "LOW"}, {"Choice B", "HIGH", "-31", "HIGH"}};

QWidget* choiceCard(const Choice& choice) {
  const auto impact = [](const char* label, const char* value) {
    return labelValueRow(QString::fromUtf8(label), QString::fromUtf8(value));
  };
  return new ZelkCard(plainColumn({heading(QString::fromUtf8(choice.name)),
                                   impact("Timeline Impact", choice.timelineImpact),
                                   impact("Relationship", choice.relationship), impact("Canon Risk", choice.canonRisk)},
                                  4));
}

}  // namespace

BranchPreviewScreen::BranchPreviewScreen(ProviderContainer& providers, QWidget* parent)
    : CinemaPreviewScreen(providers, parent) {
  setObjectName(QStringLiteral("BranchPreviewScreen"));
  start();
}

QWidget* BranchPreviewScreen::buildPage() {
  std::vector<QWidget*> cards;
  // New cards are made on each call because the widgets belong to one page and the page is
  // replaced on a rebuild.
  for (const Choice& choice : kChoices) cards.push_back(choiceCard(choice));
  return buildPreviewPage({QStringLiteral("Branch Preview"), scrollingColumn(cards)});
}

}  // namespace zelk
