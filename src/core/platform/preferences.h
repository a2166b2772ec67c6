#pragma once
// The per-user key-value preference store. A value that cannot be read as
// the asked type counts as absent.
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace zelk {

class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual std::optional<QString> getString(const QString& key) const = 0;
  virtual std::optional<bool> getBool(const QString& key) const = 0;
  virtual std::optional<int> getInt(const QString& key) const = 0;
  // A write that cannot be stored throws, so that callers keep their old value.
  virtual void setString(const QString& key, const QString& value) = 0;
  virtual void setBool(const QString& key, bool value) = 0;
  virtual void setInt(const QString& key, int value) = 0;
  virtual void remove(const QString& key) = 0;
};

// Preferences in an INI file; the default file is the user's
// `ZelkTalvenor/preferences.ini` in the configuration folder. Something other
// than a regular file in its place is set aside (renamed to
// `<file>.unreadable-<microseconds>`) before the file is used; when that
// fails, every preference reads as absent and writes fail.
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

  QString fileName() const;

 private:
  void store(const QString& key, const QVariant& value);

  QString m_fileName;
  std::unique_ptr<QSettings> m_settings;
};

}  // namespace zelk
