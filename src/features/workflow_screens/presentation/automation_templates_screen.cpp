/*
 * Lists fixed rule templates as tappable cards and turns a tapped one into a fresh AutomationRule.
 * The constructor lays out one card per table entry; a tap passes the entry's index to ruleAt,
 * which reads the same table and stamps an id from the clock. The result goes to the callback.
 */
#include "features/workflow_screens/presentation/automation_templates_screen.h"

#include "core/time/clock.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_palette.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <array>

namespace zelk {

namespace {

struct RuleTemplate {
  const char* title;
  WorkflowTriggerType trigger;
  const char* workflowId;
};

// An entry's position goes into the tile's object name and the rule id, so reordering the entries
// changes both.
constexpr std::array<RuleTemplate, 3> kTemplates{{
    {"Export after job completes", WorkflowTriggerType::jobEvent, "wf-export"},
    {"Backup at startup", WorkflowTriggerType::projectEvent, "wf-backup"},
    {"Thumbnail pipeline on import", WorkflowTriggerType::assetEvent, "wf-thumbnails"},
}};

}  // namespace

AutomationTemplatesScreen::AutomationTemplatesScreen(std::function<void(const AutomationRule&)> onSelect,
                                                     const Clock& clock, QWidget* parent)
    : QWidget(parent), m_onSelect(std::move(onSelect)), m_clock(clock) {
  setObjectName(QStringLiteral("AutomationTemplatesScreen"));
  QVBoxLayout* column = nullptr;
  QScrollArea* body = scrollingColumn(&column, 8, 4);
  body->setObjectName(QStringLiteral("template-list"));
  for (int index = 0; index < int(kTemplates.size()); ++index) {
    const RuleTemplate& entry = kTemplates[std::size_t(index)];
    QWidget* row = listRow(QStringLiteral("workflow_auto_awesome"),
                           [](const ZelkPalette& palette) { return palette.accentBright; },
                           QString::fromUtf8(entry.title),
                           QStringLiteral("creates workflow ") + QString::fromUtf8(entry.workflowId));
    // The tap gets an index, not a finished rule, so the rule's id carries the time of the tap.
    // Without a callback the tap does nothing.
    auto* tile = new ZelkCard(row, QMargins(0, 0, 0, 0), [this, index] {
      if (m_onSelect) m_onSelect(ruleAt(index));
    });
    tile->setObjectName(QStringLiteral("template-instantiate-%1").arg(index));
    column->addWidget(tile);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body);
}

AutomationRule AutomationTemplatesScreen::ruleAt(int index) const {
  // at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
  // as well.
  const RuleTemplate& entry = kTemplates.at(std::size_t(index));
  // Row 1 at 1700000000000 ms gets the id "tpl-1-1700000000000"; the index keeps different rows
  // apart within one millisecond.
  return AutomationRule{QStringLiteral("tpl-%1-%2").arg(index).arg(m_clock.now().millisecondsSinceEpoch()),
                        WorkflowTrigger{entry.trigger}, QString::fromUtf8(entry.workflowId), true};
}

}  // namespace zelk
