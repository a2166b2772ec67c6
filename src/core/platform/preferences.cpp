#include "core/platform/preferences.h"

#include "core/async/completer.h"
#include "core/async/launch.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/file_system.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace zelk {

namespace {

QString defaultIniPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/ZelkTalvenor/preferences.ini");
}

// QSettings opens the file itself and would block on a FIFO or read a
// device without end. Anything but a regular file (links followed) is set
// aside like a damaged file; false when it is still in the way.
bool clearIrregularFile(const QString& path) {
  struct stat info {};
  // A missing file, or a dangling link, is QSettings' to create.
  if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode)) return true;
  try {
    fs::setAside(path);
    return true;
  } catch (const FileSystemException&) {
    return false;
  }
}

// A key's value, or its absence.
using PreferenceChanges = std::map<QString, std::optional<QString>>;

FileSystemException cannotWrite(const QString& file) {
  return FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("write preferences"), file,
                             QStringLiteral("the preference file cannot be written"));
}

}  // namespace

// The writes of one file go to the disk in the order they were handed out,
// whichever thread makes each: one at an instance's end waits for the one a
// worker is making.
class QSettingsPreferences::WriteOrder {
 public:
  // On the UI thread, when a write is handed out.
  std::uint64_t take() { return m_issued++; }
  void waitForTurn(std::uint64_t ticket) {
    std::unique_lock lock(m_mutex);
    m_turn.wait(lock, [&] { return m_done == ticket; });
  }
  void finish() {
    {
      const std::lock_guard lock(m_mutex);
      ++m_done;
    }
    m_turn.notify_all();
  }

 private:
  std::uint64_t m_issued = 0;
  std::mutex m_mutex;
  std::condition_variable m_turn;
  std::uint64_t m_done = 0;
};

namespace {

// Writes `changes` into the file and flushes it, in its turn; a write that
// fails leaves the file's keys as they were.
void writeChanges(const QString& file, const PreferenceChanges& changes, QSettingsPreferences::WriteOrder& order,
                  std::uint64_t ticket) {
  order.waitForTurn(ticket);
  struct Turn {
    QSettingsPreferences::WriteOrder& order;
    ~Turn() { order.finish(); }
  } turn{order};
  QSettings settings(file, QSettings::IniFormat);
  PreferenceChanges before;
  const auto apply = [&settings](const PreferenceChanges& values) {
    for (const auto& [key, value] : values) {
      if (value) {
        settings.setValue(key, *value);
      } else {
        settings.remove(key);
      }
    }
  };
  for (const auto& [key, value] : changes) {
    const QVariant previous = settings.value(key);
    before[key] = previous.isValid() ? std::optional<QString>(previous.toString()) : std::nullopt;
  }
  apply(changes);
  settings.sync();
  if (settings.status() == QSettings::AccessError) {
    apply(before);
    throw cannotWrite(file);
  }
}

}  // namespace

// What the instances of one file have still to write, on the UI thread.
struct QSettingsPreferences::FileWrites {
  QString file;
  // What reads answer: the file as the first instance read it, with every
  // change since. Reads never wait for QSettings, whose file a worker may be
  // flushing under its lock.
  PreferenceChanges shown;
  // Changes not yet handed to a worker, what reads answered before each,
  // and the completer of their write.
  PreferenceChanges due;
  PreferenceChanges dueBefore;
  std::optional<Completer<void>> dueDone;
  // The write a worker is making.
  std::optional<Completer<void>> writing;
  // A failed write no wait has reported yet: one that ended before anyone
  // waited is told to the next wait, never passed over as written.
  std::exception_ptr unreported;
  std::shared_ptr<WriteOrder> order = std::make_shared<WriteOrder>();
  // The instances of the file alive; the last to go writes what is due.
  int instances = 0;
};

namespace {

std::map<QString, std::weak_ptr<QSettingsPreferences::FileWrites>>& writesByFile() {
  static std::map<QString, std::weak_ptr<QSettingsPreferences::FileWrites>> writes;
  return writes;
}

std::shared_ptr<QSettingsPreferences::FileWrites> writesOf(const QString& file) {
  std::weak_ptr<QSettingsPreferences::FileWrites>& entry = writesByFile()[file];
  std::shared_ptr<QSettingsPreferences::FileWrites> writes = entry.lock();
  if (!writes) {
    writes = std::make_shared<QSettingsPreferences::FileWrites>();
    writes->file = file;
    entry = writes;
  }
  return writes;
}

// A failed write's keys read as before it again, unless a later change of
// the key is still to come; that one then fails back to the same value.
void restoreAfterFailure(QSettingsPreferences::FileWrites& writes, const PreferenceChanges& before) {
  for (const auto& [key, value] : before) {
    if (writes.due.contains(key)) {
      writes.dueBefore[key] = value;
    } else {
      writes.shown[key] = value;
    }
  }
}

QCoro::Task<void> drainWrites(std::shared_ptr<QSettingsPreferences::FileWrites> writes) {
  while (writes->dueDone) {
    PreferenceChanges changes = std::move(writes->due);
    PreferenceChanges before = std::move(writes->dueBefore);
    writes->due.clear();
    writes->dueBefore.clear();
    const Completer<void> done = *writes->dueDone;
    writes->dueDone.reset();
    writes->writing = done;
    try {
      // Named: g++ 12 destroys a temporary inside a co_await twice.
      auto write = [file = writes->file, changes, order = writes->order, ticket = writes->order->take()] {
        writeChanges(file, changes, *order, ticket);
      };
      co_await async::runOnWorker(std::move(write));
      done.complete();
    } catch (...) {
      restoreAfterFailure(*writes, before);
      writes->unreported = std::current_exception();
      done.completeError(std::current_exception());
    }
  }
  writes->writing.reset();
}

}  // namespace

