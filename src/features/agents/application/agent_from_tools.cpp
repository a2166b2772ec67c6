/*
 * Goes through the registry's tools once, puts the name of each read-only one into a group, then
 * turns every group into an agent with an id, a display name, a prompt and its tool names. The
 * groups live in two parallel lists, so one index must mean the same group in both.
 */
#include "features/agents/application/agent_from_tools.h"

#include "features/agents/application/tool_registry.h"

#include <algorithm>

namespace zelk::agent {

namespace {

// "files.read" gives "files"; a name without a full stop, or with one as its first character, has
// no prefix to use and falls into "tools".
QString groupKey(const QString& toolName) {
  const qsizetype dot = toolName.indexOf(QLatin1Char('.'));
  return dot > 0 ? toolName.left(dot) : QStringLiteral("tools");
}

// "my_files" becomes "My files assistant".
QString agentName(const QString& key) {
  QString rest = key.mid(1);
  rest.replace(QLatin1Char('_'), QLatin1Char(' '));
  return key.left(1).toUpper() + rest + QStringLiteral(" assistant");
}

}  // namespace

std::vector<AgentDefinition> AgentFromTools::derive(const ToolRegistry& registry) {
  QStringList keys;
  std::vector<QStringList> names;
  for (const AgentTool& tool : registry.descriptors()) {
    if (tool.risk != ToolRisk::readOnly) continue;
    const QString key = groupKey(tool.name);
    qsizetype index = keys.indexOf(key);
    // A new key and its empty name list are added together, which keeps the two lists in step.
    if (index < 0) {
      keys << key;
      names.emplace_back();
      index = keys.size() - 1;
    }
    names[static_cast<std::size_t>(index)] << tool.name;
  }
  std::vector<AgentDefinition> agents;
  agents.reserve(names.size());
  for (qsizetype i = 0; i < keys.size(); ++i) {
    const QString& key = keys[i];
    agents.push_back({QStringLiteral("mcp.") + key, agentName(key),
                      QStringLiteral("You answer using the ") + key +
                          QStringLiteral(" tools. Read what you need, cite the file or path you read, and say so "
                                         "plainly when a tool cannot answer the question."),
                      names[static_cast<std::size_t>(i)]});
  }
  // QString's operator< compares UTF-16 code units, so upper case sorts first.
  std::stable_sort(agents.begin(), agents.end(),
                   [](const AgentDefinition& a, const AgentDefinition& b) { return a.name < b.name; });
  return agents;
}

}  // namespace zelk::agent
