#include "core/plugin/demo_plugin.h"

#include <nlohmann/json.hpp>

namespace zelk {

namespace {

// Built through the same reader as any other manifest, so the demo plugin
// is held to the same rules.
PluginManifest demoManifest() {
  Json json = Json::object();
  json["id"] = DemoPlugin::kId;
  json["name"] = "Demo Plugin";
  json["version"] = "1.0.0";
  json["author"] = "Zelk Talvenor";
  json["apiVersion"] = "1.0";
  json["capabilities"] = Json::array({"ui"});
  json["permissions"] = Json::array({"storage"});
  json["entrypoint"] = "builtin";
  return PluginManifest::fromJson(json);
}

}  // namespace

DemoPlugin::DemoPlugin() : m_manifest(demoManifest()) {}

}  // namespace zelk
