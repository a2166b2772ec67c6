#include "core/diagnostics/secret_redactor.h"
#include "core/security/secret_scanner.h"
#include "support/growth_ratio.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <tuple>

namespace zelk {
namespace {

TEST(SecretScanner, ReportsPatternsInOrderWithDuplicates) {
  const QString jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJlMTIz";
  const QString text =
      "jwt " + jwt + " then github_pat_" + QString(22, 'A') + " and sk-abcdefgh1 then AKIA1234567890ABCDEFX "
      "-----BEGIN RSA PRIVATE KEY----- AIza" + QString(35, 'b') + " sk-ant-" + QString(16, 'c') +
      " sk_live_0123456789 ghp_" + QString(20, 'd') + " xoxb-123-456-7890 https://hooks.slack.com/services/T00/B00/XYZ"
      " again sk-abcdefgh1";
  const QStringList expected = {
      "sk-abcdefgh1",
      "sk-abcdefgh1",
      "AKIA1234567890ABCDEF",
      "ghp_" + QString(20, 'd'),
      "xoxb-123-456-7890",
      "-----BEGIN RSA PRIVATE KEY-----",
      "AIza" + QString(35, 'b'),
      "sk-ant-" + QString(16, 'c'),
      "sk_live_0123456789",
      "github_pat_" + QString(22, 'A'),
      "https://hooks.slack.com/services/T00/B00/XYZ",
      jwt,
  };
  EXPECT_EQ(SecretScanner().scan(text), expected);
}

TEST(SecretScanner, BoundariesOfEachFormat) {
  const std::vector<std::pair<QString, QStringList>> cases = {
      {"", {}},
      {"AIza" + QString(34, 'x'), {}},
      {"AIza" + QString(36, 'x'), {"AIza" + QString(35, 'x')}},
      {"-----BEGIN PRIVATE KEY-----", {"-----BEGIN PRIVATE KEY-----"}},
      {"-----BEGIN ENCRYPTED PRIVATE KEY-----", {"-----BEGIN ENCRYPTED PRIVATE KEY-----"}},
      {"-----BEGIN PUBLIC KEY-----", {}},
      {"eyJhbGciOiJIUzI1NiJ9.eyJzdWI.c2lnbmF0dXJlMTIz", {}},
      {"SK-ABCDEFGHIJ", {}},
      {"sk-short1", {}},
      {"xoxq-1234567890", {}},
      {"sk_prod_0123456789", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SecretScanner().scan(text), expected) << text.toStdString();
}

TEST(SecretScanner, WebTokensAndKeyLinesFollowTheirPatternsExactly) {
  const QString seg = "abcdefgh";
  const std::vector<std::pair<QString, QStringList>> cases = {
      {"eyJ" + seg + "." + seg + "." + seg, {"eyJ" + seg + "." + seg + "." + seg}},
      // A start inside a run: the run before it is not part of the token.
      {"xx_eyJ" + seg + "." + seg + "." + seg + ".tail", {"eyJ" + seg + "." + seg + "." + seg}},
      {"eyJabcdefg." + seg + "." + seg, {}},
      {"eyJ" + seg + "." + seg + ".abcdefg", {}},
      // The first run fails on its second segment; a later run holds a token.
      {"eyJ" + seg + ".bbb.eyJ" + seg + "." + seg + "." + seg, {"eyJ" + seg + "." + seg + "." + seg}},
      // Two tokens joined by a dot: the search goes on after the first.
      {"eyJ" + seg + "." + seg + "." + seg + ".eyJ" + seg + "." + seg + "." + seg,
       {"eyJ" + seg + "." + seg + "." + seg, "eyJ" + seg + "." + seg + "." + seg}},
      // Only the leftmost "eyJ" of a run that leaves 8 characters counts.
      {"eyJeyJeyJ" + seg + "." + seg + "." + seg, {"eyJeyJeyJ" + seg + "." + seg + "." + seg}},
      {"aaaaaaaaaaeyJabcdefg." + seg + "." + seg, {}},
      {QString("eyJ") + QChar(0x00e9) + seg + "." + seg + "." + seg, {}},
      {"-----BEGIN RSA PRIVATE KEY-----", {"-----BEGIN RSA PRIVATE KEY-----"}},
      {"------BEGIN PRIVATE KEY-----", {"-----BEGIN PRIVATE KEY-----"}},
      // "KEY " is a word of its own: the label is the last "PRIVATE KEY-----".
      {"-----BEGIN A B PRIVATE KEY PRIVATE KEY-----", {"-----BEGIN A B PRIVATE KEY PRIVATE KEY-----"}},
      {"-----BEGIN A B PRIVATE KEY PRIVATE-----", {}},
      {"-----BEGIN PRIVATE  KEY-----", {}},
      {"-----BEGIN -----BEGIN EC PRIVATE KEY-----", {"-----BEGIN EC PRIVATE KEY-----"}},
      {"-----BEGIN PRIVATE PRIVATE KEY----------BEGIN PRIVATE KEY-----",
       {"-----BEGIN PRIVATE PRIVATE KEY-----", "-----BEGIN PRIVATE KEY-----"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SecretScanner().scan(text), expected) << text.toStdString();
}

// The scanner as a plain list of regular expressions, searched one after
// the other: what every scan must agree with.
QStringList scanByExpressions(const QString& text) {
  static const QStringList sources = {
      R"(sk-[A-Za-z0-9]{8,})",
      R"(AKIA[0-9A-Z]{16})",
      R"(ghp_[A-Za-z0-9]{20,})",
      R"(xox[baprs]-[A-Za-z0-9-]{10,})",
      R"(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY-----)",
      R"(AIza[0-9A-Za-z_-]{35})",
      R"(sk-ant-[A-Za-z0-9_-]{16,})",
      R"(sk_(?:live|test)_[A-Za-z0-9]{10,})",
      R"(github_pat_[A-Za-z0-9_]{20,})",
      R"(https://hooks\.slack\.com/services/[A-Za-z0-9/+_-]{8,})",
      R"(eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})",
  };
  QStringList found;
  for (const QString& source : sources) {
    auto it = QRegularExpression(source).globalMatch(text);
    while (it.hasNext()) found.push_back(it.next().captured(0));
  }
  return found;
}

TEST(SecretScanner, AgreesWithThePlainExpressionsOnMixedText) {
  const QStringList pieces = {"eyJ", ".", "abcd", "AB12", "-", "_", " ", "\n", "PRIVATE ", "KEY-----",
                              "-----BEGIN ", "RSA ", "sk-", "ant-", "AKIA", "AIza", "xoxb-", "ghp_", "github_pat_",
                              "https://hooks.slack.com/services/", "sk_live_", "0123456789", "Z", "é"};
  QRandomGenerator random(20240102);
  for (int round = 0; round < 1500; ++round) {
    QString text;
    const int count = random.bounded(1, 40);
    for (int i = 0; i < count; ++i) text += pieces[random.bounded(pieces.size())];
    const QStringList expected = scanByExpressions(text);
    ASSERT_EQ(SecretScanner().scan(text), expected) << text.toStdString();
    std::vector<SecretMatch> matches = SecretScanner().matches(text);
    ASSERT_EQ(matches.size(), static_cast<std::size_t>(expected.size()));
    for (std::size_t i = 0; i < matches.size(); ++i) {
      EXPECT_EQ(text.mid(matches[i].start, matches[i].length), expected[static_cast<qsizetype>(i)]);
    }
  }
}

// Each case is one long text and how many characters from its start the
// single match spans (0: no match). Texts this long are not printed.
TEST(SecretScanner, LongRunsWithoutDotsAreScannedOnce) {
  const QString run = QString("eyJ").repeated(100'000);
  const QString words = "-----BEGIN " + QString("AB ").repeated(100'000);
  const std::vector<std::tuple<const char*, QString, qsizetype>> cases = {
      {"run of eyJ", run, 0},
      {"run of eyJ with two segments", run + ".abcdefgh.abcdefgh", run.size() + 18},
      {"second segment a run of eyJ", run + ".abcdefgh." + run, 2 * run.size() + 10},
      {"key words without a label", words, 0},
      // Too deep for a backtracking search, but a private-key line all the same.
      {"key words with a label", words + "PRIVATE KEY-----", words.size() + 16},
  };
  for (const auto& [label, text, length] : cases) {
    const std::vector<SecretMatch> found = SecretScanner().matches(text);
    const std::vector<SecretMatch> expected =
        length > 0 ? std::vector<SecretMatch>{{0, length}} : std::vector<SecretMatch>{};
    EXPECT_EQ(found.size(), expected.size()) << label;
    EXPECT_TRUE(found == expected) << label;
  }
}

// Text that a backtracking search, or a rule that looks ahead from every
// position, would take quadratic time over.
QString adversarialText(int kind, qsizetype chars) {
  QString text;
  text.reserve(chars + 128);
  for (int i = 0; text.size() < chars; ++i) {
    switch (kind) {
      case 0: text += QStringLiteral("eyJ"); break;
      case 1: text += i == 0 ? QStringLiteral("-----BEGIN ") : QStringLiteral("AB "); break;
      case 2: text += QStringLiteral("AKIA%1 ").arg(i, 16, 10, QLatin1Char('0')); break;
      case 3:
        text += QStringLiteral("password=p%1 {\"pass\":\"t%1\"} Bearer b%1 https://u:p@h/?pwd=c%1 --password x%1 "
                               "-u a:b%1 <password>q%1</password> %22pass%22%3A%22e%1%22\n")
                    .arg(i);
        break;
      case 4: text += i == 0 ? QStringLiteral("password=") : QStringLiteral("    x"); break;
    }
  }
  text.truncate(chars);
  return text;
}

// The scan and the redaction of four times the text take less than eight
// times as long, in the same run, for every kind of hostile text. The scan
// is fast, so it gets more text to keep clear of timer noise.
TEST(SecretScanner, ScanAndRedactionTimeGrowsLinearly) {
  constexpr qsizetype kScanChars = 256 << 10;
  constexpr qsizetype kRedactChars = 64 << 10;
  constexpr int kRepetitions = 5;
  for (int kind = 0; kind < 5; ++kind) {
    SCOPED_TRACE(kind);
    const QString scanSmall = adversarialText(kind, kScanChars);
    const QString scanLarge = adversarialText(kind, 4 * kScanChars);
    EXPECT_LT(testing::growthRatio([&] { SecretScanner().matches(scanSmall); },
                                   [&] { SecretScanner().matches(scanLarge); }, kRepetitions),
              8.0);
    const QString redactSmall = adversarialText(kind, kRedactChars);
    const QString redactLarge = adversarialText(kind, 4 * kRedactChars);
    EXPECT_LT(testing::growthRatio([&] { SecretRedactor::redact(redactSmall); },
                                   [&] { SecretRedactor::redact(redactLarge); }, kRepetitions),
              8.0);
  }
}

}  // namespace
}  // namespace zelk
