#include "core/diagnostics/secret_redactor.h"

#include "core/security/secret_scanner.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace zelk {

namespace {

const QString kRedacted = QStringLiteral("[REDACTED]");

struct Span {
  qsizetype start;
  qsizetype end;
};

// A quoted value: its inside and where its closing quote ends.
struct QuotedValue {
  Span inside;
  qsizetype end;
};

bool isAsciiLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool isAsciiUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isAsciiAlnum(QChar c) { return isAsciiLower(c) || isAsciiUpper(c) || isAsciiDigit(c); }
bool isNameChar(QChar c) { return isAsciiAlnum(c) || c == u'_' || c == u'-' || c == u'.'; }
bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r'; }
bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }
bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// The lower-case words of a name: split at separators and where camel case
// starts a new word ("apiKey", "APIKey" and "api_key" all give api, key).
QStringList nameWords(QStringView name) {
  QStringList words;
  QString current;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    if (!isAsciiAlnum(c)) {
      if (!current.isEmpty()) words.push_back(std::exchange(current, QString()));
      continue;
    }
    if (!current.isEmpty() && isAsciiUpper(c)) {
      const QChar previous = name[i - 1];
      const bool nextLower = i + 1 < name.size() && isAsciiLower(name[i + 1]);
      if (isAsciiLower(previous) || isAsciiDigit(previous) || (isAsciiUpper(previous) && nextLower)) {
        words.push_back(std::exchange(current, QString()));
      }
    }
    current += c.toLower();
  }
  if (!current.isEmpty()) words.push_back(current);
  return words;
}

bool isEnvironmentStyle(QStringView name) {
  if (name.isEmpty() || !isAsciiUpper(name.front()) || !name.contains(u'_')) return false;
  return std::all_of(name.begin(), name.end(), [](QChar c) { return isAsciiUpper(c) || isAsciiDigit(c) || c == u'_'; });
}

// A name says secret when it ends in a word that does ("access_token",
// "clientSecret", "Proxy-Authorization", "pwd"), in a word ending in a
// password ("PGPASSWORD"), in a key of some kind ("apiKey",
// "AWS_SECRET_ACCESS_KEY"), or, in environment style, in _KEY. A secret word
// earlier in the name only qualifies it ("password_hint",
// "PasswordPolicyError"). The shell's working folders are not secrets.
bool nameSaysSecret(QStringView name) {
  static const QStringList secretWords = {
      QStringLiteral("token"),      QStringLiteral("secret"),       QStringLiteral("password"),
      QStringLiteral("passwd"),     QStringLiteral("passphrase"),   QStringLiteral("apikey"),
      QStringLiteral("credential"), QStringLiteral("credentials"),  QStringLiteral("authorization"),
      QStringLiteral("cookie"),     QStringLiteral("pass"),         QStringLiteral("pwd"),
  };
  if (name == u"PWD" || name == u"OLDPWD") return false;
  // "key" alone names too many harmless things (sort_key, primary_key).
  static const QStringList keyOwners = {QStringLiteral("api"), QStringLiteral("private"), QStringLiteral("access"),
                                        QStringLiteral("secret"), QStringLiteral("signing"),
                                        QStringLiteral("encryption")};
  const QStringList words = nameWords(name);
  if (words.isEmpty()) return false;
  const QString& last = words.back();
  if (secretWords.contains(last)) return true;
  if (last.endsWith(QLatin1String("password")) || last.endsWith(QLatin1String("passwd"))) return true;
  if (last != QLatin1String("key")) return false;
  return (words.size() > 1 && keyOwners.contains(words[words.size() - 2])) || isEnvironmentStyle(name);
}

// Query parameters that carry a credential although their name does not say
// so: API keys, signatures, OAuth authorization codes.
bool queryNameSaysSecret(QStringView name) {
  static const QStringList names = {QStringLiteral("key"), QStringLiteral("sig"), QStringLiteral("signature"),
                                    QStringLiteral("code")};
  return nameSaysSecret(name) || names.contains(name.toString().toLower());
}

// Header names whose whole value, to the end of the line, is the credential.
bool isCredentialHeader(QStringView name) {
  static const QStringList headers = {QStringLiteral("authorization"), QStringLiteral("proxy-authorization"),
                                      QStringLiteral("cookie"), QStringLiteral("set-cookie")};
  return headers.contains(name.toString().toLower());
}

class SpanCollector {
 public:
  explicit SpanCollector(const QString& text) : m_text(text), m_size(text.size()) {}

  void add(qsizetype start, qsizetype end) {
    if (end > start) m_spans.push_back({start, end});
  }

