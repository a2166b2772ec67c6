#pragma once
#include <QString>

namespace zelk {

enum class PluginPermission { storage, network, ui, commands, projectData };

// The value's name as manifests spell it, e.g. "projectData".
QString pluginPermissionName(PluginPermission permission);
// The permission whose name is exactly `name` (case-sensitive); throws
// ArgumentError ("unknown permission") for any other text.
PluginPermission pluginPermissionFromName(const QString& name);
// "PluginPermission." followed by the name.
QString toString(PluginPermission permission);

}  // namespace zelk
