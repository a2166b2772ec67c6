#include "core/platform/preferences.h"

#include "core/errors.h"

#include <QSettings>
#include <QStandardPaths>

namespace zelk {

namespace {

QString defaultIniPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/ZelkTalvenor/preferences.ini");
}

}  // namespace

QSettingsPreferences::QSettingsPreferences() : QSettingsPreferences(defaultIniPath()) {}

QSettingsPreferences::QSettingsPreferences(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

QSettingsPreferences::~QSettingsPreferences() = default;

QString QSettingsPreferences::fileName() const { return m_settings->fileName(); }

std::optional<QString> QSettingsPreferences::getString(const QString& key) const {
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
  m_settings->remove(key);
  m_settings->sync();
}

void QSettingsPreferences::store(const QString& key, const QVariant& value) {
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
