#pragma once
#include "core/plugin/plugin_manifest.h"
#include "core/plugin/plugin_status.h"

namespace zelk {

// An installed plugin as the plugin manager lists it.
struct PluginDescriptor {
  PluginManifest manifest;
  PluginStatus status = PluginStatus::installed;

  const QString& id() const { return manifest.id(); }
};

}  // namespace zelk
