#include "core/platform/process_probe.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <csignal>
#include <unistd.h>

namespace zelk {

namespace {

enum class StatRead { found, missing, unreadable };

StatRead readProcFile(const QByteArray& path, QByteArray& content) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) {
    return file.error() == QFileDevice::OpenError && !QFile::exists(file.fileName()) ? StatRead::missing
                                                                                     : StatRead::unreadable;
  }
  content = file.readAll();
  return content.isEmpty() ? StatRead::unreadable : StatRead::found;
}

// The fields of `/proc/<pid>/stat` after the command name, which may itself
// hold spaces and parentheses; the first one is the state (field 3).
QList<QByteArray> fieldsAfterName(const QByteArray& stat) {
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return {};
  return stat.mid(close + 1).simplified().split(' ');
}

bool isValidPid(std::int64_t processId) { return processId > 0 && processId <= INT_MAX; }

}  // namespace

QCoro::Task<bool> PlatformProcessProbe::isAlive(std::int64_t processId) const {
  // No such id can exist; kill() must never see 0 or a negative id, which
  // would address whole process groups.
  if (!isValidPid(processId)) co_return false;
  QByteArray stat;
  switch (readProcFile("/proc/" + QByteArray::number(processId) + "/stat", stat)) {
    case StatRead::missing:
      co_return false;
    case StatRead::found: {
      const QList<QByteArray> fields = fieldsAfterName(stat);
      // A zombie has ended; only its exit status waits to be collected.
      if (!fields.isEmpty() && (fields.first() == "Z" || fields.first() == "X")) co_return false;
      co_return true;
    }
    case StatRead::unreadable:
      break;
  }
  if (::kill(static_cast<pid_t>(processId), 0) == 0) co_return true;
  co_return errno != ESRCH;
}

QCoro::Task<std::optional<std::int64_t>> PlatformProcessProbe::startTimeMs(std::int64_t processId) const {
  if (!isValidPid(processId)) co_return std::nullopt;
  QByteArray stat;
  if (readProcFile("/proc/" + QByteArray::number(processId) + "/stat", stat) != StatRead::found) co_return std::nullopt;
  const QList<QByteArray> fields = fieldsAfterName(stat);
  constexpr int kStartTimeIndex = 22 - 3;  // field 22, counted from the state
  if (fields.size() <= kStartTimeIndex) co_return std::nullopt;
  bool ok = false;
  const qulonglong startTicks = fields.at(kStartTimeIndex).toULongLong(&ok);
  if (!ok) co_return std::nullopt;

  QByteArray systemStat;
  if (readProcFile("/proc/stat", systemStat) != StatRead::found) co_return std::nullopt;
  std::optional<std::int64_t> bootSeconds;
  for (const QByteArray& line : systemStat.split('\n')) {
    if (line.startsWith("btime ")) {
      const qlonglong value = line.mid(6).trimmed().toLongLong(&ok);
      if (ok) bootSeconds = value;
      break;
    }
  }
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  if (!bootSeconds || ticksPerSecond <= 0) co_return std::nullopt;
  co_return *bootSeconds * 1000 +
      static_cast<std::int64_t>(startTicks * 1000 / static_cast<qulonglong>(ticksPerSecond));
}

const PlatformProcessProbe& PlatformProcessProbe::instance() {
  static const PlatformProcessProbe probe;
  return probe;
}

}  // namespace zelk
