/*
 * Maps permissions to their names and back. The reverse lookup compares against
 * pluginPermissionName, so each spelling is written in one place.
 */
#include "core/plugin/plugin_permission.h"

#include "core/errors.h"

#include <array>

namespace zelk {

namespace {

// Lists the values by hand, and the compiler does not check that it is complete: a permission
// added to the enumeration but not here would be rejected as unknown by pluginPermissionFromName.
constexpr std::array kAllPermissions = {PluginPermission::storage, PluginPermission::network, PluginPermission::ui,
                                        PluginPermission::commands, PluginPermission::projectData};

}  // namespace

QString pluginPermissionName(PluginPermission permission) {
  switch (permission) {
    case PluginPermission::storage: return QStringLiteral("storage");
    case PluginPermission::network: return QStringLiteral("network");
    case PluginPermission::ui: return QStringLiteral("ui");
    case PluginPermission::commands: return QStringLiteral("commands");
    case PluginPermission::projectData: return QStringLiteral("projectData");
  }
  // Reached only by a number cast to the enumeration that matches none of its values.
  return {};
}

PluginPermission pluginPermissionFromName(const QString& name) {
  for (PluginPermission permission : kAllPermissions) {
    if (pluginPermissionName(permission) == name) return permission;
  }
  throw ArgumentError(QStringLiteral("Invalid argument (name): unknown permission: \"") + name + QLatin1Char('"'));
}

QString toString(PluginPermission permission) {
  return QStringLiteral("PluginPermission.") + pluginPermissionName(permission);
}

}  // namespace zelk
