#include "core/errors.h"
#include "core/json/json.h"
#include "core/plugin/plugin_manifest.h"
#include "features/agents/domain/mcp_server_config.h"
#include "features/ai/data/provider_http.h"
#include "features/character/domain/character_trait_extractor.h"
#include "support/growth_ratio.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// Every text reads as nlohmann's own parser reads it: the same values with
// the same number types, and a FormatException where it refuses the text.
TEST(JsonReader, ReadsEveryTextAsNlohmannDoes) {
  const std::string deep = std::string(2000, '[') + "1" + std::string(2000, ']');
  const std::string longText = "\"" + std::string(3 << 20, 'x') + "\\n\"";
  const std::vector<std::string> texts = {
      // Taken.
      "{}", "[]", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n", R"({"z":1,"a":{"b":[true,false,null,{}]},"z":2})",
      "[0,-0,7,-7,3.5,-2.25,1e3,1E-2,2.5e+10,0.1e1,18446744073709551615,18446744073709551616,"
      "-9223372036854775808,-9223372036854775809,1e-400,123456789012345678901234567890]",
      R"("\"\\\/\b\f\n\r\t\u00e9\u0000\u20AC\ud83d\ude00")", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f\"",
      "\"\xf4\x8f\xbf\xbf\xee\x80\x80\xed\x9f\xbf\"", "\"x\"", "42", " true ", "null", "\xef\xbb\xbf{\"a\":1}",
      deep, longText,
      // Refused.
      "", " ", "{", "[", "{\"a\"}", "{\"a\":1,}", "[1,]", "[1 2]", "{\"a\":1 \"b\":2}", "[1]]", "{\"a\":1}x",
      "01", "-", "-01", "1.", ".5", "1e", "1e+", "+1", "1e400", "-1e400", "NaN", "tru", "nul", "falsey", "'a'",
      "\"abc", "\"a\x01z\"", "\"\x80\"", "\"\xc0\xaf\"", "\"\xc3\"", "\"\xe0\x80\xaf\"", "\"\xed\xa0\x80\"",
      "\"\xf0\x80\x80\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xf5\x80\x80\x80\"", "\"\xff\"", R"("\ud800")",
      R"("\udc00")", R"("\ud800\u0041")", R"("\ud800x")", R"("\x")", R"("\u12G4")", R"("\u12")", "\xef\xbb",
      std::string("[1,\0 2]", 7), std::string(1, '\0')};
  for (const std::string& text : texts) {
    const std::string shown = text.substr(0, 60);
    std::optional<Json> expected;
    try {
      expected = Json::parse(text);
    } catch (const nlohmann::json::exception&) {
    }
    if (!expected) {
      EXPECT_THROW(parseJson(text), FormatException) << shown;
      EXPECT_THROW(parseJson(QByteArray::fromStdString(text)), FormatException) << shown;
      continue;
    }
    Json read;
    ASSERT_NO_THROW(read = parseJson(QByteArray::fromStdString(text))) << shown;
    // CBOR tells a double from an integer and a negative from an unsigned.
    EXPECT_EQ(Json::to_cbor(read), Json::to_cbor(*expected)) << shown;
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
