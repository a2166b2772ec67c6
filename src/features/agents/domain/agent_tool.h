#pragma once
// A tool an agent's model may ask to run, and what running it gives.
#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <qcoro/qcorotask.h>

namespace zelk::agent {

// Only read-only tools ever run without the user.
enum class ToolRisk { readOnly, write };

struct ToolResult {
  bool ok = false;
  // The output, or the error text when not ok.
  QString content;
};

// Takes the call's arguments (a JSON object as the model gave it).
using ToolExecutor = std::function<QCoro::Task<ToolResult>(Json arguments)>;

struct AgentTool {
  // MCP tools: "<server prefix>.<tool name>".
  QString name;
  QString description;
  // Every parameter is a required text value.
  QStringList requiredParameters;
  ToolRisk risk = ToolRisk::write;
  // Empty for tools that cannot run.
  ToolExecutor executor;
};

// `completed` and `approvalRequired` first; the chat loop treats the rest as
// failures.
enum class ToolInvocationStatus { completed, approvalRequired, unknownTool, failed };

struct ToolInvocationResult {
  ToolInvocationStatus status = ToolInvocationStatus::failed;
  QString output;
};

}  // namespace zelk::agent