  void addRegexMatches(const QRegularExpression& expression) {
    auto it = expression.globalMatch(m_text);
    while (it.hasNext()) {
      const QRegularExpressionMatch match = it.next();
      add(match.capturedStart(0), match.capturedEnd(0));
    }
  }

  // "name: value", "name=value", `"name": "value"`, "?name=value". A bare
  // name is blanked with its value, as the label tells what follows; a quoted
  // name or a query parameter keeps its name, only the value goes.
  void addLabelledValues() {
    qsizetype i = 0;
    while (i < m_size) {
      if (!isNameChar(m_text[i])) {
        ++i;
        continue;
      }
      const qsizetype nameStart = i;
      qsizetype nameEnd = i;
      while (nameEnd < m_size && isNameChar(m_text[nameEnd])) ++nameEnd;
      i = nameEnd;
      const QStringView name = QStringView(m_text).sliced(nameStart, nameEnd - nameStart);
      const QChar before = nameStart > 0 ? m_text[nameStart - 1] : QChar();

      if ((before == u'?' || before == u'&') && nameEnd < m_size && m_text[nameEnd] == u'=') {
        if (queryNameSaysSecret(name)) {
          const qsizetype valueEnd = queryValueEnd(nameEnd + 1);
          add(nameEnd + 1, valueEnd);
          i = valueEnd;
        }
        continue;
      }

      if (before == u'<' && nameEnd < m_size && m_text[nameEnd] == u'>') {
        // "<password>value</password>": the element's text goes.
        if (nameSaysSecret(name)) {
          qsizetype valueEnd = nameEnd + 1;
          while (valueEnd < m_size && m_text[valueEnd] != u'<') ++valueEnd;
          add(nameEnd + 1, valueEnd);
          i = valueEnd;
        }
        continue;
      }
      const bool option = nameEnd < m_size && isSpaceOrTab(m_text[nameEnd]) && isOptionName(name);
      if (option && !startsSeparator(skipBlanks(nameEnd))) {
        // "--password value" goes with its option; "-u user:password" keeps
        // the option and blanks the pair. A value is read only when it goes,
        // so no stretch is read twice over.
        const qsizetype value = skipBlanks(nameEnd);
        if (value >= m_size || isLineBreak(m_text[value])) continue;
        if (nameSaysSecret(name)) {
          const std::optional<QuotedValue> quoted = quotedValue(value);
          const qsizetype valueEnd = quoted ? quoted->end : argumentEnd(value);
          add(nameStart, valueEnd);
          i = valueEnd;
        } else if (isUserOption(name)) {
          const qsizetype valueEnd = argumentEnd(value);
          if (QStringView(m_text).sliced(value, valueEnd - value).contains(u':')) {
            add(value, valueEnd);
            i = valueEnd;
          }
        }
        continue;
      }

      qsizetype afterName = nameEnd;
      const bool quotedName = isQuote(before) && closesQuote(afterName, before);
      if (quotedName) afterName += m_text[afterName] == u'\\' ? 2 : 1;
      const qsizetype separator = skipWhitespace(afterName);
      if (separator >= m_size || (m_text[separator] != u':' && m_text[separator] != u'=')) continue;
      if (m_text[separator] == u':' && QStringView(m_text).sliced(separator).startsWith(u"://")) continue;
      if (!nameSaysSecret(name)) continue;
      const qsizetype value = skipWhitespace(separator + 1);
      if (value >= m_size) continue;

      const std::optional<QuotedValue> quoted = quotedValue(value);
      if (quotedName) {
        const Span span = quoted ? quoted->inside : Span{value, jsonScalarEnd(value)};
        add(span.start, span.end);
        i = std::max(i, quoted ? quoted->end : span.end);
        continue;
      }
      qsizetype valueEnd;
      if (quoted) {
        valueEnd = quoted->end;
      } else if (isCredentialHeader(name)) {
        valueEnd = lineEnd(value);
      } else {
        valueEnd = plainValueEnd(value);
      }
      add(nameStart, trimBlanksBefore(valueEnd, value));
      i = std::max(i, valueEnd);
    }
  }

