#include "features/projects/domain/count_format.h"
#include "features/projects/domain/project_status_figure_texts.h"
#include "features/projects/domain/word_count.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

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
  for (const Case& c : cases) {
    EXPECT_EQ(countWords(c.text), c.words) << c.name;
    const QByteArray utf8 = c.text.toUtf8();
    EXPECT_EQ(countWords(std::string_view(utf8.constData(), utf8.size())), c.words) << c.name << " (UTF-8)";
  }
}

// Drafts are counted on their stored bytes; broken sequences must count as
// they do once converted, and never as the white space they resemble.
TEST(WordCountTest, StoredBytesCountAsTheirConvertedText) {
  using namespace std::string_view_literals;
  const std::string_view cases[] = {
      "a\xC0\xA0" "b"sv,                     // an overlong space
      "a\xE0\x80\xA0" "b"sv,                 // an overlong space in three bytes
      "a\xE2\x80 b"sv,                       // a sequence cut short before a space
      "a \x80 b\xBF"sv,                      // stray continuation bytes
      "x\xED\xA0\x80 y"sv,                   // an encoded surrogate
      "x\xF4\x90\x80\x80 y"sv,               // beyond the last plane
      "end \xE3\x80"sv,                      // cut short at the end
      "\xF0\x9F\x98\x80\xE3\x80\x80z"sv,     // four bytes, then an ideographic space
      "\xE2\x80\xA8\xC2\x85\xC2\xA0"sv,      // only separators
      "nul\0inside word"sv,
  };
  for (const std::string_view text : cases) {
    EXPECT_EQ(countWords(text), countWords(QString::fromUtf8(text.data(), text.size())))
        << QByteArray(text.data(), text.size()).toHex(' ').toStdString();
  }
}

// Long drafts are counted in blocks; a block boundary inside a sequence or a
// run of white space must not change the count.
TEST(WordCountTest, StoredBytesOfAnyMixCountAsTheirConvertedText) {
  const unsigned char alphabet[] = {' ',  '\t', '\n', '\r', 0x0B, 0x0C, 0x1F, 0x00, 'a',  'Z',  0x80,
                                    0x85, 0x9A, 0x9F, 0xA0, 0xA8, 0xBB, 0xBF, 0xC0, 0xC2, 0xC3, 0xE1,
                                    0xE2, 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const auto length = random() % 260;
    for (std::size_t i = 0; i < length; ++i) {
      text += static_cast<char>(random() % 3 == 0 ? 'w' : alphabet[random() % sizeof alphabet]);
    }
    ASSERT_EQ(countWords(std::string_view(text)), countWords(QString::fromUtf8(text.data(), qsizetype(text.size()))))
        << QByteArray::fromStdString(text).toHex(' ').toStdString();
  }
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

// A draft open in an editor counts as typed, in place of what is stored for
// it; a scene not read yet (made since) adds its typed words.
TEST(CountFormatTest, TheWordFigureCountsTheDraftsInEditorsAsTyped) {
  ProjectOverviewData data = ProjectOverviewData::counts(1, 3, 50, 4);
  data.sceneWords = {{QStringLiteral("s1"), 20}, {QStringLiteral("s2"), 30}};
  const struct {
    std::map<QString, std::int64_t> typed;
    const char* words;
  } cases[] = {
      {{}, "50 kata"},
      {{{QStringLiteral("s1"), 20}}, "50 kata"},
      {{{QStringLiteral("s1"), 25}}, "55 kata"},
      {{{QStringLiteral("s1"), 0}, {QStringLiteral("s2"), 31}}, "31 kata"},
      {{{QStringLiteral("s3"), 7}}, "57 kata"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(projectStatusFigureTexts(data, c.typed).at(2), QString::fromLatin1(c.words)) << c.words;
  }
}

}  // namespace
}  // namespace zelk
