#pragma once
// Three ready-made automation rules; tapping one drafts it and hands it to
// the selection callback.
#include "automation/automation_rule.h"

#include <QWidget>

#include <functional>

namespace zelk {

class Clock;

class AutomationTemplatesScreen final : public QWidget {
  Q_OBJECT

 public:
  // `clock` stamps the rule's id and must outlive the screen.
  AutomationTemplatesScreen(std::function<void(const AutomationRule&)> onSelect, const Clock& clock,
                            QWidget* parent = nullptr);

  // The rule the row at `index` (0 to 2) drafts now.
  AutomationRule ruleAt(int index) const;

 private:
  std::function<void(const AutomationRule&)> m_onSelect;
  const Clock& m_clock;
};

}  // namespace zelk
