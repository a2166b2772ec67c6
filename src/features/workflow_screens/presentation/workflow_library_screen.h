#pragma once
// The registered workflow templates, each with a button that makes a
// definition from it (nothing keeps or runs the definition yet).
#include "workflow/workflow_template_registry.h"

#include <QWidget>

namespace zelk {

class WorkflowLibraryScreen final : public QWidget {
  Q_OBJECT

 public:
  explicit WorkflowLibraryScreen(WorkflowTemplateRegistry registry, QWidget* parent = nullptr);

 private:
  void instantiate(const QString& key) const;

  WorkflowTemplateRegistry m_registry;
};

}  // namespace zelk
