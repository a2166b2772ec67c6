#include "core/security/secret_scanner.h"

#include <QRegularExpression>

#include <vector>

namespace zelk {

namespace {

const std::vector<QRegularExpression>& patterns() {
  static const std::vector<QRegularExpression> compiled = [] {
    const char* const sources[] = {
        // Secret API key of the OpenAI-style services.
        R"(sk-[A-Za-z0-9]{8,})",
        // AWS long-term access key id.
        R"(AKIA[0-9A-Z]{16})",
        // GitHub classic personal access token.
        R"(ghp_[A-Za-z0-9]{20,})",
        // Slack bot, app, user, refresh and legacy tokens.
        R"(xox[baprs]-[A-Za-z0-9-]{10,})",
        // Begin line of a PEM private-key block, with or without algorithm or
        // ENCRYPTED words before the label.
        R"(-----BEGIN (?:[A-Z0-9]+ )*PRIVATE KEY-----)",
        // Google API key.
        R"(AIza[0-9A-Za-z_-]{35})",
        // Anthropic API key.
        R"(sk-ant-[A-Za-z0-9_-]{16,})",
        // Stripe secret key, live or test mode.
        R"(sk_(?:live|test)_[A-Za-z0-9]{10,})",
        // GitHub fine-grained personal access token.
        R"(github_pat_[A-Za-z0-9_]{20,})",
        // Slack incoming-webhook address.
        R"(https://hooks\.slack\.com/services/[A-Za-z0-9/+_-]{8,})",
        // JSON Web Token: the header segment starts with the encoding of '{"'.
        R"(eyJ[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})",
    };
    std::vector<QRegularExpression> list;
    for (const char* source : sources) {
      QRegularExpression expression(QString::fromLatin1(source));
      expression.optimize();
      list.push_back(std::move(expression));
    }
    return list;
  }();
  return compiled;
}

}  // namespace

QStringList SecretScanner::scan(const QString& text) const {
  QStringList findings;
  if (text.isEmpty()) return findings;
  for (const QRegularExpression& pattern : patterns()) {
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) findings.push_back(it.next().captured(0));
  }
  return findings;
}

}  // namespace zelk
