/*
 * Pins the stored JSON form of a project and the equality rules of its model, then the stored
 * names of the asset types. The project tests mostly start from one fully filled sample, which
 * they write out, read back, damage one key at a time or change through copyWith. Exact text
 * comparisons fix the key order, so a reordered or renamed key fails here even when the values
 * still read back.
 */
#include "core/domain/asset_type.h"
#include "core/domain/project_model.h"
#include "core/errors.h"

#include <QHash>

#include <nlohmann/json.hpp>

namespace zelk {
namespace {

// Each field is set, so a key lost in writing or reading changes the result. The times differ in
// precision: createdAt ends at 6 ms and is written as .006, while updatedAt adds 8 µs to its 7 ms
// and is written as .007008.
ProjectModel sample() {
  return ProjectModel({.id = "6f1c",
                       .name = "Aster Vale",
                       .description = "Dunia · utara",
                       .createdAt = DateTime::utcFromFields(2024, 1, 2, 3, 4, 5, 6),
                       .updatedAt = DateTime::utcFromFields(2024, 2, 3, 4, 5, 6, 7, 8),
                       .lastOpenedAt = DateTime::utcFromFields(2024, 3, 4),
                       .localPath = "/projects/6f1c.zelkproject",
                       .version = "1.2.0",
                       .thumbnailPath = "/projects/6f1c.zelkproject/cover-1.png",
                       .tags = {"noir", "north"}});
}

TEST(ProjectModel, JsonTextHasTheFixedKeyOrderAndReadsBackEqual) {
  const ProjectModel model = sample();
  EXPECT_EQ(toCompactJson(model.toJson()),
            R"({"id":"6f1c","name":"Aster Vale","description":"Dunia · utara",)"
            R"("createdAt":"2024-01-02T03:04:05.006Z","updatedAt":"2024-02-03T04:05:06.007008Z",)"
            R"("lastOpenedAt":"2024-03-04T00:00:00.000Z","localPath":"/projects/6f1c.zelkproject",)"
            R"("version":"1.2.0","thumbnailPath":"/projects/6f1c.zelkproject/cover-1.png","tags":["noir","north"]})");
  const ProjectModel back = ProjectModel::fromJson(model.toJson());
  EXPECT_EQ(back, model);
  EXPECT_EQ(qHash(back), qHash(model));

  // An empty copyWith changes nothing, so the copy differs from the model in localPath alone;
  // putting the path back restores equality.
  const ProjectModel bare = model.copyWith({}).copyWith({.localPath = "/elsewhere"});
  EXPECT_NE(bare, model);
  EXPECT_EQ(bare.copyWith({.localPath = model.localPath()}), model);
}

TEST(ProjectModel, OptionalKeysHaveDefaults) {
  const Json minimal = parseJson(std::string(
      R"({"id":"a","name":"A","localPath":"/p/a.zelkproject","createdAt":"2024-01-02T03:04:05.000Z",)"
      R"("updatedAt":"2024-01-02T03:04:05.000Z","lastOpenedAt":"2024-01-02T03:04:05.000Z","thumbnailPath":null})"));
  // description, version and tags are absent and thumbnailPath is null; writing the model back
  // fills in each of them, with null kept for the thumbnail.
  const ProjectModel model = ProjectModel::fromJson(minimal);
  EXPECT_EQ(model.description(), "");
  EXPECT_EQ(model.version(), "0.1.0");
  EXPECT_EQ(model.thumbnailPath(), std::nullopt);
  EXPECT_TRUE(model.tags().isEmpty());
  EXPECT_EQ(toCompactJson(model.toJson()),
            R"({"id":"a","name":"A","description":"","createdAt":"2024-01-02T03:04:05.000Z",)"
            R"("updatedAt":"2024-01-02T03:04:05.000Z","lastOpenedAt":"2024-01-02T03:04:05.000Z",)"
            R"("localPath":"/p/a.zelkproject","version":"0.1.0","thumbnailPath":null,"tags":[]})");
}

TEST(ProjectModel, UnreadableEntriesFail) {
  const std::vector<std::pair<const char*, Json>> damaged = {
      {"id missing", nullptr},
      {"name not a text", 5},
      {"createdAt not ISO", "yesterday"},
      {"tag not a text", Json::array({"a", 1})},
      {"tags not a list", "a"},
      {"version not a text", true},
  };
  // Paired with damaged by index, so both lists need the same order and length; "tags" appears
  // twice because two cases damage it.
  const char* keys[] = {"id", "name", "createdAt", "tags", "tags", "version"};
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    Json json = sample().toJson();
    // A null entry means that the key is removed rather than set to null.
    if (damaged[i].second.is_null()) {
      json.erase(keys[i]);
    } else {
      json[keys[i]] = damaged[i].second;
    }
    EXPECT_THROW(ProjectModel::fromJson(json), FormatException) << damaged[i].first;
  }
}

TEST(ProjectModel, EqualityFollowsEveryFieldAndTagOrder) {
  const ProjectModel model = sample();
  const ProjectModel swapped = ProjectModel::fromJson([&] {
    Json json = model.toJson();
    json["tags"] = Json::array({"north", "noir"});
    return json;
  }());
  EXPECT_NE(swapped, model);
  const DateTime later = DateTime::utcFromFields(2025, 1, 1);
  const ProjectModel touched = model.copyWith({.updatedAt = later});
  EXPECT_EQ(touched.updatedAt(), later);
  EXPECT_EQ(touched.copyWith({.updatedAt = model.updatedAt()}), model);
  // Same instant, but local instead of UTC: a different value.
  EXPECT_NE(model.copyWith({.updatedAt = model.updatedAt().toLocal()}), model);
}

TEST(AssetType, NamesAreStoredAndReadExactly) {
  const auto& all = allAssetTypes();
  ASSERT_EQ(all.size(), 23u);
  EXPECT_EQ(all.front(), AssetType::character);
  EXPECT_EQ(all.back(), AssetType::powerSystem);
  // The round trip catches a type without a name of its own: two types sharing one name could not
  // both read back.
  for (AssetType type : all) EXPECT_EQ(assetTypeFromName(assetTypeName(type)), type);
  EXPECT_EQ(assetTypeName(AssetType::soundEffect), "soundEffect");
  EXPECT_EQ(assetTypeName(AssetType::aiGeneration), "aiGeneration");
  EXPECT_EQ(assetTypeText(AssetType::powerSystem), "AssetType.powerSystem");
  for (const char* unknown : {"Character", "sound_effect", "", "powersystem"}) {
    EXPECT_EQ(assetTypeFromName(unknown), std::nullopt) << unknown;
  }
}

}  // namespace
}  // namespace zelk
