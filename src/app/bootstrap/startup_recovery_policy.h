#pragma once
// Protection against a start that keeps failing: every start raises a counter
// of consecutive failed starts before any screen exists, the start that draws
// its first frame sets it back to 0, and the count picks the start-up mode.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelk {

namespace async {
class WorkerThrottle;
}

enum class StartupMode { normal, safe, recovery };

QString startupModeName(StartupMode mode);
// "StartupMode.<name>".
QString toString(StartupMode mode);

struct StartupFailureState {
  int consecutiveFailures = 0;

  std::string toJsonString() const;
  // Throws FormatException when the text is not JSON or not a JSON object,
  // and when "consecutiveFailures" holds something other than a number.
  static StartupFailureState fromJsonString(const std::string& text);
  bool operator==(const StartupFailureState&) const = default;
};

struct StartupRecoveryOutcome {
  StartupMode mode = StartupMode::normal;
  int consecutiveFailures = 0;
  bool showDiagnosticsHint = false;
  bool operator==(const StartupRecoveryOutcome&) const = default;
};

// The counter file `startup.json`. It is replaced through `startup.json.tmp`
// and a rename, the previous file kept as `startup.json.bak`; a damaged file
// reads as the backup. Only regular files are read, so a FIFO in its place
// cannot stall the start. Its names change in the caller's turn, so a reset
// keeps its order after a write, and their flushes follow in turn on a
// worker: the window never waits on the disk. The optional replacements
// stand in for the file operations, so the store can run without a disk.
class StartupFailureStore {
 public:
  struct Replacements {
    std::function<bool()> exists;
    std::function<std::string()> readText;
    std::function<void(const std::string&)> writeText;
    std::function<void()> remove;
  };

  explicit StartupFailureStore(QString filePath, Replacements replacements = {});

  const QString& filePath() const { return m_filePath; }
  // Never fails. A missing file reads as 0, unless a write stopped between
  // its two renames and left only the backup; an unreadable or malformed
  // file reads as its backup, or 0 without one.
  StartupFailureState read() const;
  // A file-system error is ignored; the file keeps its old value.
  void write(const StartupFailureState& state) const;
  // Deletes the file and its backup.
  void reset() const;
  void recordHealthyShutdown() const { write(StartupFailureState{0}); }

 private:
  QString backupPath() const;

  QString m_filePath;
  Replacements m_replacements;
  // The store's flushes, one after another on a worker; copies share it.
  std::shared_ptr<async::WorkerThrottle> m_flushes;
};

class StartupRecoveryPolicy {
 public:
  static StartupRecoveryOutcome decide(const std::function<StartupFailureState()>& read,
                                       const std::function<void(const StartupFailureState&)>& write);
};

}  // namespace zelk
