#pragma once
#include "core/errors.h"
#include "workflow/workflow_definition.h"

#include <QString>
#include <QStringList>

#include <map>

namespace zelk {

class WorkflowTemplateNotFound : public ZelkException {
 public:
  explicit WorkflowTemplateNotFound(QString templateId);
  QString typeName() const override { return QStringLiteral("WorkflowTemplateNotFound"); }
  const QString& templateId() const { return message(); }
};

// Workflow templates under keys "<template id>@<version>".
class WorkflowTemplateRegistry {
 public:
  explicit WorkflowTemplateRegistry(std::map<QString, WorkflowDefinition> templates = {});

  static QString keyFor(const QString& templateId, int version);

  // The keys in text order.
  QStringList templateIds() const;
  // A new definition with the template's name, version and steps and an
  // empty policy. Throws WorkflowTemplateNotFound.
  WorkflowDefinition instantiate(const QString& templateId, int version) const;

 private:
  std::map<QString, WorkflowDefinition> m_templates;
};

}  // namespace zelk
