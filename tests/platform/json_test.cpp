#include "core/errors.h"
#include "core/json/json.h"
#include "core/plugin/plugin_manifest.h"
#include "features/agent/domain/mcp_server_config.h"
#include "features/ai/data/provider_http.h"
#include "features/character/domain/character_trait_extractor.h"
#include "support/growth_ratio.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace zelk {
namespace {

TEST(JsonWriter, DoublesKeepAFractionOrExponent) {
  const std::vector<std::pair<double, std::string>> cases = {
      {200.0, "200.0"},     {0.5, "0.5"},         {1e21, "1e+21"},   {1e20, "100000000000000000000.0"},
      {1e-7, "1e-7"},       {0.000001, "0.000001"}, {-0.0, "-0.0"},  {0.1 + 0.2, "0.30000000000000004"},
      {1.5e300, "1.5e+300"}, {-2.25, "-2.25"},     {123.456, "123.456"}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(formatDouble(value), expected) << expected;
}

TEST(JsonWriter, CompactAndPrettyForms) {
  Json value = Json::object();
  value["name"] = "Ksatria «Senja» — é";
  value["count"] = 3;
  value["ratio"] = 7.0;
  value["tags"] = Json::array();
  value["meta"] = Json::object();
  value["items"] = Json::array({1, Json::object({{"a", nullptr}}), true});
  value["quote"] = "line\n\"q\"\t\x01";

  EXPECT_EQ(toCompactJson(value),
            R"({"name":"Ksatria «Senja» — é","count":3,"ratio":7.0,"tags":[],"meta":{},)"
            R"("items":[1,{"a":null},true],"quote":"line\n\"q\"\t\u0001"})");
  EXPECT_EQ(toPrettyJson(value, true),
            "{\n"
            "  \"name\": \"Ksatria «Senja» — é\",\n"
            "  \"count\": 3,\n"
            "  \"ratio\": 7.0,\n"
            "  \"tags\": [],\n"
            "  \"meta\": {},\n"
            "  \"items\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": null\n"
            "    },\n"
            "    true\n"
            "  ],\n"
            "  \"quote\": \"line\\n\\\"q\\\"\\t\\u0001\"\n"
            "}\n");
  EXPECT_EQ(toPrettyJson(Json::array()), "[]");
}

TEST(JsonWriter, ParseKeepsKeyOrderAndReportsBadText) {
  const Json parsed = parseJson(QByteArray(R"({"z":1,"a":2.5,"m":"é"})"));
  EXPECT_EQ(toCompactJson(parsed), R"({"z":1,"a":2.5,"m":"é"})");
  EXPECT_THROW(parseJson(QByteArray("{\"a\":")), FormatException);
}

TEST(JsonReader, RepeatedKeysKeepTheirPlaceAndTheLastValueInSmallAndLargeObjects) {
  for (const int keys : {3, 40}) {
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += "\"k" + std::to_string(keys - i) + "\":" + std::to_string(i) + ",";
    text += "\"k2\":\"again\",\"k1\":{\"x\":[1,{\"y\":null}],\"x\":2}}";
    EXPECT_EQ(toCompactJson(parseJson(text)), toCompactJson(Json::parse(text))) << keys << " keys";
  }
}

// Text from a file, an archive, a server or a model may hold an object of
// any number of keys; each reader of such text takes time in step with it.
TEST(JsonReader, OutsideTextOfManyKeysReadsInLinearTime) {
  // An object of `count` distinct keys, as JSON members "k0":0,"k1":1,...
  const auto members = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\"key-" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    return text;
  };
  struct Reader {
    const char* kind;
    std::function<void(const std::string& members)> read;
  };
  const std::vector<Reader> readers = {
      {"a file", [](const std::string& m) { parseJson("{" + m + "\"end\":true}"); }},
      {"objects in a list",
       [](const std::string& m) { parseJson("[{" + m + "\"end\":1},{" + m + "\"end\":2}]"); }},
      {"a trait-extraction reply",
       [](const std::string& m) {
         CharacterTraitExtractor::parseProposals(
             QString::fromStdString("```json\n{" + m + "\"traits\":[],\"unknown\":[]}\n```"));
       }},
      {"a provider's error reply",
       [](const std::string& m) {
         providerErrorDetail(QString::fromStdString("{" + m + "\"error\":{\"message\":\"quota\"}}"));
       }},
      {"MCP server settings",
       [](const std::string& m) {
         agent::decodeMcpServers(QString::fromStdString("[{" + m + "\"id\":\"a\",\"label\":\"A\",\"command\":\"x\"}]"));
       }},
      {"a plugin manifest",
       [](const std::string& m) {
         try {
           PluginManifest::fromJson(parseJson("{" + m + "\"id\":\"p\"}"));
         } catch (const std::exception&) {
         }
       }},
  };
  const std::string small = members(5'000);
  const std::string large = members(20'000);
  for (const Reader& reader : readers) {
    const double ratio = testing::growthRatio([&] { reader.read(small); }, [&] { reader.read(large); });
    EXPECT_LT(ratio, 8.0) << reader.kind;
  }
}

}  // namespace
}  // namespace zelk
