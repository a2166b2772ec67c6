#pragma once
#include "core/plugin/plugin_permission.h"

#include <QStringList>

#include <set>

namespace zelk {

class PluginPermissionSet {
 public:
  // The permissions the names denote, duplicates collapsed. Throws
  // PluginManifestException `unknown permission "<name>"` at the first name
  // that is not a permission.
  static std::set<PluginPermission> validate(const QStringList& names);
};

}  // namespace zelk
