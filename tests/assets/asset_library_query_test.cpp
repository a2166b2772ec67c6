// The asset library's query language, the rule an asset passes by, paging
// of the results and the remembered layout.
#include "features/assets/application/asset_pagination_controller.h"
#include "features/assets/application/asset_view_preference_store.h"
#include "features/assets/domain/asset_search_query.h"
#include "support/async/blocking_wait.h"
#include "support/fake_preferences.h"
#include "support/growth_ratio.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace zelk::testing {
namespace {

// Checks the rules behind the library's search without a window or a database: how a query is
// parsed, which assets pass it, how results are paged and how the layout is stored. Assets are
// built in memory with lower-case copies of their texts, which the filter needs to match whatever
// the case. A filtered list is itself a valid source for the paging controller, and one test joins
// the two. Most checks are tables whose failures print the input.
SearchableAssetRef libraryAsset(QString name, AssetType kind, QString description = {}, bool favorite = false,
                                QStringList tags = {}) {
  SearchableAsset asset;
  // The id is a copy of the name and has to be taken before the name is moved from.
  asset.id = name;
  asset.name = std::move(name);
  asset.kind = kind;
  asset.description = std::move(description);
  asset.favorite = favorite;
  asset.foldedName = asset.name.toLower();
  asset.foldedDescription = asset.description.toLower();
  // The lower-case tags are made first, because the next line moves the originals away.
  for (const QString& tag : tags) asset.foldedTags << tag.toLower();
  asset.tags = std::move(tags);
  return std::make_shared<const SearchableAsset>(std::move(asset));
}

TEST(AssetQueryParserTest, TermsAreReadAsTheQueryLanguageSays) {
  using enum AssetType;
  // `text` is what is left as plain words once the recognised terms are taken out.
  struct Case {
    const char* input;
    const char* text;
    std::vector<AssetType> types;
    QStringList tags;
    bool favoritesOnly;
  };
  const Case cases[] = {
      {"TYPE:Weapon", "", {weapon}, {}, false},
      {"type: weapon", "", {weapon}, {}, false},
      {"type:dragonfly", "type:dragonfly", {}, {}, false},
      {"type: dragonfly", "", {}, {}, false},
      {"type:soundeffect", "", {soundEffect}, {}, false},
      {"favorite:TRUE", "", {}, {}, true},
      {"favorite:false", "", {}, {}, false},
      {"favorite:yes", "favorite:yes", {}, {}, false},
      {"favorite:", "favorite:", {}, {}, false},
      {":mask", ":mask", {}, {}, false},
      {"hero:mask", "hero:mask", {}, {}, false},
      {"lamp tag:", "lamp", {}, {}, false},
      {"lamp type:", "lamp", {}, {}, false},
      {"type:weapon type:armor type:Weapon", "", {weapon, armor}, {}, false},
      {"tag:Hero tag: Cloak tag:hero", "", {}, {"hero", "cloak"}, false},
      {"  Red\u3000 Sword\t ", "Red Sword", {}, {}, false},
      {"type:wea", "type:wea", {}, {}, false},
  };
  for (const Case& c : cases) {
    const AssetSearchQuery query = SearchQueryParser::parse(QString::fromUtf8(c.input));
    EXPECT_EQ(query.text, QString::fromUtf8(c.text)) << c.input;
    EXPECT_EQ(query.types, c.types) << c.input;
    EXPECT_EQ(query.tags, c.tags) << c.input;
    EXPECT_EQ(query.favoritesOnly, c.favoritesOnly) << c.input;
  }
}

TEST(AssetQueryParserTest, ManyTagTermsCostInStepWithTheirNumber) {
  // Every tag is different, t0, t1 and so on, so that dropping repeats cannot make the list
  // shorter.
  const auto tags = [](int count) {
    QString query;
    for (int i = 0; i < count; ++i) query += QStringLiteral("tag:t%1 ").arg(i);
    return query;
  };
  const QString small = tags(5'000);
  const QString large = tags(20'000);
  EXPECT_EQ(SearchQueryParser::parse(small).tags.size(), 5'000);
  // The large query has four times the terms. Cost in step with the number gives a ratio near 4,
  // and comparing each tag with all earlier ones would give about 16, so 8 separates the two with
  // room for noise.
  EXPECT_LT(growthRatio([&] { SearchQueryParser::parse(small); }, [&] { SearchQueryParser::parse(large); }), 8.0);
}

TEST(AssetQueryFilterTest, AnAssetPassesEveryConditionOrIsLeftOutInSourceOrder) {
  using enum AssetType;
  // "Sword, red" has both words of "red sword" but not the phrase, so it must fail that search.
  // Helm carries "type:dragonfly" in its description, which shows that an unknown type is looked
  // for as plain text.
  const SearchableAssetList source = {
      libraryAsset(QStringLiteral("The Red Sword"), weapon, QStringLiteral("Forged in ash"), true),
      libraryAsset(QStringLiteral("Sword, red"), weapon),
      libraryAsset(QStringLiteral("Plate"), armor, {}, false, {QStringLiteral("Hero")}),
      libraryAsset(QStringLiteral("Helm"), armor, QStringLiteral("type:dragonfly"), true, {QStringLiteral("HERO")}),
      libraryAsset(QStringLiteral("Lamp"), prop, {}, false, {QStringLiteral("Light source")}),
  };
  struct Case {
    const char* text;
    std::optional<AssetType> kindFilter;
    bool favoritesChip;
    const char* passing;
  };
  // Several types widen the result, as an asset has only one: weapon or armour gives four names.
  // Several tags narrow it: nothing has both hero and cloak. The kind filter applies on top of the
  // typed types, so armour cuts those four to two. A query of blanks sets no condition.
  const Case cases[] = {
      {"", std::nullopt, false, "The Red Sword|Sword, red|Plate|Helm|Lamp"},
      {"   ", armor, false, "Plate|Helm"},
      {"", std::nullopt, true, "The Red Sword|Helm"},
      {"red sword", std::nullopt, false, "The Red Sword"},
      {"RED Sword", std::nullopt, false, "The Red Sword"},
      {"ASH", std::nullopt, false, "The Red Sword"},
      {"type:weapon type:armor", std::nullopt, false, "The Red Sword|Sword, red|Plate|Helm"},
      {"type:weapon type:armor", armor, false, "Plate|Helm"},
      {"favorite:true", std::nullopt, false, "The Red Sword|Helm"},
      {"tag:hero", std::nullopt, false, "Plate|Helm"},
      {"tag:hero tag:cloak", std::nullopt, false, ""},
      {"source", std::nullopt, false, "Lamp"},
      {"type:dragonfly", std::nullopt, false, "Helm"},
      {"type: dragonfly", std::nullopt, false, "The Red Sword|Sword, red|Plate|Helm|Lamp"},
  };
  for (const Case& c : cases) {
    QStringList names;
    for (const SearchableAssetRef& asset : filterAssets(source, QString::fromUtf8(c.text), c.kindFilter,
                                                        c.favoritesChip)) {
      names << asset->name;
    }
    // Joining the names checks membership and order together. The bar is used because one of the
    // names contains a comma.
    EXPECT_EQ(names.join(QLatin1Char('|')), QString::fromUtf8(c.passing)) << c.text;
  }
}

SearchableAssetList numbered(int count, const QString& prefix = QStringLiteral("Item")) {
  SearchableAssetList list;
  for (int i = 0; i < count; ++i) list.push_back(libraryAsset(prefix + QString::number(i), AssetType::prop));
  return list;
}

TEST(AssetPagingTest, PagesGrowByEightyAndANewSourceStartsAgain) {
  AssetPaginationController paging;
  EXPECT_EQ(paging.visibleCount(), 0);
  EXPECT_FALSE(paging.hasMore());
  QSignalSpy notified(&paging, &AssetPaginationController::changed);

  paging.replaceSource(numbered(200));
  // A source with rows is expected to signal twice, while the empty one at the end of this test
  // signals once.
  EXPECT_EQ(notified.count(), 2);
  std::vector<int> shown{paging.visibleCount()};
  paging.loadMore();
  shown.push_back(paging.visibleCount());
  paging.loadMore();
  shown.push_back(paging.visibleCount());
  // 200 rows come as 80, 80 and a last page of 40. Each loadMore() adds one signal, which makes
  // four in all.
  EXPECT_EQ(shown, (std::vector<int>{80, 160, 200}));
  EXPECT_EQ(notified.count(), 4);
  EXPECT_FALSE(paging.hasMore());
  paging.loadMore();
  // With nothing left to load, a further call must stay silent.
  EXPECT_EQ(notified.count(), 4);
  EXPECT_EQ(paging.items().back()->name, QStringLiteral("Item199"));

  paging.replaceSource(numbered(50));
  EXPECT_EQ(paging.visibleCount(), 50);
  EXPECT_FALSE(paging.hasMore());

  paging.replaceSource(numbered(200));
  // Growing to 160 first makes the restart visible, since a count carried over would differ from
  // 80.
  paging.loadMore();
  ASSERT_EQ(paging.visibleCount(), 160);
  // "item1" matches Item1, Item10 to Item19 and Item100 to Item199, 111 in all. That is more than
  // a page, so a count of 80 shows a fresh first page and not merely a short list.
  paging.replaceSource(filterAssets(numbered(200), QStringLiteral("item1"), std::nullopt, false));
  EXPECT_EQ(paging.visibleCount(), 80);
  EXPECT_EQ(paging.items().front()->name, QStringLiteral("Item1"));

  notified.clear();
  paging.replaceSource({});
  EXPECT_EQ(notified.count(), 1);
  EXPECT_TRUE(paging.items().empty());
}

TEST(AssetViewPreferenceTest, OnlyAnExactNameIsTakenAndAChoiceIsStored) {
  // An unknown name, or one in the wrong case, gives no value at all rather than a default layout,
  // so the caller can tell that nothing usable was stored.
  const std::pair<std::optional<QString>, std::optional<AssetViewMode>> cases[] = {
      {std::nullopt, std::nullopt},
      {QStringLiteral("Grid"), std::nullopt},
      {QStringLiteral("tiles"), std::nullopt},
      {QStringLiteral("grid"), AssetViewMode::grid},
      {QStringLiteral("list"), AssetViewMode::list},
      {QStringLiteral("compact"), AssetViewMode::compact},
  };
  for (const auto& [stored, expected] : cases) {
    auto preferences = std::make_shared<FakePreferences>();
    if (stored) preferences->setString(QStringLiteral("asset_browser.view_mode"), *stored);
    KeyValueAssetViewPreferenceStore store(preferences);
    EXPECT_EQ(blockingWait(store.load()), expected) << stored.value_or(QStringLiteral("(none)")).toStdString();
  }
  auto preferences = std::make_shared<FakePreferences>();
  KeyValueAssetViewPreferenceStore store(preferences);
  blockingWait(store.save(AssetViewMode::compact));
  EXPECT_EQ(preferences->getString(QStringLiteral("asset_browser.view_mode")), QStringLiteral("compact"));
  // A second store over the same preferences reads the choice back, so it cannot come from
  // something the first store kept in memory.
  EXPECT_EQ(blockingWait(KeyValueAssetViewPreferenceStore(preferences).load()), AssetViewMode::compact);
  // A store without preferences is allowed, and loads as if nothing had been saved.
  EXPECT_EQ(blockingWait(KeyValueAssetViewPreferenceStore(nullptr).load()), std::nullopt);
}

}  // namespace
}  // namespace zelk::testing
