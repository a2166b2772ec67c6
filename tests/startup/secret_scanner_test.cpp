#include "core/security/secret_scanner.h"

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

}  // namespace
}  // namespace zelk
