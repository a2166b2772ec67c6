#include "features/projects/domain/count_format.h"
#include "features/projects/domain/project_status_figure_texts.h"
#include "features/projects/domain/word_count.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(WordCountTest, CountsPiecesBetweenRunsOfWhiteSpace) {
  struct Case {
    const char* name;
    QString text;
    std::int64_t words;
  };
  const Case cases[] = {
      {"empty", QString(), 0},
      {"only white space", QStringLiteral(" \t\n \r\n "), 0},
      {"one word", QStringLiteral("word"), 1},
      {"two spaces and a line break", QStringLiteral("one  two\nthree"), 3},
      {"trimmed at both ends", QStringLiteral("\n\t  lead and trail  \n"), 3},
      {"tabs and carriage returns", QStringLiteral("a\tb\r\nc\fd\ve"), 5},
      {"punctuation stays in its piece", QStringLiteral("Wait... what?! -- no."), 4},
      {"accented and Indonesian text", QStringLiteral("Naïve café, kata-kata indah"), 4},
      {"no-break and ideographic spaces", QStringLiteral("satu\u00A0dua\u3000tiga\u2003empat"), 4},
      {"line and paragraph separators", QStringLiteral("one\u2028two\u2029three\u0085four"), 4},
      {"byte-order mark around the text", QStringLiteral("\uFEFFhello world\uFEFF"), 2},
      {"unspaced script is one piece", QStringLiteral("東京は晴れ"), 1},
      {"letters outside the basic plane", QStringLiteral("\U0001F600 \U0001D54F\U0001D54F"), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(countWords(c.text), c.words) << c.name;
}

TEST(CountFormatTest, GroupsDigitsByThreeFromTheRight) {
  struct Case {
    std::int64_t value;
    const char* count;
    const char* thousands;
  };
  for (const Case& c : {Case{0, "0", "0"}, Case{999, "999", "999"}, Case{1000, "1.000", "1,000"},
                        Case{12345, "12.345", "12,345"}, Case{1234567, "1.234.567", "1,234,567"},
                        Case{-1234, "-1.234", "-1,234"}}) {
    EXPECT_EQ(formatCount(c.value), QString::fromLatin1(c.count)) << c.value;
    EXPECT_EQ(formatThousands(c.value), QString::fromLatin1(c.thousands)) << c.value;
  }
}

TEST(CountFormatTest, StatusFiguresNameEachCountInOrder) {
  EXPECT_EQ(projectStatusFigureTexts(ProjectOverviewData::empty()),
            QStringList({"0 bab", "0 scene", "0 kata", "0 aset"}));
  ProjectOverviewData data;
  data.chapters = 12;
  data.scenes = 2000;
  data.words = 1234567;
  data.assets = 7;
  EXPECT_EQ(projectStatusFigureTexts(data), QStringList({"12 bab", "2.000 scene", "1.234.567 kata", "7 aset"}));
}

}  // namespace
}  // namespace zelk
