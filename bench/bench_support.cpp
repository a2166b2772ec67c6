/*
 * Gives the benchmarks their common groundwork: timing an action, running reference programs with
 * their output thrown away, reading the process's memory figures, and making pictures, noise files
 * and project databases to work on. Failures come back as return values, false or -1, which the
 * caller has to check before it trusts a figure. Code that needs widgets or an event loop goes
 * through one lazily made application object. The hold measurement builds on that, starting an
 * edit as a coroutine and turning the event loop until it is done.
 */
#include "bench_support.h"

#include "bench_await.h"
#include "database/sql/fold_gate_pass.h"

#include "database/project/project_database_service.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace zelk::bench {

double seconds(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The SQL goes in through standard input, and closing that channel is what ends the shell: without
// it the wait, which has no time limit, would not return.
bool runSqliteShell(const QString& path, const QByteArray& sql) {
  QProcess shell;
  shell.setStandardOutputFile(QProcess::nullDevice());
  shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
  shell.write(sql);
  shell.closeWriteChannel();
  return shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// Unset, unparsable, zero and negative values all give the fallback, so "2k" or "0" counts as not
// set.
qint64 environmentNumber(const char* name, qint64 fallback) {
  bool ok = false;
  const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
  return ok && value > 0 ? value : fallback;
}

void resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  // On Linux, writing 5 here sets the peak resident size back to the current one.
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// `field` must include its colon. A line "VmRSS:   204800 kB" is cut to "204800 kB", then to
// 204800, and returned as 200. A missing field gives -1.
double statusMegabytes(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return -1;
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Only the first picture is drawn and encoded; the others are byte copies of it, so a large count
// stays cheap.
void writeGradientPhotographs(const QString& folder, int count, const QColor& from, const QColor& to) {
  QImage photo(4000, 3000, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient gradient(0, 0, 4000, 3000);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(photo.rect(), gradient);
  painter.end();
  const QString first = folder + QStringLiteral("/photo-1.jpg");
  photo.save(first, "JPEG", 90);
  for (int n = 2; n <= count; ++n) QFile::copy(first, folder + QStringLiteral("/photo-%1.jpg").arg(n));
}

bool writeNoiseFile(const QString& path, qint64 size, quint32 seed) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray block(1 << 20, Qt::Uninitialized);
  // Xorshift never leaves a state of zero, so the lowest bit is forced on. Seeds 6 and 7 therefore
  // give the same bytes.
  quint32 state = seed | 1u;
  for (char& byte : block) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  // The one block is written over and over: 2.5 MiB goes out as 1, 1 and 0.5 MiB.
  for (qint64 written = 0; written < size;) {
    const qint64 chunk = std::min<qint64>(block.size(), size - written);
    if (file.write(block.constData(), chunk) != chunk) return false;
    written += chunk;
  }
  return true;
}

bool writeCameraJpeg(const QString& path, int hue, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, QColor::fromHsv(hue, 120, 230));
  // The hue wraps to stay below 360: 300 becomes 30. `hue` itself must already be in 0 to 359.
  gradient.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 200, 60));
  painter.fillRect(image.rect(), gradient);
  for (int i = 0; i < size.width() / 10; ++i) {
    painter.setPen(QColor::fromHsv((hue + i) % 360, 180, 200));
    painter.drawLine(i * 10, 0, size.width() - i * 10, size.height());
  }
  painter.end();
  return image.save(path, "JPG", 90);
}

bool runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QApplication& application() {
  // QApplication keeps references to argc and argv, so they must live as long as it does.
  static int argc = 1;
  static char name[] = "zelk_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The platform is chosen while the application is constructed, so this has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The commit's own time, once the pass has come.
QCoro::Task<double> passThenWrite(sql::Database* database, std::function<void()> write) {
  const sql::FoldGate::Pass passed = co_await sql::passFoldGate(*database);
  const auto start = std::chrono::steady_clock::now();
  write();
  co_return millisecondsSince(start);
}

}  // namespace

// The longer of the two stretches in which the edit occupies the thread. A QCoro task runs at once
// up to its first suspension, which gives the first stretch; the write gives the second. Waiting
// for the pass between them is left out, since the event loop turns meanwhile: 3 ms before the
// wait and 8 ms of writing give 8.
double longestHoldOfAnEdit(sql::Database& database, const std::function<void()>& write) {
  application();
  const auto start = std::chrono::steady_clock::now();
  QCoro::Task<double> edit = passThenWrite(&database, write);
  const double untilItWaits = millisecondsSince(start);
  const double commit = await(std::move(edit));
  return std::max(untilItWaits, commit);
}

// The tables must exist before the shell can fill them, and `database` is set only after the fill
// succeeded.
bool FilledProjectDatabase::make(const QByteArray& fill) {
  createProjectDatabase(path);
  if (!runSqliteShell(path, fill)) return false;
  database = ProjectDatabaseService().open(path);
  return true;
}

// Parents are inserted before the rows that name them. Integer division places the children: scene
// 45 goes to chapter-02 as number 6, and beat 45 to scene-0002 at position 5. Each scene's beat at
// position 0 is its draft, with an id made from the scene's, as beat 40 becomes scene-0002_draft.
QByteArray storyOf1000ScenesFill() {
  return QByteArrayLiteral(
      "INSERT INTO stories (asset_id, project_id, title) VALUES ('story-1', 'project-1', 'Saga');"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49) "
      "INSERT INTO story_chapters (id, story_id, title, chapter_number) "
      "SELECT printf('chapter-%02d', i), 'story-1', printf('Chapter %d', i + 1), i + 1 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
      "INSERT INTO story_scenes (id, story_id, chapter_id, title, scene_number, created_at, updated_at) "
      "SELECT printf('scene-%04d', i), 'story-1', printf('chapter-%02d', i / 20), printf('Scene %d', i + 1), "
      "i % 20 + 1, 0, 0 FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
      "INSERT INTO scene_beats (id, scene_id, beat_type, content, sort_order) "
      "SELECT CASE WHEN i % 20 = 0 THEN printf('scene-%04d_draft', i / 20) ELSE printf('beat-%05d', i) END, "
      "printf('scene-%04d', i / 20), CASE WHEN i % 20 = 0 THEN 'draft' ELSE 'action' END, "
      "printf('The harbour lamps burned low as the boats came in, line %d of the tale; the keeper counted "
      "them one by one and wrote each name into the ledger.', i), i % 20 FROM n;"
      "INSERT INTO scene_characters (id, scene_id, character_id) "
      "SELECT 'cast-' || id, id, 'character-1' FROM story_scenes;");
}

}  // namespace zelk::bench
