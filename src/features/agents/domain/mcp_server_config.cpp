/*
 * Turns the user's MCP server entries into stored JSON text and back, and makes new entries from
 * built-in presets. Decoding parses the text, hands each array element to fromJson and keeps the
 * results that are runnable, so a bad entry costs only itself and not the list. Encoding goes
 * through toJson and does not apply the runnable check. A preset becomes an ordinary entry through
 * toConfig, which keeps no link back to the preset.
 */
#include "features/agents/domain/mcp_server_config.h"

#include "core/errors.h"
#include "core/json/json.h"

#include <nlohmann/json.hpp>

namespace zelk::agent {

namespace {

// A text member: absent or null give the empty text, another type none.
std::optional<QString> textMember(const Json& object, const char* name) {
  const auto value = object.find(name);
  if (value == object.end() || value->is_null()) return QString();
  if (!value->is_string()) return std::nullopt;
  return toQString(value->get<std::string>());
}

}  // namespace

QString McpServerConfig::prefix() const {
  QString result;
  // A separator is only remembered here and written when the next plain character arrives. That
  // makes a run collapse to one "_" and leaves none at either end: "-My  Server!" gives
  // "my_server".
  bool separator = false;
  for (const QChar c : id.toLower()) {
    const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    if (plain) {
      if (separator && !result.isEmpty()) result += QLatin1Char('_');
      separator = false;
      result += c;
    } else {
      separator = true;
    }
  }
  return result.isEmpty() ? QStringLiteral("mcp") : result;
}

Json McpServerConfig::toJson() const {
  Json object = Json::object();
  object["id"] = toStd(id);
  object["label"] = toStd(label);
  object["command"] = toStd(command);
  Json list = Json::array();
  for (const QString& argument : arguments) list.push_back(toStd(argument));
  object["arguments"] = std::move(list);
  object["enabled"] = enabled;
  return object;
}

std::optional<McpServerConfig> McpServerConfig::fromJson(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const std::optional<QString> id = textMember(object, "id");
  const std::optional<QString> label = textMember(object, "label");
  const std::optional<QString> command = textMember(object, "command");
  if (!id || !label || !command) return std::nullopt;
  // The braces fill the members in declaration order, so reordering the struct would break this
  // line. Enabled starts as true, which leaves an entry stored without that member switched on.
  McpServerConfig config{*id, *label, *command, {}, true};
  if (const auto arguments = object.find("arguments"); arguments != object.end() && !arguments->is_null()) {
    if (!arguments->is_array()) return std::nullopt;
    for (const Json& argument : *arguments) {
      // An element that is not text is dropped and the others keep their order: ["-y", 5, "x"]
      // gives "-y" and "x".
      if (argument.is_string()) config.arguments << toQString(argument.get<std::string>());
    }
  }
  if (const auto enabled = object.find("enabled"); enabled != object.end() && !enabled->is_null()) {
    if (!enabled->is_boolean()) return std::nullopt;
    config.enabled = enabled->get<bool>();
  }
  return config;
}

std::vector<McpServerConfig> decodeMcpServers(const QString& text) {
  std::vector<McpServerConfig> servers;
  Json parsed;
  try {
    parsed = parseJson(toStd(text));
  } catch (const FormatException&) {
    return servers;
  }
  if (!parsed.is_array()) return servers;
  for (const Json& element : parsed) {
    std::optional<McpServerConfig> config = McpServerConfig::fromJson(element);
    // An entry with a blank command or label is left out here, so encoding the decoded list again
    // writes the text without it.
    if (config && config->isRunnable()) servers.push_back(std::move(*config));
  }
  return servers;
}

QString encodeMcpServers(const std::vector<McpServerConfig>& servers) {
  Json list = Json::array();
  for (const McpServerConfig& server : servers) list.push_back(server.toJson());
  return toQString(toCompactJson(list));
}

QStringList McpServerPreset::argumentsFor(const std::optional<QString>& directory) const {
  // "-y" keeps npx from stopping to ask before it installs the package. The filesystem preset with
  // the folder "/data" gives "-y", "@modelcontextprotocol/server-filesystem", "/data".
  QStringList arguments{QStringLiteral("-y"), packageName};
  arguments << extraArguments;
  if (needsDirectory && directory && !directory->isEmpty()) arguments << *directory;
  return arguments;
}

McpServerConfig McpServerPreset::toConfig(const std::optional<QString>& directory, const QString& newId) const {
  return {newId, label, QStringLiteral("npx"), argumentsFor(directory), true};
}

const std::vector<McpServerPreset>& mcpServerPresets() {
  // Built on the first call and shared by later ones, so callers may keep the reference. The
  // values follow the member order of McpServerPreset; the last two are needsDirectory and
  // toolCount.
  static const std::vector<McpServerPreset> presets{
      {QStringLiteral("filesystem"), QStringLiteral("Filesystem"),
       QStringLiteral("Read and write files in one folder you choose."),
       QStringLiteral("@modelcontextprotocol/server-filesystem"), {}, true, 14},
      {QStringLiteral("memory"), QStringLiteral("Memory"),
       QStringLiteral("A knowledge graph the agent can add to and query."),
       QStringLiteral("@modelcontextprotocol/server-memory"), {}, false, 9},
      {QStringLiteral("everything"), QStringLiteral("Everything"),
       QStringLiteral("The reference server: echo, env, headers and sample tools."),
       QStringLiteral("@modelcontextprotocol/server-everything"), {}, false, 16},
  };
  return presets;
}

}  // namespace zelk::agent
