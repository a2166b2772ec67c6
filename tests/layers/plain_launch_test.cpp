// Screens start their work with async::launchAction, so a failure reaches
// the user as a notice. The plain async::launch reports to crash diagnostics
// only; a screen that still uses it says why in a "// Plain launch: <why>"
// comment on the call's line or in the few lines above it (a group of
// callbacks shares one).
//
// The check reads the screen code (src/features/*/presentation and src/app)
// as text.
#include "layers/source_includes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zelk {
namespace {

constexpr int kReasonReach = 4;

// "<path>:<line>" for every plain launch without its reason under `sourceRoot`.
QStringList unexplainedPlainLaunches(const QString& sourceRoot) {
  static const QRegularExpression screenCode(QStringLiteral(R"(^(features/[^/]+/presentation|app)/)"));
  static const QRegularExpression plain(QStringLiteral(R"(\basync\s*::\s*launch\s*\()"));
  static const QString reason = QStringLiteral("Plain launch:");
  QStringList faults;
  const QDir root(sourceRoot);
  QDirIterator files(sourceRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    const QString path = root.relativeFilePath(file.fileName());
    if (!screenCode.match(path).hasMatch() || !file.open(QIODevice::ReadOnly)) continue;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      const qsizetype comment = lines[i].indexOf(QLatin1String("//"));
      if (!plain.match(comment < 0 ? lines[i] : lines[i].left(comment)).hasMatch()) continue;
      bool explained = false;
      for (int j = std::max(0, i - kReasonReach); j <= i && !explained; ++j) {
        const qsizetype at = lines[j].indexOf(QLatin1String("//"));
        explained = at >= 0 && lines[j].indexOf(reason, at) > at;
      }
      if (!explained) faults << QStringLiteral("%1:%2").arg(path).arg(i + 1);
    }
  }
  faults.sort();
  return faults;
}

TEST(PlainLaunch, EveryPlainLaunchInScreenCodeSaysWhy) {
  const QString sourceDir = qEnvironmentVariable("ZELK_SOURCE_DIR");
  ASSERT_FALSE(sourceDir.isEmpty());
  EXPECT_EQ(unexplainedPlainLaunches(sourceDir + QStringLiteral("/src")).join(QLatin1Char('\n')), QString());
}

TEST(PlainLaunch, TheCheckFindsAnUnexplainedPlainLaunchOnlyInScreenCode) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&dir](const QString& name, const char* text) {
    ASSERT_TRUE(writeFixtureSource(dir.path(), name, text));
  };
  write(QStringLiteral("features/notes/presentation/notes_screen.cpp"), R"(void NotesScreen::go() {
  async::launch(save());
  async::launchAction(this, QStringLiteral("Save"), save());
  // Plain launch: a picture decode, drawn empty when it fails.
  async::launch(decode());
  async::launch(decode());  // Plain launch: the same, on its line.
  // async::launch(save());
  poster = new Poster(
      // Plain launch: the poster shows its own notice.
      [this] { async::launch(setField()); },
      [this] { async::launch(pick()); },
      [this] { async::launch(clear()); });



  async::launch(save());
  async :: launch (save());
}
)");
  write(QStringLiteral("app/shell/shell.cpp"), "void Shell::undo() { async::launch(bus.undo()); }\n");
  // Not screen code: services await or launch as they see fit.
  write(QStringLiteral("features/notes/application/notes_service.cpp"), "void f() { async::launch(save()); }\n");
  write(QStringLiteral("core/async/launch.h"), "void launch() { async::launch(task); }\n");
  EXPECT_EQ(unexplainedPlainLaunches(dir.path()),
            (QStringList{"app/shell/shell.cpp:1", "features/notes/presentation/notes_screen.cpp:16",
                         "features/notes/presentation/notes_screen.cpp:17",
                         "features/notes/presentation/notes_screen.cpp:2"}));
}

}  // namespace
}  // namespace zelk
