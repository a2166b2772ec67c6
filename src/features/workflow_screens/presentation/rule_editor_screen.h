#pragma once
// Drafts an automation rule that runs one workflow on a project event. The
// rule goes to the save callback; nothing here stores it.
#include "automation/automation_rule.h"

#include <QWidget>

#include <functional>
#include <map>

class QLineEdit;
class QPushButton;

namespace zelk {

class Clock;

class RuleEditorScreen final : public QWidget {
  Q_OBJECT

 public:
  // `checks` must all hold for a draft to be saved; `clock` stamps the rule's
  // id and must outlive the screen.
  RuleEditorScreen(std::map<QString, bool> checks, std::function<void(const AutomationRule&)> onSave,
                   const Clock& clock, QWidget* parent = nullptr);

 private:
  bool complete() const;
  void save();

  std::map<QString, bool> m_checks;
  std::function<void(const AutomationRule&)> m_onSave;
  const Clock& m_clock;
  QLineEdit* m_workflow;
  QPushButton* m_save;
};

}  // namespace zelk
