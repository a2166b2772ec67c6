#pragma once
// The connections of this program that read a database file beside its
// owner (a copy on a worker): whatever must have the file to itself (a
// fold before the file is replaced or moved) waits for them to end rather
// than taking them for another program's.
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace zelk::sql {

// Held for the life of one such connection.
class OwnReader {
 public:
  explicit OwnReader(const QString& path) : m_key(keyOf(path)) {
    Readers& all = readers();
    const std::lock_guard<std::mutex> hold(all.mutex);
    ++all.counts[m_key];
  }
  ~OwnReader() {
    Readers& all = readers();
    {
      const std::lock_guard<std::mutex> hold(all.mutex);
      const auto found = all.counts.find(m_key);
      if (found != all.counts.end() && --found->second <= 0) all.counts.erase(found);
    }
    all.ended.notify_all();
  }
  OwnReader(const OwnReader&) = delete;
  OwnReader& operator=(const OwnReader&) = delete;

  // Whether a connection of this program reads `path` now.
  static bool anyOf(const QString& path) {
    Readers& all = readers();
    const std::lock_guard<std::mutex> hold(all.mutex);
    return all.counts.count(keyOf(path)) > 0;
  }
  // Waits until none reads `path`, at most `limit`; whether none does.
  static bool waitForNone(const QString& path, std::chrono::milliseconds limit) {
    const QString key = keyOf(path);
    Readers& all = readers();
    std::unique_lock<std::mutex> hold(all.mutex);
    return all.ended.wait_for(hold, limit, [&] { return all.counts.count(key) == 0; });
  }

 private:
  struct Readers {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<QString, int> counts;
  };
  static Readers& readers() {
    static Readers shared;
    return shared;
  }
  // Two spellings of one file are one file.
  static QString keyOf(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
  }

  QString m_key;
};

}  // namespace zelk::sql
