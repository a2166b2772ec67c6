/*
 * Fixes what a plugin manifest must contain and the exact text of each refusal. A fresh valid
 * manifest is changed for each case and then parsed; the failure's text form is compared, so both
 * the exception type and its message count. Further tests cover the lenient reading of lists, the
 * written key order, the demo plugin's manifest, and the version and permission types on their
 * own.
 */
#include "core/errors.h"
#include "core/plugin/demo_plugin.h"
#include "core/plugin/plugin_descriptor.h"
#include "core/plugin/plugin_manifest.h"
#include "core/plugin/plugin_manifest_exception.h"
#include "core/plugin/plugin_permission_set.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <unordered_set>

namespace zelk {
namespace {

Json validManifest() {
  return Json::parse(R"({"id":"org.example.tiles","name":"Tiles","version":"0.3.1","author":"Tiles Team",)"
                     R"("apiVersion":"1.2","capabilities":["ui"],"permissions":["storage","network"],)"
                     R"("entrypoint":"tiles.main"})");
}

// One refusal or acceptance case. change edits a fresh valid manifest in place, and may even
// replace it as a whole, as the array case does.
struct ManifestCase {
  const char* label;
  std::function<void(Json&)> change;
  // The failure's text form, or empty when the manifest is accepted.
  QString failure;
};

TEST(PluginManifest, AcceptsOrRefusesWithTheExactMessage) {
  const std::vector<ManifestCase> cases = {
      {"valid", [](Json&) {}, ""},
      {"missing id", [](Json& j) { j.erase("id"); }, R"(PluginManifestException: missing "id")"},
      {"blank id", [](Json& j) { j["id"] = " \t "; }, R"(PluginManifestException: missing "id")"},
      {"id not text", [](Json& j) { j["id"] = 7; }, R"(PluginManifestException: missing "id")"},
      {"blank name", [](Json& j) { j["name"] = ""; }, R"(PluginManifestException: missing "name")"},
      {"missing version", [](Json& j) { j.erase("version"); }, R"(PluginManifestException: missing "version")"},
      {"empty author", [](Json& j) { j["author"] = ""; }, ""},
      {"missing author", [](Json& j) { j.erase("author"); }, R"(PluginManifestException: missing "author")"},
      {"apiVersion not text", [](Json& j) { j["apiVersion"] = 1; }, R"(PluginManifestException: missing "apiVersion")"},
      {"blank entrypoint", [](Json& j) { j["entrypoint"] = "  "; }, R"(PluginManifestException: missing "entrypoint")"},
      {"unknown permission", [](Json& j) { j["permissions"] = {"storage", "camera"}; },
       R"(PluginManifestException: unknown permission "camera")"},
      {"permission names are case-sensitive", [](Json& j) { j["permissions"] = {"Storage"}; },
       R"(PluginManifestException: unknown permission "Storage")"},
      {"one-part version", [](Json& j) { j["apiVersion"] = "1"; }, R"(FormatException: expected "major.minor")"},
      {"three-part version", [](Json& j) { j["apiVersion"] = "1.0.0"; }, R"(FormatException: expected "major.minor")"},
      {"version part not an integer", [](Json& j) { j["apiVersion"] = "1.x"; },
       "FormatException: expected integer major.minor"},
      {"empty version part", [](Json& j) { j["apiVersion"] = "1."; }, "FormatException: expected integer major.minor"},
      // Checks run in a fixed order: fields first, then permissions, then the version text.
      {"id checked before name", [](Json& j) { j.erase("id"); j.erase("name"); },
       R"(PluginManifestException: missing "id")"},
      {"permissions checked before version text", [](Json& j) { j["apiVersion"] = "1"; j["permissions"] = {"camera"}; },
       R"(PluginManifestException: unknown permission "camera")"},
      {"not an object", [](Json& j) { j = Json::array(); }, R"(PluginManifestException: missing "id")"},
  };
  for (const auto& c : cases) {
    Json json = validManifest();
    c.change(json);
    try {
      PluginManifest::fromJson(json);
      // Reached only when parsing succeeded, so a case that expects a failure is reported here.
      EXPECT_TRUE(c.failure.isEmpty()) << c.label << ": accepted";
    } catch (const ZelkException& error) {
      // The common base class catches the manifest's own exception as well as the FormatException
      // from the version text. A case expected to pass has an empty failure, so an exception there
      // fails this comparison.
      EXPECT_EQ(error.toString(), c.failure) << c.label;
    }
  }
}

TEST(PluginManifest, KeepsOnlyTextItemsOfLists) {
  Json json = validManifest();
  // The number and the null are dropped without an error, which leaves two capabilities.
  json["capabilities"] = Json::parse(R"(["ui", 3, null, "panels"])");
  // A text where a list belongs gives an empty list; it is not read as one permission, although
  // "storage" is a valid name.
  json["permissions"] = "storage";
  const PluginManifest manifest = PluginManifest::fromJson(json);
  EXPECT_EQ(manifest.capabilities(), QStringList({"ui", "panels"}));
  EXPECT_TRUE(manifest.permissions().isEmpty());

  json["capabilities"] = "ui";
  // A missing list is accepted like an empty one: permissions is optional, unlike the text fields.
  json.erase("permissions");
  EXPECT_TRUE(PluginManifest::fromJson(json).capabilities().isEmpty());
}

TEST(PluginManifest, WritesKeysInFieldOrder) {
  Json json = validManifest();
  json["author"] = "";
  // Unknown keys are ignored on reading, so "extra" is missing from the written text, while the
  // empty author is kept.
  json["extra"] = true;
  const std::string written = toCompactJson(PluginManifest::fromJson(json).toJson());
  EXPECT_EQ(written,
            R"({"id":"org.example.tiles","name":"Tiles","version":"0.3.1","author":"","apiVersion":"1.2",)"
            R"("capabilities":["ui"],"permissions":["storage","network"],"entrypoint":"tiles.main"})");
}

TEST(DemoPlugin, HasItsBuiltInManifest) {
  const DemoPlugin plugin;
  EXPECT_EQ(toCompactJson(plugin.manifest().toJson()),
            R"({"id":"studio.zelktalvenor.demo","name":"Demo Plugin","version":"1.0.0","author":"Zelk Talvenor",)"
            R"("apiVersion":"1.0","capabilities":["ui"],"permissions":["storage"],"entrypoint":"builtin"})");
  const PluginDescriptor descriptor{plugin.manifest(), PluginStatus::installed};
  EXPECT_EQ(descriptor.id(), "studio.zelktalvenor.demo");
  EXPECT_EQ(toString(descriptor.status), "PluginStatus.installed");
}

TEST(PluginApiVersion, OrdersByMajorThenMinor) {
  // Parts compare as numbers: 10 is above 9, though the text "2.10" sorts before "2.9".
  EXPECT_GT(PluginApiVersion::parse("2.10"), PluginApiVersion::parse("2.9"));
  EXPECT_LT(PluginApiVersion::parse("1.99"), PluginApiVersion::parse("2.0"));
  EXPECT_EQ(PluginApiVersion::parse("03.1"), (PluginApiVersion{3, 1}));
  EXPECT_EQ(PluginApiVersion::parse("3.01").toString(), "3.1");
  const std::unordered_set<PluginApiVersion> versions = {{1, 0}, PluginApiVersion::parse("1.0"), {0, 1}};
  // Two of the three entries are both 1.0 and collapse, which requires the hash to agree with
  // equality.
  EXPECT_EQ(versions.size(), 2u);
}

TEST(PluginApiVersion, EachPartMustBeTheWholeText) {
  // An empty optional marks a text that must be refused. A leading sign is accepted, so "-1.+2"
  // gives -1 and 2, but the spaces, tabs and line breaks in these cases are not trimmed away.
  const std::vector<std::pair<QString, std::optional<PluginApiVersion>>> cases = {
      {"1.0", PluginApiVersion{1, 0}},
      {"-1.+2", PluginApiVersion{-1, 2}},
      {"1.0\n", std::nullopt},
      {"1\n.0", std::nullopt},
      {"1.0 ", std::nullopt},
      {" 1.0", std::nullopt},
      {"1.\t0", std::nullopt},
      {"1.0\r\n", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    if (expected) {
      EXPECT_EQ(PluginApiVersion::parse(text), *expected) << text.toStdString();
      continue;
    }
    try {
      PluginApiVersion::parse(text);
      ADD_FAILURE() << text.toStdString() << ": accepted";
    } catch (const FormatException& error) {
      // Each refused text still splits into two parts at its dot, so the complaint is about the
      // integers and not the "major.minor" shape.
      EXPECT_EQ(error.message(), "expected integer major.minor") << text.toStdString();
    }
  }
}

TEST(PluginPermission, NamesAreExactAndDuplicatesCollapse) {
  EXPECT_EQ(pluginPermissionFromName("projectData"), PluginPermission::projectData);
  EXPECT_EQ(toString(PluginPermission::projectData), "PluginPermission.projectData");
  // Called directly, an unknown name raises ArgumentError; in a manifest the same mistake appears
  // as a PluginManifestException.
  EXPECT_THROW(pluginPermissionFromName("projectdata"), ArgumentError);
  EXPECT_EQ(PluginPermissionSet::validate({"ui", "storage", "ui"}),
            (std::set<PluginPermission>{PluginPermission::storage, PluginPermission::ui}));
}

}  // namespace
}  // namespace zelk