  // Text that was percent-encoded, such as JSON in a query parameter, is
  // searched for labelled values as it reads decoded; what they find is
  // blanked in the encoded text.
  void addPercentEncodedLabelledValues() {
    const auto encodedAt = [&](qsizetype i) {
      return i + 2 < m_size && m_text[i] == u'%' && hexValue(m_text[i + 1]) >= 0 && hexValue(m_text[i + 2]) >= 0;
    };
    qsizetype first = m_text.indexOf(u'%');
    while (first >= 0 && !encodedAt(first)) first = m_text.indexOf(u'%', first + 1);
    if (first < 0) return;
    QString decoded;
    // Where each decoded character starts in the text, and the text's end.
    std::vector<qsizetype> origin;
    decoded.reserve(m_size);
    origin.reserve(std::size_t(m_size) + 1);
    for (qsizetype i = 0; i < m_size;) {
      origin.push_back(i);
      if (encodedAt(i)) {
        decoded += QChar(hexValue(m_text[i + 1]) * 16 + hexValue(m_text[i + 2]));
        i += 3;
      } else {
        decoded += m_text[i];
        ++i;
      }
    }
    origin.push_back(m_size);
    SpanCollector inner(decoded);
    inner.addLabelledValues();
    for (const Span& span : inner.m_spans) add(origin[std::size_t(span.start)], origin[std::size_t(span.end)]);
  }

  // "scheme://user:password@host": the user and password go.
  void addUrlUserInfo() {
    qsizetype from = 0;
    while (true) {
      const qsizetype marker = m_text.indexOf(QStringLiteral("://"), from);
      if (marker < 0) return;
      const qsizetype start = marker + 3;
      qsizetype end = start;
      qsizetype at = -1;
      while (end < m_size) {
        const QChar c = m_text[end];
        if (c == u'/' || c == u'?' || c == u'#' || c.isSpace() || isQuote(c) || c == u'<' || c == u'>') break;
        if (c == u'@') at = end;
        ++end;
      }
      if (at > start && QStringView(m_text).sliced(start, at - start).contains(u':')) add(start, at);
      from = std::max(end, start);
    }
  }

  // The lines between the begin line of a private key and its end line; a
  // key without an end line is blanked as far as its Base64 text goes.
  void addPrivateKeyBodies(const std::vector<SecretMatch>& matches) {
    static const QString begin = QStringLiteral("-----BEGIN ");
    static const QString end = QStringLiteral("-----END");
    // Not searched yet; -1 once no end line follows.
    qsizetype nextEnd = -2;
    for (const SecretMatch& match : matches) {
      if (!QStringView(m_text).sliced(match.start).startsWith(begin)) continue;
      const qsizetype bodyStart = match.start + match.length;
      // One forward search serves every key: ends are found in order.
      if (nextEnd != -1 && nextEnd < bodyStart) nextEnd = m_text.indexOf(end, bodyStart);
      if (nextEnd >= bodyStart) {
        qsizetype bodyEnd = nextEnd;
        if (bodyEnd > bodyStart && m_text[bodyEnd - 1] == u'\n') --bodyEnd;
        if (bodyEnd > bodyStart && m_text[bodyEnd - 1] == u'\r') --bodyEnd;
        if (bodyEnd - 2 >= bodyStart && QStringView(m_text).sliced(bodyEnd - 2, 2) == u"\\n") bodyEnd -= 2;
        add(bodyStart, bodyEnd);
      } else {
        qsizetype bodyEnd = bodyStart;
        while (bodyEnd < m_size && isKeyBodyChar(m_text[bodyEnd])) ++bodyEnd;
        add(bodyStart, bodyEnd);
      }
    }
  }

