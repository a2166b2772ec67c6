#pragma once
// An agent: instructions sent as the system prompt of its runs and the tools
// a run for it may offer and allow.
#include <QString>
#include <QStringList>

namespace zelk::agent {

struct AgentDefinition {
  QString id;
  QString name;
  QString instructions;
  // Registry order.
  QStringList toolNames;

  bool operator==(const AgentDefinition&) const = default;
};

}  // namespace zelk::agent
