/*
 * Lays out a page of option cards and cost rows with fixed text and no click handling. The
 * constructor takes its column from creatorPageColumn() and adds three optionSection() views,
 * whose builders make the cards and pass them through section() for a wide or narrow arrangement.
 * The cost rows go straight to section() in its narrow form, outside a ResponsiveView. The
 * constructor then finds those rows by the object name that infoRow() gave them, so the two must
 * agree on the prefix.
 */
#include "features/creator/presentation/ai_studio_screen.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "features/creator/presentation/creator_page.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/wrap_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace zelk {

namespace {

using Options = std::vector<std::pair<const char*, const char*>>;

// Returns a way to pick the colour, not a colour: the palette is supplied when the function is
// called.
PaletteColour lightAccent() {
  return [](const ZelkPalette& palette) { return palette.accentBright; };
}

PaletteColour surface() {
  return [](const ZelkPalette& palette) { return palette.surface; };
}

QWidget* optionCard(const char* label, const char* icon) {
  QWidget* card = roundedPanel(iconLabel(QString::fromUtf8(icon), 20, lightAccent(),
                                         sizedLabel(QString::fromUtf8(label), 14)),
                               surface(), true, 12, 12);
  card->setObjectName(QStringLiteral("ai-option-") + QString::fromUtf8(label));
  // One width for all the cards; otherwise each would follow its label, and "Ask" would come out
  // narrower than "Autonomous".
  card->setFixedWidth(180);
  return card;
}

QWidget* infoRow(const char* label, const char* value, const char* icon) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(new ZelkIconView(QString::fromUtf8(icon), 20, lightAccent(), row));
  // The stretch of 1 gives the label the spare width and so pushes the value to the right edge.
  line->addWidget(sizedLabel(QString::fromUtf8(label), 14), 1);
  line->addWidget(sizedLabel(QString::fromUtf8(value), 15, 600));
  QWidget* panel = roundedPanel(row, surface(), true, 12, 14);
  // The constructor searches for the "ai-info-" prefix to widen these rows, so a change here must
  // be made there too.
  panel->setObjectName(QStringLiteral("ai-info-") + QString::fromUtf8(label));
  return panel;
}

// The title, then the children wrapping side by side (wide) or one per line.
QWidget* section(const char* title, bool wide, const std::function<std::vector<QWidget*>()>& children) {
  // Made without a parent; the layout the box is later added to takes it over.
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(12);
  column->addWidget(sizedLabel(QString::fromUtf8(title), 18, 600));
  if (wide) {
    auto* row = new QWidget;
    auto* wrap = new WrapLayout(16, 16, row);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (QWidget* child : children()) wrap->addWidget(child);
    column->addWidget(row);
  } else {
    // Left alignment keeps a child at its own width instead of stretching it across the column.
    for (QWidget* child : children()) column->addWidget(child, 0, Qt::AlignLeft);
  }
  return box;
}

QWidget* optionSection(QWidget* screen, const char* title, Options options) {
  // Title and options are captured by value because the view can run the builder after this
  // function has returned. The copied pointers stay valid since the callers pass string literals.
  return new ResponsiveView(AiStudioScreen::kBreakpoint, [title, options](bool wide) {
    // Capturing by reference is enough here, as section() calls the function before it returns.
    return section(title, wide, [&options] {
      std::vector<QWidget*> cards;
      for (const auto& [label, icon] : options) cards.push_back(optionCard(label, icon));
      return cards;
    });
  }, screen);
}

}  // namespace

AiStudioScreen::AiStudioScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AiStudioScreen"));
  QVBoxLayout* column = creatorPageColumn(this, QStringLiteral("AI STUDIO"),
                                          QStringLiteral("Your personal AI: control level, context, actions and cost."));
  column->addWidget(optionSection(this, "AI Control Level", {{"Manual", "creator_touch_app"},
                                                       {"Assisted", "creator_assistant"},
                                                       {"Autonomous", "creator_auto_fix_high"}}));
  column->addWidget(optionSection(this, "Context Layers", {{"Global", "creator_public"},
                                                     {"Project", "creator_folder"},
                                                     {"Workspace", "creator_dashboard"},
                                                     {"Document", "creator_description"},
                                                     {"Selection", "creator_highlight_alt"}}));
  column->addWidget(optionSection(this, "Action Modes", {{"Ask", "creator_help_outline"},
                                                   {"Create", "creator_add_circle_outline"},
                                                   {"Edit", "creator_edit"},
                                                   {"Analyze", "creator_analytics"},
                                                   {"Plan", "creator_account_tree"},
                                                   {"Review", "creator_rate_review"},
                                                   {"Automate", "creator_auto_awesome"}}));
  QWidget* costGuard = section("Cost Guard", false, [] {
    return std::vector<QWidget*>{infoRow("Daily Limit", "1,000 credits", "creator_calendar_today"),
                                 infoRow("Model Budget", "Standard", "creator_tune")};
  });
  // The rows take the full width.
  for (QWidget* row : costGuard->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^ai-info-")))) {
    // An empty alignment clears the AlignLeft set in section(), letting the row fill the column.
    // The rows are found because adding them to the box's layout made them its children.
    costGuard->layout()->setAlignment(row, Qt::Alignment());
  }
  column->addWidget(costGuard);
}

}  // namespace zelk
