#pragma once
// The per-user key-value preference store. A value that cannot be read as
// the asked type counts as absent.
#include <QString>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QSettings;

namespace zelk {

class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual std::optional<QString> getString(const QString& key) const = 0;
  virtual std::optional<bool> getBool(const QString& key) const = 0;
  virtual std::optional<int> getInt(const QString& key) const = 0;
  // Reads see a write at once. A write that cannot be stored throws, here or
  // from `written()`, and reads answer what is stored again.
  virtual void setString(const QString& key, const QString& value) = 0;
  virtual void setBool(const QString& key, bool value) = 0;
  virtual void setInt(const QString& key, int value) = 0;
  virtual void remove(const QString& key) = 0;
  // Ends when every write made so far is stored; throws the failure of one
  // that could not be, so that callers keep their old value.
  virtual QCoro::Task<void> written() { co_return; }
};

// Preferences in an INI file; the default file is the user's
// `ZelkTalvenor/preferences.ini` in the configuration folder. Something other
// than a regular file in its place is set aside (renamed to
// `<file>.unreadable-<microseconds>`) before the file is used; when that
// fails, every preference reads as absent and writes fail. The file is
// written and flushed on a worker, one write at a time per file, the changes
// made meanwhile together; the last instance of a file to go finishes what
// is still to be written, so that nothing chosen is lost at exit.
class QSettingsPreferences final : public Preferences {
 public:
  QSettingsPreferences();
  explicit QSettingsPreferences(const QString& iniPath);
  ~QSettingsPreferences() override;

  std::optional<QString> getString(const QString& key) const override;
  std::optional<bool> getBool(const QString& key) const override;
  std::optional<int> getInt(const QString& key) const override;
  void setString(const QString& key, const QString& value) override;
  void setBool(const QString& key, bool value) override;
  void setInt(const QString& key, int value) override;
  void remove(const QString& key) override;
  QCoro::Task<void> written() override;

  QString fileName() const;

  struct FileWrites;
  class WriteOrder;

 private:
  void store(const QString& key, std::optional<QString> value);

  QString m_fileName;
  std::unique_ptr<QSettings> m_settings;
  std::shared_ptr<FileWrites> m_writes;
};

}  // namespace zelk