QSettingsPreferences::QSettingsPreferences() : QSettingsPreferences(defaultIniPath()) {}

QSettingsPreferences::QSettingsPreferences(const QString& iniPath) : m_fileName(iniPath) {
  // Without a usable file the preferences read as absent and refuse writes.
  if (clearIrregularFile(iniPath)) {
    m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    m_writes = writesOf(m_settings->fileName());
    if (m_writes->instances++ == 0 && !m_writes->dueDone && !m_writes->writing) {
      m_writes->shown.clear();
      for (const QString& key : m_settings->allKeys()) {
        const QVariant value = m_settings->value(key);
        // A value that is no text reads as absent.
        m_writes->shown[key] = value.canConvert<QString>() ? std::optional<QString>(value.toString()) : std::nullopt;
      }
    }
  }
}

QSettingsPreferences::~QSettingsPreferences() {
  if (!m_writes || --m_writes->instances > 0 || !m_writes->dueDone) return;
  // The event loop may have ended: what is due is written here, after the
  // write a worker is making.
  const PreferenceChanges changes = std::move(m_writes->due);
  const PreferenceChanges before = std::move(m_writes->dueBefore);
  m_writes->due.clear();
  m_writes->dueBefore.clear();
  const Completer<void> done = *m_writes->dueDone;
  m_writes->dueDone.reset();
  try {
    writeChanges(m_writes->file, changes, *m_writes->order, m_writes->order->take());
    done.complete();
  } catch (...) {
    restoreAfterFailure(*m_writes, before);
    done.completeError(std::current_exception());
  }
}

QString QSettingsPreferences::fileName() const { return m_settings ? m_settings->fileName() : m_fileName; }

std::optional<QString> QSettingsPreferences::getString(const QString& key) const {
  if (!m_settings) return std::nullopt;
  const auto shown = m_writes->shown.find(key);
  return shown != m_writes->shown.end() ? shown->second : std::nullopt;
}

std::optional<bool> QSettingsPreferences::getBool(const QString& key) const {
  const std::optional<QString> text = getString(key);
  if (text == QStringLiteral("true")) return true;
  if (text == QStringLiteral("false")) return false;
  return std::nullopt;
}

std::optional<int> QSettingsPreferences::getInt(const QString& key) const {
  const std::optional<QString> text = getString(key);
  if (!text) return std::nullopt;
  bool ok = false;
  const int value = text->toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

void QSettingsPreferences::setString(const QString& key, const QString& value) { store(key, value); }

void QSettingsPreferences::setBool(const QString& key, bool value) {
  store(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void QSettingsPreferences::setInt(const QString& key, int value) { store(key, QString::number(value)); }

void QSettingsPreferences::remove(const QString& key) {
  if (!m_settings) return;
  store(key, std::nullopt);
}

void QSettingsPreferences::store(const QString& key, std::optional<QString> value) {
  if (!m_settings) {
    throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("write preferences"), m_fileName,
                              QStringLiteral("the preference file is not a regular file"));
  }
  FileWrites& writes = *m_writes;
  if (!writes.dueBefore.contains(key)) writes.dueBefore[key] = getString(key);
  writes.shown[key] = value;
  writes.due[key] = std::move(value);
  if (writes.dueDone) return;
  writes.dueDone.emplace();
  // One write at a time: a drain already running takes this change next.
  if (!writes.writing) async::launch(drainWrites(m_writes));
}

QCoro::Task<void> QSettingsPreferences::written() {
  if (!m_writes) co_return;
  std::optional<SharedFuture<void>> last;
  if (m_writes->dueDone) {
    last = m_writes->dueDone->future();
  } else if (m_writes->writing) {
    last = m_writes->writing->future();
  }
  // Held here: this instance may go while the write is awaited.
  const std::shared_ptr<FileWrites> writes = m_writes;
  if (last) {
    try {
      co_await *last;
    } catch (...) {
      writes->unreported = nullptr;
      throw;
    }
  }
  if (const std::exception_ptr failure = std::exchange(writes->unreported, nullptr)) std::rethrow_exception(failure);
}

}  // namespace zelk
