#include "core/errors.h"
#include "core/json/json.h"

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace zelk
