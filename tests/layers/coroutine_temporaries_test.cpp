// g++ 12 destroys twice a temporary that a braced initialiser or a capturing
// lambda makes inside a statement holding co_await (an aggregate such as
// HttpRequest{...}, a `{}` argument or default of an aggregate parameter, a
// lambda's closure): a shared QUrl or shared_ptr so loses a reference it still
// owns, and memory is freed under whoever holds it. Constructor calls, T() and
// named locals are sound, so such statements hold none of the risky kinds.
// The check cannot see types: it also refuses `{}` for a class with a
// constructor, whose remedy (T() or a named local) costs nothing.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace zelk {
namespace {

// Scans C++ source as text and reports the braces and lambdas that would make a risky temporary in
// an awaiting expression. tokenize turns a source into Tokens; for each co_await,
// findRiskyTemporaries gets a range of token indices from statementStart and statementEnd, its end
// excluded, and judges each bracket in it by the token before. closing lets it jump over a lambda
// or braced group as a whole. scanFolder applies this to a folder tree; one test runs it on the
// real sources, the other on snippets with known answers.
struct Token {
  QString text;
  int line;
};

bool isIdentifier(const QString& text) {
  return !text.isEmpty() && (text.front().isLetter() || text.front() == QLatin1Char('_'));
}

// Comments, strings, character literals and preprocessor lines dropped.
std::vector<Token> tokenize(const QString& source) {
  // Alternatives are tried left to right, so those that swallow text come first: with names ahead
  // of raw strings, the R would split off and the contents be read as code. Group 1 wraps the
  // whole pattern, which makes \2 the raw string's delimiter. A number takes in the quote of
  // 1'000, which would otherwise open a character literal. The operators ->, ::, && and || stay
  // whole, so that no half of one passes for the single >, : or & tested later.
  static const QRegularExpression token(QStringLiteral(
      R"re((//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\2"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:\\\n|[^\n])*|[A-Za-z_]\w*|\d[\w.']*|->|::|&&|\|\||\S))re"),
      QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
  std::vector<Token> tokens;
  int line = 1;
  qsizetype counted = 0;
  QRegularExpressionMatchIterator matches = token.globalMatch(source);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    // Only the stretch since the previous match's start is counted, so the text is walked once.
    // The breaks inside a multi-line comment are added when the next match arrives.
    line += int(QStringView(source).mid(counted, match.capturedStart() - counted).count(QLatin1Char('\n')));
    counted = match.capturedStart();
    const QString text = match.captured(1);
    const QChar first = text.front();
    if (text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("/*")) || first == QLatin1Char('"') ||
        first == QLatin1Char('\'') || (text.size() > 1 && first == QLatin1Char('R') && text[1] == QLatin1Char('"')) ||
        text.trimmed().startsWith(QLatin1Char('#'))) {
      continue;
    }
    tokens.push_back({text, line});
  }
  return tokens;
}

// The first token of the statement (or condition) holding tokens[at].
std::size_t statementStart(const std::vector<Token>& tokens, std::size_t at) {
  int braces = 0;
  // The decrement inside the condition visits at - 1 down to 0 without the unsigned index
  // wrapping; for at == 0 the loop is skipped and the result is 0.
  for (std::size_t index = at; index-- > 0;) {
    const QString& text = tokens[index].text;
    if (text == QLatin1String("}")) {
      // A block's end is followed by the next statement, a braced
      // temporary's by an operator or punctuation.
      if (braces == 0 && isIdentifier(tokens[index + 1].text)) return index + 1;
      ++braces;
    } else if (text == QLatin1String("{")) {
      // An unmatched { encloses the co_await, so what precedes it is not part of the range.
      if (braces == 0) return index + 1;
      --braces;
    } else if (text == QLatin1String(";") && braces == 0) {
      return index + 1;
    }
  }
  return 0;
}

// One past the last token of the expression holding tokens[at].
std::size_t statementEnd(const std::vector<Token>& tokens, std::size_t at) {
  int parentheses = 0;
  int braces = 0;
  for (std::size_t index = at; index < tokens.size(); ++index) {
    const QString& text = tokens[index].text;
    if (text == QLatin1String("(") || text == QLatin1String("[")) {
      ++parentheses;
    } else if (text == QLatin1String(")") || text == QLatin1String("]")) {
      // An unmatched closer ends the range: in `if (co_await ask(x) == 2) return;` the ) of ask
      // balances its own (, and the next one, closing the condition, takes the count to -1.
      if (--parentheses < 0) return index;
    } else if (text == QLatin1String("{")) {
      ++braces;
    } else if (text == QLatin1String("}")) {
      if (--braces < 0) return index;
    } else if (text == QLatin1String(";") && parentheses == 0 && braces == 0) {
      // A semicolon inside a lambda body or other bracket does not end the outer expression.
      return index;
    }
  }
  return tokens.size();
}

// The index of the token closing the bracket opened at tokens[at].
std::size_t closing(const std::vector<Token>& tokens, std::size_t at, std::size_t end) {
  // One depth serves all three bracket kinds, relying on them being properly nested. When nothing
  // closes, the result is `end`, which makes the callers' loops stop.
  int depth = 0;
  for (std::size_t index = at; index < end; ++index) {
    const QString& text = tokens[index].text;
    if (text == QLatin1String("(") || text == QLatin1String("[") || text == QLatin1String("{")) ++depth;
    if (text == QLatin1String(")") || text == QLatin1String("]") || text == QLatin1String("}")) {
      if (--depth == 0) return index;
    }
  }
  return end;
}

// Tells a lambda's [ from a subscript by the token before it: after a name, ) or ] it is a
// subscript. An empty `previous` means the [ is the first token of the range.
bool startsLambda(const QString& previous) {
  static const QStringList introducers{
      QStringLiteral("("),  QStringLiteral(","),        QStringLiteral("="),        QStringLiteral("{"),
      QStringLiteral("?"),  QStringLiteral(":"),        QStringLiteral("return"),   QStringLiteral("co_return"),
      QStringLiteral("co_await"), QStringLiteral("&&"), QStringLiteral("||"),       QStringLiteral("!")};
  return previous.isEmpty() || introducers.contains(previous);
}

// By reference and `this` only: nothing the closure destroys.
bool capturesOnlyReferences(const std::vector<Token>& tokens, std::size_t open, std::size_t close) {
  // Accepts the list entry by entry: [this, &done] passes, as does the empty []. [=], [dialog],
  // [*this] and [&x = y] fail, since each holds an entry that is neither `this`, a lone & nor &
  // with a plain name.
  std::size_t index = open + 1;
  while (index < close) {
    const QString& text = tokens[index].text;
    if (text == QLatin1String("this")) {
      index += 1;
    } else if (text == QLatin1String("&") &&
               (index + 1 == close || tokens[index + 1].text == QLatin1String(","))) {
      index += 1;
    } else if (text == QLatin1String("&") && isIdentifier(tokens[index + 1].text) &&
               (index + 2 == close || tokens[index + 2].text == QLatin1String(","))) {
      index += 2;
    } else {
      return false;
    }
    if (index < close) ++index;  // the comma
  }
  return true;
}

// "<file>:<line> <what>" per risky temporary in a statement holding co_await.
QStringList findRiskyTemporaries(const QString& file, const QString& source) {
  // Words that look like names but do not make the following { a named type's temporary: it opens
  // a block, a function body or a returned value.
  static const QStringList keywords{QStringLiteral("return"), QStringLiteral("co_return"), QStringLiteral("else"),
                                    QStringLiteral("do"),     QStringLiteral("try"),       QStringLiteral("const"),
                                    QStringLiteral("mutable"), QStringLiteral("noexcept")};
  // Spares most work on files without the word. A mention in a comment gets past this but yields
  // no token.
  if (!source.contains(QLatin1String("co_await"))) return {};
  const std::vector<Token> tokens = tokenize(source);
  QStringList faults;
  std::size_t scannedUpTo = 0;
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (tokens[at].text != QLatin1String("co_await")) continue;
    // `operator co_await` declares the operator and awaits nothing.
    if (at > 0 && tokens[at - 1].text == QLatin1String("operator")) continue;
    // Two co_awaits can share a statement. Starting no earlier than the last scanned end keeps a
    // temporary from being reported twice, while a first range cut short at a ) is still continued
    // by the second.
    const std::size_t start = std::max(statementStart(tokens, at), scannedUpTo);
    const std::size_t end = statementEnd(tokens, at);
    scannedUpTo = std::max(scannedUpTo, end);
    for (std::size_t index = start; index < end; ++index) {
      const QString& text = tokens[index].text;
      const QString previous = index > start ? tokens[index - 1].text : QString();
      const QString where = file + QLatin1Char(':') + QString::number(tokens[index].line);
      if (text == QLatin1String("[") && startsLambda(previous)) {
        const std::size_t captureEnd = closing(tokens, index, end);
        if (!capturesOnlyReferences(tokens, index, captureEnd)) {
          faults << where + QStringLiteral(" lambda with copied captures");
        }
        // Its body is another function's.
        std::size_t body = captureEnd + 1;
        // Parenthesised groups are jumped whole, so a brace in a default argument is not taken for
        // the body. For `[=]() mutable { ++n; }` this steps over () and mutable to the {.
        while (body < end && tokens[body].text != QLatin1String("{")) {
          body = tokens[body].text == QLatin1String("(") ? closing(tokens, body, end) + 1 : body + 1;
        }
        index = closing(tokens, body, end);
      } else if (text == QLatin1String("{") &&
                 ((isIdentifier(previous) && !keywords.contains(previous)) || previous == QLatin1String(">") ||
                  previous == QLatin1String("(") || previous == QLatin1String(",") ||
                  previous == QLatin1String("=") || previous == QLatin1String("?") ||
                  previous == QLatin1String(":"))) {
        faults << where + QStringLiteral(" braced temporary");
        // Jumping to the closing brace makes one report of nested braces: HttpRequest{"GET", url,
        // {}, {}} counts once, not three times.
        index = closing(tokens, index, end);
      }
    }
  }
  return faults;
}

