/*
 * Converts the sidebar preferences to and from versioned JSON, with one table of keys driving both
 * directions. Writing emits the current version with every table key, while reading checks the
 * version first and then decides key by key whether to demand a boolean or use the older default.
 * Any failed check rejects the whole document, so no partly read value gets out.
 */
#include "features/explorer/application/project_sidebar_module_preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelk {

namespace {

// The booleans each version added; a file must hold every key up to its own
// version.
struct VersionedKey {
  const char* key;
  int since;
  // Pointer to the member the key fills, so toJson and tryFromJson share one loop body for all
  // rows.
  bool ProjectSidebarModulePreferences::*field;
  bool olderValue;
};

// A row's `since` must not exceed kVersion: its key would be written, but every read would replace
// it with olderValue.
constexpr VersionedKey kVersionedKeys[] = {
    {"weapons", 2, &ProjectSidebarModulePreferences::weapons, false},
    {"storyItems", 3, &ProjectSidebarModulePreferences::storyItems, false},
    {"wardrobe", 4, &ProjectSidebarModulePreferences::wardrobe, true},
    {"creatures", 5, &ProjectSidebarModulePreferences::creatures, true},
    {"armor", 5, &ProjectSidebarModulePreferences::armor, true},
    {"accessories", 5, &ProjectSidebarModulePreferences::accessories, true},
};

std::optional<int> versionOf(const nlohmann::ordered_json& json) {
  const auto found = json.find("version");
  if (found == json.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  // The range is checked on the double before the cast, so a huge number cannot overflow int. 3.0
  // counts as version 3, while 2.5 is rejected.
  if (value != std::floor(value) || value < 1 || value > ProjectSidebarModulePreferences::kVersion) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool holdsBoolean(const nlohmann::ordered_json& json, const char* key) {
  const auto found = json.find(key);
  return found != json.end() && found->is_boolean();
}

}  // namespace

nlohmann::ordered_json ProjectSidebarModulePreferences::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["version"] = kVersion;
  json["factions"] = false;
  json["relationshipMap"] = false;
  for (const VersionedKey& key : kVersionedKeys) json[key.key] = this->*key.field;
  return json;
}

QByteArray ProjectSidebarModulePreferences::toFileText() const {
  return QByteArray::fromStdString(toJson().dump(2) + "\n");
}

std::optional<ProjectSidebarModulePreferences> ProjectSidebarModulePreferences::tryFromJson(
    const nlohmann::ordered_json& json) {
  if (!json.is_object()) return std::nullopt;
  const std::optional<int> version = versionOf(json);
  if (!version) return std::nullopt;
  // Required from version 1 on, though their values are not copied into the result.
  if (!holdsBoolean(json, "factions") || !holdsBoolean(json, "relationshipMap")) return std::nullopt;
  ProjectSidebarModulePreferences value;
  for (const VersionedKey& key : kVersionedKeys) {
    // A version 3 file must hold weapons and storyItems; wardrobe, creatures, armor and
    // accessories become true.
    if (*version < key.since) {
      value.*key.field = key.olderValue;
      continue;
    }
    if (!holdsBoolean(json, key.key)) return std::nullopt;
    value.*key.field = json.at(key.key).get<bool>();
  }
  return value;
}

}  // namespace zelk
