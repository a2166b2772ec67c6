#pragma once
// An overview of automation rules and their metrics.
#include "automation/automation_rule.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <utility>
#include <vector>

namespace zelk {

class AutomationCenterScreen final : public QWidget {
  Q_OBJECT

 public:
  // Metrics are shown in the order given; a value that is not a text shows
  // its text form.
  AutomationCenterScreen(std::vector<AutomationRule> rules, std::vector<std::pair<QString, QVariant>> metrics,
                         QWidget* parent = nullptr);
};

}  // namespace zelk
