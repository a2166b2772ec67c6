// No coroutine's task is dropped: a QCoro task that nobody awaits swallows
// its exception, so a failure would never reach the user or diagnostics.
// Fire-and-forget work goes through async::launch or async::launchAction.
//
// The check reads src/ as text. It knows a callable returns a task when it
// is declared so (a function, a std::function member, or a variable of an
// alias of one) and its name is declared with no other type anywhere; a name
// with several meanings is judged only where it is called unqualified in the
// file that declares its task form. Statements that are nothing but such a
// call, `(void)` casts included, are faults, and so are statements that are
// nothing but a lambda declared to return a task and called on the spot.
#include "layers/source_includes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// Comments and the contents of string and character literals, blanked with
// the line breaks kept, so line numbers still hold.
QString codeOnly(const QString& text) {
  // Raw characters, not copies or views: the check reads all of src/ a
  // character at a time. The result is never longer than the text but for
  // a quote left open at its very end.
  const QChar* in = text.constData();
  const qsizetype n = text.size();
  QString out(n + 2, Qt::Uninitialized);
  QChar* put = out.data();
  const auto keepLines = [&put, in](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to; ++k) *put++ = in[k] == QLatin1Char('\n') ? QLatin1Char('\n') : QLatin1Char(' ');
  };
  qsizetype i = 0;
  while (i < n) {
    const QChar c = in[i];
    const QChar next = i + 1 < n ? in[i + 1] : QChar();
    if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
      qsizetype end = text.indexOf(QLatin1Char('\n'), i);
      if (end < 0) end = n;
      i = end;
      continue;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
      end = end < 0 ? n : end + 2;
      keepLines(i, end);
      i = end;
      continue;
    }
    const bool wordBefore = i > 0 && (in[i - 1].isLetterOrNumber() || in[i - 1] == QLatin1Char('_'));
    if (c == QLatin1Char('R') && !wordBefore && next == QLatin1Char('"')) {
      const qsizetype open = text.indexOf(QLatin1Char('('), i + 2);
      if (open > 0) {
        const QString close = QLatin1Char(')') + text.mid(i + 2, open - i - 2) + QLatin1Char('"');
        qsizetype end = text.indexOf(close, open);
        end = end < 0 ? n : end + close.size();
        *put++ = QLatin1Char('"');
        *put++ = QLatin1Char('"');
        keepLines(std::min(i + 2, end), end);
        i = end;
        continue;
      }
    }
    if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !wordBefore)) {
      qsizetype j = i + 1;
      while (j < n && in[j] != c && in[j] != QLatin1Char('\n')) j += in[j] == QLatin1Char('\\') ? 2 : 1;
      *put++ = c;
      *put++ = c;
      i = j + 1;
      continue;
    }
    *put++ = c;
    ++i;
  }
  out.truncate(put - out.constData());
  return out;
}

// The declaration text in front of a declared name, back to the start of
// its statement or parameter.
QString declarationPrefix(const QString& code, qsizetype at) {
  int depth = 0;
  qsizetype i = at - 1;
  for (; i >= 0; --i) {
    const QChar c = code[i];
    if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')) break;
    if (c == QLatin1Char('>') && i > 0 && code[i - 1] == QLatin1Char('-')) {
      --i;
      continue;
    }
    if (c == QLatin1Char(')') || c == QLatin1Char('>')) {
      ++depth;
    } else if (c == QLatin1Char('(') || c == QLatin1Char('<')) {
      if (depth == 0) break;
      --depth;
    } else if (c == QLatin1Char(',') && depth == 0) {
      break;
    }
  }
  return code.mid(i + 1, at - i - 1);
}

struct Source {
  QString path;
  QString code;
  QSet<QString> tasks;
  QSet<QString> others;
};

