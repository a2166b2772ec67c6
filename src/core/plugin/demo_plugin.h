#pragma once
#include "core/plugin/plugin_manifest.h"

namespace zelk {

// The one built-in plugin. It exists only as a manifest: no plugin code is
// loaded or run anywhere.
class DemoPlugin {
 public:
  static constexpr const char* kId = "studio.zelktalvenor.demo";

  DemoPlugin();

  const PluginManifest& manifest() const { return m_manifest; }

 private:
  PluginManifest m_manifest;
};

}  // namespace zelk
