#pragma once
// The user's MCP servers: one entry, its stored JSON form, the prefix of its
// tools' names, and the built-in presets.
#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk::agent {

struct McpServerConfig {
  QString id;
  QString label;
  // A bare name is looked up on PATH when the server starts.
  QString command;
  QStringList arguments;
  bool enabled = true;

  bool isRunnable() const { return !command.trimmed().isEmpty() && !label.trimmed().isEmpty(); }
  // The id lower-cased, every run of other characters than a-z and 0-9 made
  // one "_", "_" trimmed from the ends; "mcp" when nothing is left.
  QString prefix() const;

  // Members "id", "label", "command", "arguments", "enabled".
  Json toJson() const;
  // None when a member has another JSON type than the entry reads (a number
  // as "id", text as "enabled"): such an entry is skipped like a non-object.
  static std::optional<McpServerConfig> fromJson(const Json& object);

  bool operator==(const McpServerConfig&) const = default;
};

// The runnable entries of the stored text, in order; invalid JSON or a
// value that is not an array gives none.
std::vector<McpServerConfig> decodeMcpServers(const QString& text);
// The compact JSON array of the entries.
QString encodeMcpServers(const std::vector<McpServerConfig>& servers);

struct McpServerPreset {
  QString id;
  QString label;
  QString description;
  QString packageName;
  QStringList extraArguments;
  bool needsDirectory = false;
  // Shown on the preset's card only.
  int toolCount = 0;

  // "-y", the package, its extra arguments, and the folder when the preset
  // needs one and it is given and not empty.
  QStringList argumentsFor(const std::optional<QString>& directory) const;
  // Runs "npx" with those arguments; enabled.
  McpServerConfig toConfig(const std::optional<QString>& directory, const QString& id) const;
};

// Filesystem, Memory, Everything.
const std::vector<McpServerPreset>& mcpServerPresets();

}  // namespace zelk::agent
