/*
 * Reads a plugin manifest from JSON and writes it back. The small helpers tolerate wrong shapes by
 * reporting a field as absent; requiredText turns that absence into an exception, while textItems
 * turns it into an empty list. fromJson gathers the fields, checks the permissions and parses the
 * interface version before it constructs the object, so a rejected manifest leaves no half-filled
 * one behind.
 */
#include "core/plugin/plugin_manifest.h"

#include "core/plugin/plugin_manifest_exception.h"
#include "core/plugin/plugin_permission_set.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace zelk {

namespace {

std::optional<QString> textField(const Json& json, const char* key) {
  if (!json.is_object()) return std::nullopt;
  const auto found = json.find(key);
  // A value of another type counts as absent, so "version": 1 is reported as a missing "version".
  if (found == json.end() || !found->is_string()) return std::nullopt;
  return toQString(found->get<std::string>());
}

QString requiredText(const Json& json, const char* key, bool mayBeBlank) {
  std::optional<QString> text = textField(json, key);
  // Trimming serves the blank test alone; the text is returned with its surrounding spaces.
  if (!text || (!mayBeBlank && text->trimmed().isEmpty())) {
    throw PluginManifestException(QStringLiteral("missing \"") + QLatin1String(key) + QLatin1Char('"'));
  }
  return *text;
}

// Anything but a list counts as none, and only the text items of a list count.
QStringList textItems(const Json& json, const char* key) {
  QStringList items;
  if (!json.is_object()) return items;
  const auto found = json.find(key);
  if (found == json.end() || !found->is_array()) return items;
  for (const Json& item : *found) {
    if (item.is_string()) items.append(toQString(item.get<std::string>()));
  }
  return items;
}

Json textArray(const QStringList& texts) {
  // Starting from an explicit array makes an empty list come out as [] and not as null.
  Json array = Json::array();
  for (const QString& text : texts) array.push_back(toStd(text));
  return array;
}

}  // namespace

PluginManifest::PluginManifest(QString id, QString name, QString version, QString author,
                               PluginApiVersion apiVersion, QStringList capabilities, QStringList permissions,
                               QString entrypoint)
    : m_id(std::move(id)),
      m_name(std::move(name)),
      m_version(std::move(version)),
      m_author(std::move(author)),
      m_apiVersion(apiVersion),
      m_capabilities(std::move(capabilities)),
      m_permissions(std::move(permissions)),
      m_entrypoint(std::move(entrypoint)) {}

PluginManifest PluginManifest::fromJson(const Json& json) {
  QString id = requiredText(json, "id", false);
  QString name = requiredText(json, "name", false);
  QString version = requiredText(json, "version", false);
  // The author may be blank, but the key must still be there with a text value.
  QString author = requiredText(json, "author", true);
  // A blank version gets past this check and is refused by PluginApiVersion::parse, so it ends in
  // a FormatException and not in a PluginManifestException.
  const QString apiVersion = requiredText(json, "apiVersion", true);
  QString entrypoint = requiredText(json, "entrypoint", false);
  QStringList capabilities = textItems(json, "capabilities");
  QStringList permissions = textItems(json, "permissions");
  // Called for its exception alone: the returned set is dropped, and the names are stored with
  // their order and duplicates. It runs before the version is parsed, so a manifest with both
  // faults reports the permission.
  PluginPermissionSet::validate(permissions);
  return PluginManifest(std::move(id), std::move(name), std::move(version), std::move(author),
                        PluginApiVersion::parse(apiVersion), std::move(capabilities), std::move(permissions),
                        std::move(entrypoint));
}

Json PluginManifest::toJson() const {
  Json json = Json::object();
  json["id"] = toStd(m_id);
  json["name"] = toStd(m_name);
  json["version"] = toStd(m_version);
  json["author"] = toStd(m_author);
  json["apiVersion"] = toStd(m_apiVersion.toString());
  json["capabilities"] = textArray(m_capabilities);
  json["permissions"] = textArray(m_permissions);
  json["entrypoint"] = toStd(m_entrypoint);
  return json;
}

}  // namespace zelk
