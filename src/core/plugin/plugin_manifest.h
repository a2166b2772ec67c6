#pragma once
#include "core/json/json.h"
#include "core/plugin/plugin_api_version.h"

#include <QString>
#include <QStringList>

namespace zelk {

// Describes an extension: who made it, which plugin interface version it was
// written against, what it contributes and which permissions it asks for.
// Texts are kept as read; permissions stay names, checked on reading.
class PluginManifest {
 public:
  PluginManifest(QString id, QString name, QString version, QString author, PluginApiVersion apiVersion,
                 QStringList capabilities, QStringList permissions, QString entrypoint);

  // Throws PluginManifestException for a missing or blank field or an unknown
  // permission, and FormatException for an "apiVersion" that is not
  // "major.minor".
  static PluginManifest fromJson(const Json& json);
  // Keys in field order, "apiVersion" as its text.
  Json toJson() const;

  const QString& id() const { return m_id; }
  const QString& name() const { return m_name; }
  const QString& version() const { return m_version; }
  const QString& author() const { return m_author; }
  const PluginApiVersion& apiVersion() const { return m_apiVersion; }
  const QStringList& capabilities() const { return m_capabilities; }
  const QStringList& permissions() const { return m_permissions; }
  const QString& entrypoint() const { return m_entrypoint; }

 private:
  QString m_id;
  QString m_name;
  QString m_version;
  QString m_author;
  PluginApiVersion m_apiVersion;
  QStringList m_capabilities;
  QStringList m_permissions;
  QString m_entrypoint;
};

}  // namespace zelk