// "<path>:<line> <name>" for every dropped task under `sourceRoot`.
QStringList droppedTasks(const QString& sourceRoot) {
  // Library functions that share a name with one of ours.
  static const QSet<QString> kLibraryNames{QStringLiteral("unlock"), QStringLiteral("connect")};
  // The launch helpers' own guards, which catch everything.
  static const QSet<QString> kGuards{QStringLiteral("core/async/launch.h guarded"),
                                     QStringLiteral("core/async/single_flight.h drive"),
                                     QStringLiteral("core/state/state_bodies.h settle")};
  static const QSet<QString> kKeywords{
      "return", "co_await", "co_return", "new", "else", "case", "throw", "delete", "goto", "operator",
      "sizeof", "typename", "class", "struct", "namespace", "using", "public", "private", "protected",
      "Q_EMIT", "if", "while", "for", "switch", "const", "static", "inline", "virtual", "constexpr"};
  static const QRegularExpression alias(QStringLiteral(R"(\busing\s+(\w+)\s*=\s*std::function<\s*QCoro::Task)"));
  static const QRegularExpression declaration(
      QStringLiteral(R"(((?<![\w.>:-])[\w:]+|>)\s*[&*]?\s+[&*]?((?:\w+::)*)(\w+)\s*[;={(])"));
  static const QRegularExpression statement(
      QStringLiteral(R"((?:(?<=[;{})])|(?<=\belse))\s*(\(void\)\s*)?((?:\w+\s*(?:::|\.|->)\s*)*)(\w+)\s*\()"));

  std::vector<Source> sources;
  const QDir root(sourceRoot);
  QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    sources.push_back({root.relativeFilePath(file.fileName()), codeOnly(QString::fromUtf8(file.readAll())), {}, {}});
  }
  QStringList aliases;
  for (const Source& source : sources) {
    for (auto it = alias.globalMatch(source.code); it.hasNext();) aliases << it.next().captured(1);
  }
  const QRegularExpression aliasUse(aliases.isEmpty() ? QStringLiteral("(?!)")
                                                      : QStringLiteral("\\b(?:%1)\\b").arg(aliases.join('|')));
  QSet<QString> tasks;
  QSet<QString> others;
  for (Source& source : sources) {
    for (auto it = declaration.globalMatch(source.code); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      if (kKeywords.contains(match.captured(1))) continue;
      const QString name = match.captured(3);
      const QString prefix = declarationPrefix(source.code, match.capturedStart(2));
      const bool task = prefix.contains(QLatin1String("QCoro::Task")) || aliasUse.match(prefix).hasMatch();
      (task ? source.tasks : source.others).insert(name);
      (task ? tasks : others).insert(name);
    }
  }

  QStringList faults;
  for (const Source& source : sources) {
    const QString& code = source.code;
    for (auto it = statement.globalMatch(code); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      const QString name = match.captured(3);
      const bool sure = tasks.contains(name) && !others.contains(name) && !kLibraryNames.contains(name);
      const bool local = match.captured(2).isEmpty() && source.tasks.contains(name) && !source.others.contains(name);
      if (!sure && !local) continue;
      if (kGuards.contains(source.path + QLatin1Char(' ') + name)) continue;
      int depth = 0;
      qsizetype at = match.capturedEnd(0) - 1;
      for (; at < code.size(); ++at) {
        const QChar c = code[at];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
          if (--depth == 0) break;
        }
      }
      qsizetype next = at + 1;
      while (next < code.size() && code[next].isSpace()) ++next;
      if (next >= code.size() || code[next] != QLatin1Char(';')) continue;
      const int line = int(QStringView(code).left(match.capturedStart(3)).count(QLatin1Char('\n'))) + 1;
      faults << QStringLiteral("%1:%2 %3").arg(source.path).arg(line).arg(name);
    }
  }
  // A lambda that returns a task, called where it is written and its task
  // left on the floor: `[..](..) -> QCoro::Task<..> { .. }(..);`.
  static const QRegularExpression lambdaStart(QStringLiteral(R"((?:(?<=[;{})])|(?<=\belse))\s*(\(void\)\s*)?\[)"));
  for (const Source& source : sources) {
    const QString& code = source.code;
    // Past the bracket that closes the one at `at`; -1 when there is none.
    const auto pastClose = [&code](qsizetype at) -> qsizetype {
      int depth = 0;
      for (; at < code.size(); ++at) {
        const QChar c = code[at];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) ++depth;
        if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
          if (--depth == 0) return at + 1;
        }
      }
      return -1;
    };
    const auto skipSpace = [&code](qsizetype at) {
      while (at >= 0 && at < code.size() && code[at].isSpace()) ++at;
      return at;
    };
    for (auto it = lambdaStart.globalMatch(code); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      const qsizetype open = match.capturedEnd(0) - 1;
      qsizetype at = skipSpace(pastClose(open));
      if (at < 0 || at >= code.size()) continue;
      if (code[at] == QLatin1Char('(')) at = skipSpace(pastClose(at));
      // The specifiers and the return type, up to the body.
      const qsizetype body = at < 0 ? -1 : code.indexOf(QLatin1Char('{'), at);
      if (body < 0) continue;
      const QString head = code.mid(at, body - at);
      if (head.contains(QLatin1Char(';')) || !head.contains(QLatin1String("->"))) continue;
      if (!head.contains(QLatin1String("QCoro::Task"))) continue;
      at = skipSpace(pastClose(body));
      if (at < 0 || at >= code.size() || code[at] != QLatin1Char('(')) continue;
      at = skipSpace(pastClose(at));
      if (at < 0 || at >= code.size() || code[at] != QLatin1Char(';')) continue;
      const int line = int(QStringView(code).left(open).count(QLatin1Char('\n'))) + 1;
      faults << QStringLiteral("%1:%2 lambda").arg(source.path).arg(line);
    }
  }
  faults.sort();
  return faults;
}

