// The compiled-in capability catalogue: its matrix against a fixture written
// out by hand, the grouping by maturity, the counts and the search.
#include "features/content_capabilities/domain/content_capability_catalog.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// One line per module in catalogue order: the id, then the ten capabilities
// in declaration order as A (available), P (partial) or M (missing).
constexpr const char* kMatrix[] = {
    "story AAAPPPPPAP",          "character AAAPAPPPPM",        "world AAAPAAPPPM",
    "bible AAAAAAPPPP",          "timeline AAAPPPMPPM",         "assets APAAAPAPAP",
    "cinema AAPPPAAPPP",         "audio APAPPPAMAM",            "ai-output AAAPPPAPPM",
    "dialogue MMAMPAMMMM",       "plot-subplot PPMMPAMMMM",     "pacing-pov PMMMPAMMMM",
    "herbology-alchemy MMPAAAMPMM", "economy-travel MMMPPAMMMM", "culture-language MMPAAAMPMM",
    "production-cards APMMMMAMMM", "reader-annotations MMMMPMMMMP",
};

QString letters(const ContentModuleCapability& module) {
  QString row = module.id + QLatin1Char(' ');
  for (const ContentWorkflowCapability capability : kContentWorkflowCapabilities) {
    switch (module.state(capability)) {
      case ContentCapabilityState::available: row += QLatin1Char('A'); break;
      case ContentCapabilityState::partial: row += QLatin1Char('P'); break;
      case ContentCapabilityState::missing: row += QLatin1Char('M'); break;
    }
  }
  return row;
}

QStringList idsOf(const std::vector<ContentModuleCapability>& modules) {
  QStringList ids;
  for (const ContentModuleCapability& module : modules) ids << module.id;
  return ids;
}

const QStringList kAll = {"story", "character", "world", "bible", "timeline", "assets",
                          "cinema", "audio", "ai-output", "dialogue", "plot-subplot", "pacing-pov",
                          "herbology-alchemy", "economy-travel", "culture-language", "production-cards",
                          "reader-annotations"};
const QStringList kPartial = kAll.mid(0, 9);
const QStringList kDomainOnly = kAll.mid(9, 6);

TEST(ContentCapabilityCatalog, MatrixMatchesTheHandWrittenFixture) {
  QStringList expected;
  for (const char* line : kMatrix) expected << QString::fromLatin1(line);
  QStringList actual;
  for (const ContentModuleCapability& module : ContentCapabilityCatalog::modules()) actual << letters(module);
  EXPECT_EQ(actual, expected);
}

TEST(ContentCapabilityCatalog, GroupsEveryMaturityAndCountsVerdicts) {
  const auto grouped = ContentCapabilityCatalog::byMaturity();
  ASSERT_EQ(grouped.size(), 5u);
  std::vector<size_t> counts;
  for (const ContentModuleMaturity maturity : kContentModuleMaturities) counts.push_back(grouped.at(maturity).size());
  EXPECT_EQ(counts, (std::vector<size_t>{0, 9, 6, 1, 1}));
  EXPECT_EQ(idsOf(grouped.at(ContentModuleMaturity::partial)), kPartial);

  const struct {
    const char* id;
    int available;
    int partial;
  } cases[] = {{"bible", 6, 4}, {"reader-annotations", 0, 2}, {"dialogue", 2, 1}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.id);
    const auto& modules = ContentCapabilityCatalog::modules();
    const auto found = std::find_if(modules.begin(), modules.end(),
                                    [&](const ContentModuleCapability& m) { return m.id == QLatin1String(row.id); });
    ASSERT_NE(found, modules.end());
    EXPECT_EQ(found->availableCount(), row.available);
    EXPECT_EQ(found->partialCount(), row.partial);
  }
}

TEST(ContentCapabilityCatalog, SearchNormalisesTheQueryAndSkipsIdAndEvidence) {
  const struct {
    QString query;
    QStringList expected;
  } cases[] = {
      {QString(), kAll},
      {QStringLiteral("   "), kAll},
      {QStringLiteral("é"), kAll},
      {QStringLiteral("  (DIALOGUE)! "), {"dialogue"}},
      {QStringLiteral("import export"), kAll},
      {QStringLiteral("Import-Export"), kAll},
      {QStringLiteral("validasi"), kAll},
      // The id is not searched and no text holds the two words in a row.
      {QStringLiteral("ai-output"), {}},
      {QStringLiteral("partial"), kPartial},
      {QStringLiteral("domain"), kDomainOnly},
      {QStringLiteral("full"), {}},
      {QStringLiteral("canon"), {"character", "bible"}},
      {QStringLiteral("writing room"), {"pacing-pov"}},
      // Evidence folders are not searched either.
      {QStringLiteral("features"), {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.query.toStdString());
    EXPECT_EQ(idsOf(ContentCapabilityCatalog::search(row.query)), row.expected);
  }
}

TEST(ContentCapabilityCatalog, AccentedLettersSeparateWords) {
  EXPECT_EQ(ContentCapabilityCatalog::normalize(QStringLiteral("  Café--Noir & Co/2 ")), QStringLiteral("caf noir co 2"));
}

}  // namespace
}  // namespace zelk
