#include "core/platform/preferences.h"

#include "core/errors.h"
#include "core/platform/file_system.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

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

}  // namespace

QSettingsPreferences::QSettingsPreferences() : QSettingsPreferences(defaultIniPath()) {}

QSettingsPreferences::QSettingsPreferences(const QString& iniPath) : m_fileName(iniPath) {
  // Without a usable file the preferences read as absent and refuse writes.
  if (clearIrregularFile(iniPath)) m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

QSettingsPreferences::~QSettingsPreferences() = default;

QString QSettingsPreferences::fileName() const { return m_settings ? m_settings->fileName() : m_fileName; }

std::optional<QString> QSettingsPreferences::getString(const QString& key) const {
  if (!m_settings) return std::nullopt;
  const QVariant value = m_settings->value(key);
  if (!value.isValid() || !value.canConvert<QString>()) return std::nullopt;
  return value.toString();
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
  m_settings->remove(key);
  m_settings->sync();
}

void QSettingsPreferences::store(const QString& key, const QVariant& value) {
  if (!m_settings) {
    throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("write preferences"), m_fileName,
                              QStringLiteral("the preference file is not a regular file"));
  }
  const QVariant previous = m_settings->value(key);
  m_settings->setValue(key, value);
  // Written through at once: a preference the user just chose must survive a
  // crash, and a failure must reach the caller while it can still react.
  m_settings->sync();
  if (m_settings->status() == QSettings::AccessError) {
    // Reads keep answering with what is really stored.
    if (previous.isValid()) {
      m_settings->setValue(key, previous);
    } else {
      m_settings->remove(key);
    }
    throw FileSystemException(FileSystemErrorKind::AccessDenied, QStringLiteral("write preferences"),
                              m_settings->fileName(), QStringLiteral("the preference file cannot be written"));
  }
}

}  // namespace zelk
