/*
 * Pins down user-visible text and the numbers behind the height chart. The localisation tests
 * cover both the choice of language and the resulting strings, with English as the fallback. The
 * remaining tests compare build labels, height formatting and bar fractions with exact values,
 * including NaN, infinite and negative heights.
 */
#include "l10n/app_localizations.h"
#include "shared/build_identity.h"
#include "shared/scale_comparison_view.h"

#include <cmath>
#include <limits>

namespace zelk {
namespace {

TEST(AppLocalizations, IndonesianGetsItsTextsEveryOtherLocaleEnglish) {
  struct Case {
    const char* locale;
    const char* openProject;
  };
  // The legacy code "in" must still select Indonesian, while the closely related Malay "ms" must
  // fall back to English.
  const Case cases[] = {
      {"id", "Buka Proyek"},    {"id_ID", "Buka Proyek"}, {"in", "Buka Proyek"},
      {"en_GB", "Open Project"}, {"ms", "Open Project"},   {"de", "Open Project"},
      {"C", "Open Project"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppLocalizations(QLocale(QString::fromLatin1(c.locale))).openProject(), QString::fromUtf8(c.openProject))
        << c.locale;
  }
  const AppLocalizations en(QLocale(QStringLiteral("en")));
  const AppLocalizations id(QLocale(QStringLiteral("id")));
  EXPECT_EQ(QStringList({en.welcomeTitle(), en.createProject(), en.openProject(), en.exploreDemo()}),
            QStringList({"Welcome to Zelk Talvenor Studio", "Create Project", "Open Project", "Explore Demo"}));
  EXPECT_EQ(QStringList({id.welcomeTitle(), id.createProject(), id.openProject(), id.exploreDemo()}),
            QStringList({"Selamat datang di Zelk Talvenor Studio", "Buat Proyek", "Buka Proyek", "Jelajahi Demo"}));
}

TEST(AppLocalizations, SupportsEnglishAndIndonesianOnly) {
  const AppLocalizationsDelegate delegate;
  EXPECT_TRUE(delegate.isSupported(QLocale(QStringLiteral("id_ID"))));
  EXPECT_TRUE(delegate.isSupported(QLocale(QStringLiteral("en_US"))));
  EXPECT_FALSE(delegate.isSupported(QLocale(QStringLiteral("fr_FR"))));
  EXPECT_FALSE(delegate.shouldReload(delegate));
  EXPECT_EQ(delegate.load(QLocale(QStringLiteral("id"))).createProject(), QStringLiteral("Buat Proyek"));
  EXPECT_EQ(AppLocalizations::resolve(QLocale(QStringLiteral("id_ID"))).language(), QLocale::Indonesian);
  // Resolving is more lenient than isSupported: a locale without its own texts yields English
  // instead of a failure.
  EXPECT_EQ(AppLocalizations::resolve(QLocale(QStringLiteral("ms_MY"))).language(), QLocale::English);
}

TEST(BuildIdentity, LabelsJoinVersionCommitAndChannel) {
  // The bytes C2 B7 are the UTF-8 middle dot, hence fromUtf8. The space after \xB7 also ends the
  // escape; without it the "e" of the commit would be read as another hex digit.
  EXPECT_EQ(BuildIdentity::shortLabel(), QString::fromUtf8("v1.2.0-rc.3 \xC2\xB7 e1bf830"));
  EXPECT_EQ(BuildIdentity::diagnosticLabel(), QString::fromUtf8("v1.2.0-rc.3 \xC2\xB7 e1bf830 \xC2\xB7 rc"));
}

TEST(ScaleComparisonView, HeightsReadInCentimetresOrMetres) {
  struct Case {
    double height;
    const char* text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Metres start at 1000: 1250 / 100 gives "12.5 m", while 999.4 rounds to "999 cm". NaN fails
  // every ordered comparison, so a check written as height < 1000 would send it to metres instead
  // of the expected centimetres.
  const Case cases[] = {
      {185, "185 cm"},   {190, "190 cm"},      {999.4, "999 cm"}, {1000, "10.0 m"},
      {1250, "12.5 m"},  {0, "0 cm"},          {nan, "NaN cm"},   {inf, "Infinity m"},
      {-inf, "-Infinity cm"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleComparisonView::formatHeight(c.height), QString::fromLatin1(c.text));
}

TEST(ScaleComparisonView, BarsScaleAgainstTheTallestItem) {
  const QList<double> fractions = ScaleComparisonView::barFractions({{"Human", 185}, {"Asset", 190}});
  ASSERT_EQ(fractions.size(), 2);
  EXPECT_DOUBLE_EQ(fractions[0], 185.0 / 190.0);
  EXPECT_DOUBLE_EQ(fractions[1], 1.0);
  // Below 1 cm the scale stays at 1; odd heights never break the chart.
  EXPECT_EQ(ScaleComparisonView::barFractions({{"Tiny", 0.5}}), QList<double>({0.5}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN and -5 become 0 and leave the maximum at 100, so D still gets 50 / 100 = 0.5.
  EXPECT_EQ(ScaleComparisonView::barFractions({{"A", 100}, {"B", nan}, {"C", -5}, {"D", 50}}),
            QList<double>({1.0, 0.0, 0.0, 0.5}));

  ScaleComparisonView view({{"Human", 185}, {"Asset", 190}});
  view.resize(320, 240);
  // The bars must be findable by object name although the view is never shown.
  EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("scaleComparisonBars")), nullptr);
}

}  // namespace
}  // namespace zelk
