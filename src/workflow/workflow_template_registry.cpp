/*
 * Keeps workflow templates in a sorted map under a key joining id and version, so each version is
 * an entry of its own and a lookup needs both. Callers get copies, so editing one leaves the
 * template as it was.
 */
#include "workflow/workflow_template_registry.h"

namespace zelk {

WorkflowTemplateNotFound::WorkflowTemplateNotFound(QString templateId) : ZelkException(std::move(templateId)) {}

WorkflowTemplateRegistry::WorkflowTemplateRegistry(std::map<QString, WorkflowDefinition> templates)
    : m_templates(std::move(templates)) {}

// For example, "build" and 2 give "build@2".
QString WorkflowTemplateRegistry::keyFor(const QString& templateId, int version) {
  return templateId + QLatin1Char('@') + QString::number(version);
}

QStringList WorkflowTemplateRegistry::templateIds() const {
  QStringList ids;
  for (const auto& entry : m_templates) ids.append(entry.first);
  return ids;
}

WorkflowDefinition WorkflowTemplateRegistry::instantiate(const QString& templateId, int version) const {
  const auto found = m_templates.find(keyFor(templateId, version));
  if (found == m_templates.end()) throw WorkflowTemplateNotFound(templateId);
  const WorkflowDefinition& source = found->second;
  // Copied field by field, so inputs and outputs, like the policy, keep their empty defaults
  // whatever the template holds.
  WorkflowDefinition definition;
  definition.name = source.name;
  definition.version = source.version;
  definition.steps = source.steps;
  return definition;
}

}  // namespace zelk
