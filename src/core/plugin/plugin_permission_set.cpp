/*
 * Checks permission names one by one and collects their values in a set.
 */
#include "core/plugin/plugin_permission_set.h"

#include "core/errors.h"
#include "core/plugin/plugin_manifest_exception.h"

namespace zelk {

std::set<PluginPermission> PluginPermissionSet::validate(const QStringList& names) {
  std::set<PluginPermission> permissions;
  for (const QString& name : names) {
    try {
      permissions.insert(pluginPermissionFromName(name));
    } catch (const ArgumentError&) {
      // The lookup's ArgumentError becomes a manifest error, so a caller reading a manifest sees
      // the bad name as a fault of the manifest.
      throw PluginManifestException(QStringLiteral("unknown permission \"") + name + QLatin1Char('"'));
    }
  }
  return permissions;
}

}  // namespace zelk
