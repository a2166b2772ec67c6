#include "core/errors.h"
#include "core/json/json.h"
#include "core/plugin/plugin_manifest.h"
#include "features/agents/domain/mcp_server_config.h"
#include "features/ai/data/provider_http.h"
#include "features/character/domain/character_trait_extractor.h"
#include "support/growth_ratio.h"
#include "support/peak_heap.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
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
  const std::string deep = std::string(kMaxJsonDepth, '[') + "1" + std::string(kMaxJsonDepth, ']');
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

// Every copy, comparison and writing of a value recurses once per level: a
// text nested past the bound is refused while it is read, by either reader
// (a byte order mark sends the text to nlohmann's), without a crash.
TEST(JsonReader, NestingPastTheBoundIsRefusedWhileReading) {
  const auto nested = [](std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  const std::string bom = "\xef\xbb\xbf";
  const std::string refusal = "The JSON text nests deeper than 512 levels.";
  const struct {
    const char* kind;
    std::string text;
  } refused[] = {
      {"lists", nested(100'000, "[", "1", "]")},
      {"objects", nested(100'000, "{\"a\":", "1", "}")},
      {"lists and objects", nested(50'000, "[{\"k\":", "null", "}]")},
      {"an unclosed text", std::string(100'000, '[')},
      {"a server's request id", "{\"jsonrpc\":\"2.0\",\"id\":" + nested(100'000, "[", "", "]") + ",\"method\":\"x\"}"},
      {"a model's call arguments",
       R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"a","args":)" + nested(100'000, "{\"x\":", "0", "}") +
           "}}]}}]}"},
      {"a byte order mark first", bom + nested(100'000, "[", "1", "]")},
      {"one level past the bound", nested(kMaxJsonDepth + 1, "[", "", "]")},
      {"one level past, byte order mark first", bom + nested(kMaxJsonDepth + 1, "{\"a\":", "1", "}")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.kind);
    try {
      parseJson(c.text);
      ADD_FAILURE() << "read";
    } catch (const JsonLimitException& error) {
      EXPECT_EQ(error.message().toStdString(), refusal);
    }
    EXPECT_THROW(parseJson(QByteArray::fromStdString(c.text)), JsonLimitException);
    EXPECT_THROW(parseJson(std::string_view(c.text), std::size_t(1) << 30), JsonLimitException);
  }
  for (const std::string& text : {nested(kMaxJsonDepth, "[", "1", "]"), bom + nested(kMaxJsonDepth, "{\"a\":", "1", "}")}) {
    const Json read = parseJson(text);
    EXPECT_EQ(toCompactJson(read), text.substr(text.rfind(bom) == 0 ? bom.size() : 0));
  }
}

// Keys that share one hash under the standard library's hash of strings, as
// a server or a model could send them: sixteen bytes each, the first eight
// chosen, the last eight solved so that every key ends in the same state of
// the hash's rounds (libstdc++'s 64-bit MurmurHash2 with its fixed seed).
// Solutions are kept when all their bytes are ASCII, written as \u escapes
// where JSON needs them.
std::vector<std::string> keysSharingTheLibraryHash(int count) {
  constexpr std::uint64_t kMul = (std::uint64_t(0xc6a4a793) << 32) + 0x5bd1e995;
  constexpr std::uint64_t kSeed = 0xc70f6907;
  std::uint64_t inverse = kMul;
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  const auto shiftMix = [](std::uint64_t v) { return v ^ (v >> 47); };
  const auto mixBlock = [&](std::uint64_t block) { return shiftMix(block * kMul) * kMul; };
  const auto unmixBlock = [&](std::uint64_t mixed) { return shiftMix(mixed * inverse) * inverse; };
  const std::uint64_t start = kSeed ^ (16 * kMul);
  const std::uint64_t target = 0x0123456789abcdefULL;
  std::vector<std::string> keys;
  for (std::uint64_t n = 0; int(keys.size()) < count; ++n) {
    char first[9];
    std::snprintf(first, sizeof first, "%08llx", static_cast<unsigned long long>(n));
    std::uint64_t head = 0;
    std::memcpy(&head, first, 8);
    const std::uint64_t afterHead = (start ^ mixBlock(head)) * kMul;
    const std::uint64_t tail = unmixBlock((target * inverse) ^ afterHead);
    if ((tail & 0x8080808080808080ULL) != 0) continue;
    std::string key(first, 8);
    key.resize(16);
    std::memcpy(key.data() + 8, &tail, 8);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::string jsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

TEST(JsonReader, KeysMadeToCollideUnderTheLibraryHashReadInLinearTime) {
  const std::vector<std::string> keys = keysSharingTheLibraryHash(12'000);
  const std::size_t shared = std::hash<std::string>{}(keys.front());
  for (const std::string& key : keys) ASSERT_EQ(std::hash<std::string>{}(key), shared);
  const auto object = [&](std::size_t count) {
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) text += jsonString(keys[i]) + ":" + std::to_string(i) + ",";
    return text + jsonString(keys.front()) + ":\"last\"}";
  };
  const std::string small = object(3'000);
  const std::string large = object(12'000);
  const Json read = parseJson(large);
  ASSERT_EQ(read.size(), 12'000u);
  EXPECT_EQ(read.at(keys.front()), "last");
  EXPECT_EQ(read.at(keys.back()), 11'999);
  const double ratio = testing::growthRatio([&] { parseJson(small); }, [&] { parseJson(large); });
  EXPECT_LT(ratio, 8.0);
}

// A text of n bytes that would build a value of many times n in memory is
// refused under a budget; text, however long, costs about its length.
TEST(JsonReader, AValueLargerThanItsBudgetIsRefused) {
  constexpr std::size_t kBudget = 4 << 20;
  std::string emptyObjects = "[";
  for (int i = 0; i < 400'000; ++i) emptyObjects += "{},";
  emptyObjects += "{}]";
  std::string numbers = "[";
  for (int i = 0; i < 600'000; ++i) numbers += "0,";
  numbers += "0]";
  std::string manyKeys = "{";
  for (int i = 0; i < 200'000; ++i) manyKeys += "\"" + std::to_string(i) + "\":0,";
  manyKeys += "\"end\":0}";
  const std::string longText = "{\"data\":\"" + std::string(kBudget - 4096, 'A') + "\"}";
  const std::string bom = "\xef\xbb\xbf";
  for (const std::string& text : {emptyObjects, numbers, manyKeys, bom + emptyObjects}) {
    SCOPED_TRACE(text.substr(0, 20));
    try {
      parseJson(std::string_view(text), kBudget);
      ADD_FAILURE() << "read";
    } catch (const JsonLimitException& error) {
      EXPECT_EQ(error.message(),
                QStringLiteral("The JSON text holds more values than its length allows (over 4194304 bytes of memory)."));
    }
    EXPECT_NO_THROW(parseJson(text));
  }
  EXPECT_EQ(parseJson(std::string_view(longText), kBudget).at("data").get_ref<const std::string&>().size(),
            kBudget - 4096);
}

// An object large enough for a key index holds it only while it is read:
// 2,000 such objects fit a budget that their values fit, though not their
// values and every index they ever had.
TEST(JsonReader, ABudgetCountsTheKeyIndexOnlyOfObjectsStillOpen) {
  std::string rows = "[";
  for (int row = 0; row < 2'000; ++row) {
    rows += row == 0 ? "{" : ",{";
    for (int key = 0; key < 17; ++key) rows += (key == 0 ? "\"k" : ",\"k") + std::to_string(key) + "\":0";
    rows += "}";
  }
  rows += "]";
  const Json read = parseJson(std::string_view(rows), std::size_t(4'000'000));
  ASSERT_EQ(read.size(), 2'000u);
  EXPECT_EQ(read.back().size(), 17u);
}

// The budget holds for what the program really asks of the allocator, from
// the first byte read to the last block freed: lists of a million values
// (whose drop moves them all onto a list of nlohmann's own), lists nested
// in lists and objects, rows, and objects with a key index. Each is read
// under a budget just above the count it reports and again just below it.
TEST(JsonReader, WhatReadingAndDroppingAValueTakesStaysWithinItsBudget) {
  const auto list = [](std::size_t count, const std::function<std::string(std::size_t)>& item) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + item(i);
    return text + "]";
  };
  const std::string emptyObjects = list(1'000'000, [](std::size_t) { return "{}"; });
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"numbers", list(1'000'000, [](std::size_t) { return "7"; })},
      {"empty objects in a reply", R"({"jsonrpc":"2.0","id":1,"result":{"content":)" + emptyObjects + "}}"},
      {"nested lists", list(300'000, [](std::size_t i) { return "[" + std::to_string(i) + ",[1,[]]]"; })},
      {"rows", list(100'000, [](std::size_t i) {
         return R"({"id":)" + std::to_string(i) + R"(,"name":"row )" + std::to_string(i) + R"(","done":false})";
       })},
      {"indexed objects", list(2'000, [](std::size_t) {
         std::string object = "{";
         for (int key = 0; key < 40; ++key) object += (key == 0 ? "\"k" : ",\"k") + std::to_string(key) + "\":\"value\"";
         return object + "}";
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JsonValueCost cost;
    const std::optional<std::size_t> peak =
        testing::peakHeapGrowth([&] { parseJson(std::string_view(c.text), std::size_t(-1), &cost); });
    EXPECT_GT(cost.valueBytes, c.text.size());
    EXPECT_GE(cost.peakBytes, cost.valueBytes);
    if (peak) {
      EXPECT_LE(*peak, cost.peakBytes);
    }
    EXPECT_NO_THROW(parseJson(std::string_view(c.text), cost.peakBytes));
    JsonValueCost refused;
    const std::optional<std::size_t> refusedPeak = testing::peakHeapGrowth([&] {
      EXPECT_THROW(parseJson(std::string_view(c.text), cost.peakBytes - 1, &refused), JsonLimitException);
    });
    if (refusedPeak) {
      EXPECT_LE(*refusedPeak, cost.peakBytes - 1);
    }
  }
}

}  // namespace
}  // namespace zelk
