/*
 * Picks between English and Indonesian wording for a handful of interface texts. Each text getter
 * asks isIndonesian(), which reduces the stored locale to its language code, so the region makes
 * no difference and other languages fall back to English. resolve() and the delegate's
 * isSupported() compare codes through the same normalisation but treat other languages
 * differently: for French, resolve() gives English while isSupported() gives false.
 */
#include "l10n/app_localizations.h"

namespace zelk {

QString AppLocalizations::normalizedLanguageCode(const QLocale& locale) {
  // The language part of the name ("id_ID" → "id"); Qt maps the retired
  // code "in" to Indonesian already, the text check covers any that slips by.
  QString code = locale.name().section(QLatin1Char('_'), 0, 0);
  if (code == QStringLiteral("in")) code = QStringLiteral("id");
  return code;
}

bool AppLocalizations::isIndonesian() const { return normalizedLanguageCode(m_locale) == QStringLiteral("id"); }

QString AppLocalizations::welcomeTitle() const {
  return isIndonesian() ? QStringLiteral("Selamat datang di Zelk Talvenor Studio")
                        : QStringLiteral("Welcome to Zelk Talvenor Studio");
}

QString AppLocalizations::createProject() const {
  return isIndonesian() ? QStringLiteral("Buat Proyek") : QStringLiteral("Create Project");
}

QString AppLocalizations::openProject() const {
  return isIndonesian() ? QStringLiteral("Buka Proyek") : QStringLiteral("Open Project");
}

QString AppLocalizations::exploreDemo() const {
  return isIndonesian() ? QStringLiteral("Jelajahi Demo") : QStringLiteral("Explore Demo");
}

const std::array<QLocale, 2>& AppLocalizations::supportedLocales() {
  // Built once, on the first call, so the returned reference stays valid. resolve() picks entries
  // by position, so Indonesian has to stay at index 1.
  static const std::array<QLocale, 2> locales = {QLocale(QLocale::English), QLocale(QLocale::Indonesian)};
  return locales;
}

QLocale AppLocalizations::resolve(const QLocale& systemLocale) {
  return normalizedLanguageCode(systemLocale) == QStringLiteral("id") ? supportedLocales()[1]
                                                                       : supportedLocales()[0];
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) const {
  const QString code = AppLocalizations::normalizedLanguageCode(locale);
  for (const QLocale& supported : AppLocalizations::supportedLocales()) {
    if (AppLocalizations::normalizedLanguageCode(supported) == code) return true;
  }
  return false;
}

}  // namespace zelk