QStringList scanFolder(const QString& root) {
  const QDir base(root);
  QStringList faults;
  QDirIterator files(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      // An unreadable file becomes a fault, so it cannot pass for one without findings.
      faults << base.relativeFilePath(path) + QStringLiteral(" cannot be read");
      continue;
    }
    faults << findRiskyTemporaries(base.relativeFilePath(path), QString::fromUtf8(file.readAll()));
  }
  faults.sort();
  return faults;
}

TEST(CoroutineTemporaries, NoStatementHoldingCoAwaitMakesABracedTemporaryOrACopyingLambda) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  // Without the variable the test fails instead of passing with nothing scanned.
  ASSERT_FALSE(sourceDir.isEmpty());
  for (const char* folder : {"/src", "/tests", "/bench"}) {
    const QString root = sourceDir + QString::fromUtf8(folder);
    if (!QFileInfo::exists(root)) continue;
    EXPECT_EQ(scanFolder(root).join(QLatin1Char('\n')).toStdString(), "") << "in " << folder;
  }
}

TEST(CoroutineTemporaries, TheCheckTellsRiskyFromSoundShapes) {
  // This source lies under tests/ and is scanned by the test above; its snippets cause no faults
  // there because tokenize drops string literals.
  struct Case {
    const char* code;
    const char* found;  // "" when sound
  };
  const Case cases[] = {
      {"auto r = co_await call->exchange(fetch, HttpRequest{\"GET\", url, {}, {}}, op);", "braced temporary"},
      {"auto r = co_await send(key, QByteArrayLiteral(\"GET\"), path, {}, nullptr);", "braced temporary"},
      {"co_return co_await f(Limits{.wait = 3s});", "braced temporary"},
      {"int s = value(A{}) + co_await f(1);", "braced temporary"},
      {"for (auto& x : co_await list(Options{})) {\n  use(x);\n}", "braced temporary"},
      {"if (co_await ask(std::vector<int>{1}) == 2) return;", "braced temporary"},
      {"auto r = co_await open(dialog, [dialog] { return dialog->text(); });", "lambda with copied captures"},
      {"co_await run([=]() mutable { ++n; });", "lambda with copied captures"},
      {"co_await run([self = shared_from_this()] { self->go(); });", "lambda with copied captures"},
      {"HttpRequest get{\"GET\", url, {}, {}};\nauto r = co_await call->exchange(fetch, std::move(get), op);", ""},
      {"auto r = co_await send(key, QByteArrayLiteral(\"GET\"), QUrl(base + path), QByteArray(), op);", ""},
      {"co_await run([this, &done](int n) { if (n) { done = true; } });", ""},
      {"co_await run([&] { return Item{1, 2}; });", ""},
      {"while (!done) {\n  co_await sleep(1);\n}\nauto list = Items{a, b};", ""},
      {"if (ready) {\n  step();\n}\nco_await next();", ""},
      {"auto operator co_await() const noexcept { return Awaiter{m_state}; }", ""},
      {"// co_await f(A{});\nconst char* t = \"co_await g(B{})\";", ""},
  };
  for (const Case& c : cases) {
    const QString code = QStringLiteral("Task<void> f() {\n%1\n}\n").arg(QString::fromUtf8(c.code));
    const QStringList found = findRiskyTemporaries(QStringLiteral("x.cpp"), code);
    if (*c.found == '\0') {
      EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "") << c.code;
    } else {
      // ASSERT rather than EXPECT, because front() below needs an element. The exact count also
      // catches a temporary reported more than once.
      ASSERT_EQ(found.size(), 1) << c.code << "\n" << found.join(QLatin1Char('\n')).toStdString();
      EXPECT_TRUE(found.front().endsWith(QString::fromUtf8(c.found))) << c.code << "\n" << found.front().toStdString();
      EXPECT_TRUE(found.front().startsWith(QStringLiteral("x.cpp:2 "))) << found.front().toStdString();
    }
  }
}

}  // namespace
}  // namespace zelk