  QString replace() {
    if (m_spans.empty()) return m_text;
    std::sort(m_spans.begin(), m_spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    QString result;
    result.reserve(m_size);
    qsizetype copied = 0;
    for (std::size_t k = 0; k < m_spans.size();) {
      const qsizetype start = m_spans[k].start;
      qsizetype end = m_spans[k].end;
      for (++k; k < m_spans.size() && m_spans[k].start <= end; ++k) end = std::max(end, m_spans[k].end);
      result += QStringView(m_text).sliced(copied, start - copied);
      result += kRedacted;
      copied = end;
    }
    result += QStringView(m_text).sliced(copied);
    return result;
  }

 private:
  static int hexValue(QChar c) {
    if (isAsciiDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
  }

  // "--name", or the short user option.
  static bool isOptionName(QStringView name) { return name.startsWith(u"--") || name == u"-u"; }

  // The options that take "user:password" (curl and its kin).
  static bool isUserOption(QStringView name) { return name == u"-u" || name == u"--user"; }

  static bool isKeyBodyChar(QChar c) {
    return isAsciiAlnum(c) || c == u'+' || c == u'/' || c == u'=' || c == u'\\' || c == u':' || c == u',' ||
           c == u'-' || c.isSpace();
  }

  bool closesQuote(qsizetype at, QChar quote) const {
    if (at < m_size && m_text[at] == quote) return true;
    return at + 1 < m_size && m_text[at] == u'\\' && m_text[at + 1] == quote;
  }

  qsizetype skipWhitespace(qsizetype at) const {
    while (at < m_size && m_text[at].isSpace()) ++at;
    return at;
  }

  qsizetype skipBlanks(qsizetype at) const {
    while (at < m_size && isSpaceOrTab(m_text[at])) ++at;
    return at;
  }

  qsizetype lineEnd(qsizetype at) const {
    while (at < m_size && !isLineBreak(m_text[at])) ++at;
    return at;
  }

  qsizetype trimBlanksBefore(qsizetype end, qsizetype floor) const {
    while (end > floor && isSpaceOrTab(m_text[end - 1])) --end;
    return end;
  }

  // The inside of a quoted value starting at `at` ("...", '...' or the
  // escaped \"...\" of JSON quoted inside a message), up to the closing quote
  // or the end of the line.
  std::optional<QuotedValue> quotedValue(qsizetype at) const {
    bool escaped = false;
    QChar quote;
    if (isQuote(m_text[at])) {
      quote = m_text[at];
    } else if (at + 1 < m_size && m_text[at] == u'\\' && isQuote(m_text[at + 1])) {
      quote = m_text[at + 1];
      escaped = true;
    } else {
      return std::nullopt;
    }
    const qsizetype start = at + (escaped ? 2 : 1);
    qsizetype end = start;
    while (end < m_size && !isLineBreak(m_text[end])) {
      const QChar c = m_text[end];
      if (escaped && c == u'\\' && end + 1 < m_size && m_text[end + 1] == quote) break;
      if (!escaped && c == quote) break;
      if (!escaped && c == u'\\' && end + 1 < m_size && !isLineBreak(m_text[end + 1])) ++end;
      ++end;
    }
    if (end >= m_size || isLineBreak(m_text[end])) return QuotedValue{{start, end}, end};
    return QuotedValue{{start, end}, end + (escaped ? 2 : 1)};
  }

  // An unquoted JSON value: a number, true, false or null.
  qsizetype jsonScalarEnd(qsizetype at) const {
    while (at < m_size) {
      const QChar c = m_text[at];
      if (c == u',' || c == u'}' || c == u']' || c.isSpace()) break;
      ++at;
    }
    return at;
  }

  // One command-line argument: up to the next white space.
  qsizetype argumentEnd(qsizetype at) const {
    while (at < m_size && !m_text[at].isSpace()) ++at;
    return at;
  }

  qsizetype queryValueEnd(qsizetype at) const {
    while (at < m_size) {
      const QChar c = m_text[at];
      if (c == u'&' || c == u'#' || c.isSpace() || isQuote(c) || c == u'<' || c == u'>') break;
      ++at;
    }
    return at;
  }

  // The whole value after a label: to the end of its line, or to where the
  // next "name=" or "name:" pair starts ("user=bob password=x host=db").
  qsizetype plainValueEnd(qsizetype at) const {
    while (at < m_size) {
      const QChar c = m_text[at];
      if (isLineBreak(c)) return at;
      if (isSpaceOrTab(c)) {
        // A run of blanks is judged once, from its end.
        const qsizetype next = skipBlanks(at);
        if (startsPair(next)) return at;
        at = next;
        continue;
      }
      if ((c == u',' || c == u';' || c == u'&') && startsPair(skipBlanks(at + 1))) return at;
      ++at;
    }
    return at;
  }

  bool startsSeparator(qsizetype at) const { return at < m_size && (m_text[at] == u'=' || m_text[at] == u':'); }

  bool startsPair(qsizetype at) const {
    qsizetype end = at;
    while (end < m_size && isNameChar(m_text[end])) ++end;
    if (end == at) return false;
    end = skipBlanks(end);
    if (end >= m_size) return false;
    if (m_text[end] == u'=') return true;
    return m_text[end] == u':' && !QStringView(m_text).sliced(end).startsWith(u"://");
  }

  const QString& m_text;
  const qsizetype m_size;
  std::vector<Span> m_spans;
};

}  // namespace

QString SecretRedactor::redact(const QString& text) {
  if (text.isEmpty()) return text;
  static const QRegularExpression bearer(QStringLiteral(R"(\bbearer\s+\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  SpanCollector spans(text);
  spans.addRegexMatches(bearer);
  spans.addLabelledValues();
  spans.addPercentEncodedLabelledValues();
  spans.addUrlUserInfo();
  const std::vector<SecretMatch> findings = SecretScanner().matches(text);
  for (const SecretMatch& finding : findings) spans.add(finding.start, finding.start + finding.length);
  spans.addPrivateKeyBodies(findings);
  return spans.replace();
}

}  // namespace zelk
