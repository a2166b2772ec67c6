#pragma once
// Small helpers shared by the benchmarks that compare our code with a
// reference run in the same process.
#include "database/project/project_database.h"

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QApplication;

#include <functional>
#include <memory>

namespace zelk::bench {

// Wall time of one call, in seconds.
double seconds(const std::function<void()>& action);

// Runs `sql` through the sqlite3 shell on the database at `path`; what it
// prints goes to the null device. True when the shell ran it without error.
bool runSqliteShell(const QString& path, const QByteArray& sql);

// A positive number from the environment variable `name`, else `fallback`.
qint64 environmentNumber(const char* name, qint64 fallback);

// Resets the process's peak resident size (Linux 4.0 and later).
void resetPeakMemory();
// A memory figure of /proc/self/status in megabytes ("VmHWM:" is the peak,
// "VmRSS:" the current size); -1 when it cannot be read.
double statusMegabytes(const char* field);
// The peak resident size since start (or the last resetPeakMemory), in megabytes.
inline double peakMemoryMegabytes() { return statusMegabytes("VmHWM:"); }

// The process's peak resident size since it started, in kilobytes.
long peakResidentKilobytes();

// `count` copies of one 4000x3000 gradient JPEG from `from` to `to`,
// "photo-1.jpg" to "photo-<count>.jpg" in `folder`.
void writeGradientPhotographs(const QString& folder, int count, const QColor& from, const QColor& to);

// Writes `size` bytes of noise that does not compress; false on a failed
// write.
bool writeNoiseFile(const QString& path, qint64 size, quint32 seed);
// A JPEG shaped like a camera photo (a gradient crossed by lines) in the
// colours around `hue`, of 12 megapixels unless `size` says otherwise.
bool writeCameraJpeg(const QString& path, int hue, QSize size = QSize(4000, 3000));
// Runs a program to its end, its output discarded; true when it exited 0.
bool runProgram(const QString& program, const QStringList& arguments);

// The one application object of the benchmark process, made on first use
// with the offscreen platform. It is a QApplication so that benchmarks of
// screens and of services can run in one process in any order.
QApplication& application();

// One edit as the window's thread makes it: the fold gate's pass is waited
// for as a coroutine (the event loop turns while a fold's write holds the
// gate), then `write` commits at once. Returns the longest the thread was
// held: the edit's start, or its commit once the pass had come. Rethrows
// what `write` threw.
double longestHoldOfAnEdit(sql::Database& database, const std::function<void()>& write);

// A new project database in a temporary folder, filled by `fill` through the
// sqlite3 shell and then opened.
struct FilledProjectDatabase {
  QTemporaryDir folder;
  QString path = folder.filePath(QStringLiteral("project.db"));
  std::unique_ptr<ProjectDatabase> database;

  bool make(const QByteArray& fill);
};

// A story "story-1" of project "project-1": 50 chapters, 1,000 scenes of 20
// beats each (the first of each the scene's draft), every scene cast with
// "character-1".
QByteArray storyOf1000ScenesFill();

}  // namespace zelk::bench