TEST(DroppedTasks, NoTaskOfTheAppIsDropped) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  ASSERT_FALSE(sourceDir.isEmpty());
  EXPECT_EQ(droppedTasks(sourceDir + QStringLiteral("/src")).join(QLatin1Char('\n')), QString());
}

TEST(DroppedTasks, TheCheckFindsEveryFormOfADroppedTaskAndNothingElse) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&dir](const char* name, const char* text) {
    ASSERT_TRUE(writeFixtureSource(dir.path(), QLatin1String(name), text));
  };
  write("service.h", R"(#pragma once
class Service {
 public:
  QCoro::Task<void> save(QString text, int count);
  QCoro::Task<std::optional<QString>> pick();
  // Also a plain function elsewhere: judged only where its task is declared.
  QCoro::Task<void> refresh();
  std::function<QCoro::Task<void>(QString)> onSave;
  using Loader = std::function<QCoro::Task<int>()>;
  Loader load;
};
void refresh(int times);
)");
  write("screen.cpp", R"(#include "service.h"
QCoro::Task<void> helper(QString text) { co_return; }
void Screen::go(Service* service, Service& other) {
  service->save(QStringLiteral("a;b"), 1);
  if (ready) other.pick();
  else helper(text);
  (void)service->save(text,
                      2);
  connect(button, &QPushButton::clicked, this, [service] { service->onSave(text); });
  service->load();
  co_await service->save(text, 3);
  async::launch(service->save(text, 4));
  async::launchAction(this, QStringLiteral("Save"), helper(text));
  auto task = other.pick();
  return helper(text);
  other.refresh();
  // helper(text);
  const char* quoted = "helper(text);";
  refresh(2);
  [](QString text) -> QCoro::Task<void> { co_await helper(text); }(text);
  if (ready) (void)[](int n) mutable -> QCoro::Task<int> {
    co_return n;
  }(2);
  [](Service* service) -> Service::Loader { return service->load; }(service);
  auto kept = [](QString text) -> QCoro::Task<void> { co_return; }(text);
  async::launch([](QString text) -> QCoro::Task<void> { co_return; }(text));
  [](int n) { values[n] = 1; }(3);
  values[0] = [](int n) -> QCoro::Task<void> { co_return; };
}
)");
  EXPECT_EQ(droppedTasks(dir.path()),
            (QStringList{"screen.cpp:10 load", "screen.cpp:20 lambda", "screen.cpp:21 lambda",
                         "screen.cpp:4 save", "screen.cpp:5 pick", "screen.cpp:6 helper", "screen.cpp:7 save",
                         "screen.cpp:9 onSave"}));
}

}  // namespace
}  // namespace zelk
