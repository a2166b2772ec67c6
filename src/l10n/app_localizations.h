#pragma once
// The app's own translated texts. Only these four switch with the locale;
// every other text is written in the screens themselves.
#include <QLocale>
#include <QString>

#include <array>

namespace zelk {

class AppLocalizations {
 public:
  explicit AppLocalizations(QLocale locale) : m_locale(std::move(locale)) {}

  const QLocale& locale() const { return m_locale; }
  QString welcomeTitle() const;
  QString createProject() const;
  QString openProject() const;
  QString exploreDemo() const;

  // "en" and "id", in this order.
  static const std::array<QLocale, 2>& supportedLocales();
  // What the app shows for a system locale: Indonesian gives "id", any
  // other language "en".
  static QLocale resolve(const QLocale& systemLocale);
  // The language code with the retired code "in" read as "id".
  static QString normalizedLanguageCode(const QLocale& locale);

 private:
  bool isIndonesian() const;

  QLocale m_locale;
};

// Hands AppLocalizations to whoever builds views for a locale.
class AppLocalizationsDelegate {
 public:
  bool isSupported(const QLocale& locale) const;
  // Ready at once: nothing is read from files.
  AppLocalizations load(const QLocale& locale) const { return AppLocalizations(locale); }
  bool shouldReload(const AppLocalizationsDelegate&) const { return false; }
};

}  // namespace zelk
