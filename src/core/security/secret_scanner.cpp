#include "core/security/secret_scanner.h"

#include <QRegularExpression>

#include <variant>

namespace zelk {

namespace {

bool isAsciiUpperOrDigit(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

bool isBase64UrlChar(QChar c) {
  return (c >= u'a' && c <= u'z') || isAsciiUpperOrDigit(c) || c == u'_' || c == u'-';
}

// The begin line of a PEM private-key block: "-----BEGIN ", any number of
// upper-case words each followed by one blank, "PRIVATE KEY-----". The words
// cannot hold a hyphen, so a match can only end where the run of words after
// its "-----BEGIN " ends with "PRIVATE " followed by "KEY-----"; the runs of
// two starts never overlap, which keeps the search linear.
void findPrivateKeyLines(const QString& text, std::vector<SecretMatch>& out) {
  static const QString begin = QStringLiteral("-----BEGIN ");
  static const QString label = QStringLiteral("PRIVATE ");
  static const QString close = QStringLiteral("KEY-----");
  const qsizetype size = text.size();
  qsizetype from = 0;
  while (true) {
    const qsizetype start = text.indexOf(begin, from);
    if (start < 0) return;
    qsizetype word = start + begin.size();
    qsizetype lastWord = -1;
    while (true) {
      qsizetype end = word;
      while (end < size && isAsciiUpperOrDigit(text[end])) ++end;
      if (end == word || end >= size || text[end] != u' ') break;
      lastWord = word;
      word = end + 1;
    }
    // `word` is where the run of "WORD " groups stops.
    if (lastWord >= 0 && word - lastWord == label.size() &&
        QStringView(text).sliced(lastWord, label.size()) == label &&
        QStringView(text).sliced(word).startsWith(close)) {
      const qsizetype end = word + close.size();
      out.push_back({start, end - start});
      from = end;
    } else {
      from = start + 1;
    }
  }
}

// Three dot-joined Base64url segments, the first starting with "eyJ" and 8
// more characters, the others with at least 8 each. Every segment is a
// maximal run of Base64url characters (a dot is not one), so all candidate
// starts inside one run share the same segment ends: each run is judged once
// and the search stays linear however many "eyJ" it holds.
void findWebTokens(const QString& text, std::vector<SecretMatch>& out) {
  const qsizetype size = text.size();
  const auto runEnd = [&](qsizetype from) {
    while (from < size && isBase64UrlChar(text[from])) ++from;
    return from;
  };
  // The end of "<dot><8 or more><dot><8 or more>" starting at `dot`, or -1.
  const auto tailEnd = [&](qsizetype dot) -> qsizetype {
    qsizetype at = dot;
    for (int segment = 0; segment < 2; ++segment) {
      if (at >= size || text[at] != u'.') return -1;
      const qsizetype end = runEnd(at + 1);
      if (end - (at + 1) < 8) return -1;
      at = end;
    }
    return at;
  };
  qsizetype position = 0;
  while (position < size) {
    if (!isBase64UrlChar(text[position])) {
      ++position;
      continue;
    }
    const qsizetype end = runEnd(position);
    // A start needs "eyJ" and 8 more characters before the run ends.
    const qsizetype lastStart = end - 11;
    const qsizetype tail = lastStart >= position ? tailEnd(end) : -1;
    if (tail >= 0) {
      const qsizetype start = QStringView(text).sliced(position, end - position).indexOf(u"eyJ");
      if (start >= 0 && position + start <= lastStart) {
        out.push_back({position + start, tail - (position + start)});
        position = tail;
        continue;
      }
    }
    position = end;
  }
}

using Finder = void (*)(const QString&, std::vector<SecretMatch>&);
using Pattern = std::variant<QRegularExpression, Finder>;

const std::vector<Pattern>& patterns() {
  static const std::vector<Pattern> compiled = [] {
    const auto regex = [](const char* source) {
      QRegularExpression expression(QString::fromLatin1(source));
      expression.optimize();
      return Pattern(std::move(expression));
    };
    std::vector<Pattern> list;
    // Secret API key of the OpenAI-style services.
    list.push_back(regex(R"(sk-[A-Za-z0-9]{8,})"));
    // AWS long-term access key id.
    list.push_back(regex(R"(AKIA[0-9A-Z]{16})"));
    // GitHub classic personal access token.
    list.push_back(regex(R"(ghp_[A-Za-z0-9]{20,})"));
    // Slack bot, app, user, refresh and legacy tokens.
    list.push_back(regex(R"(xox[baprs]-[A-Za-z0-9-]{10,})"));
    // Begin line of a PEM private-key block, with or without algorithm or
    // ENCRYPTED words before the label.
    list.push_back(Pattern(Finder(findPrivateKeyLines)));
    // Google API key.
    list.push_back(regex(R"(AIza[0-9A-Za-z_-]{35})"));
    // Anthropic API key.
    list.push_back(regex(R"(sk-ant-[A-Za-z0-9_-]{16,})"));
    // Stripe secret key, live or test mode.
    list.push_back(regex(R"(sk_(?:live|test)_[A-Za-z0-9]{10,})"));
    // GitHub fine-grained personal access token.
    list.push_back(regex(R"(github_pat_[A-Za-z0-9_]{20,})"));
    // Slack incoming-webhook address.
    list.push_back(regex(R"(https://hooks\.slack\.com/services/[A-Za-z0-9/+_-]{8,})"));
    // JSON Web Token: the header segment starts with the encoding of '{"'.
    list.push_back(Pattern(Finder(findWebTokens)));
    return list;
  }();
  return compiled;
}

}  // namespace

std::vector<SecretMatch> SecretScanner::matches(const QString& text) const {
  std::vector<SecretMatch> found;
  if (text.isEmpty()) return found;
  for (const Pattern& pattern : patterns()) {
    if (const auto* expression = std::get_if<QRegularExpression>(&pattern)) {
      // Each of these has a literal prefix and one character class after it,
      // so a failed attempt costs at most its minimum length: linear.
      auto it = expression->globalMatch(text);
      while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        found.push_back({match.capturedStart(0), match.capturedLength(0)});
      }
    } else {
      std::get<Finder>(pattern)(text, found);
    }
  }
  return found;
}

QStringList SecretScanner::scan(const QString& text) const {
  QStringList findings;
  for (const SecretMatch& match : matches(text)) findings.push_back(text.mid(match.start, match.length));
  return findings;
}

}  // namespace zelk
