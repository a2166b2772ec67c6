#pragma once
// Makes "ztalvenor:" addresses open this program, so that the browser can
// hand a sign-in back. Checked once at start-up and repaired when it points
// elsewhere; a registration that cannot be checked or written reports false.
#include <QString>
#include <QStringList>

#include <memory>
#include <qcoro/qcorotask.h>

namespace zelk {

class ProcessRunner;

class OAuthProtocolRegistration {
 public:
  virtual ~OAuthProtocolRegistration() = default;
  // True when the registration is in place (found or written); never fails.
  virtual QCoro::Task<bool> ensureRegistered() = 0;

  // The registration of the platform the app runs on, for `programPath`.
  static std::unique_ptr<OAuthProtocolRegistration> forThisPlatform(ProcessRunner& runner, QString programPath);
};

// Freedesktop: a hidden desktop entry with MimeType=x-scheme-handler/<scheme>
// in the user's applications folder, made the default with `xdg-mime`.
class XdgOAuthProtocolRegistration final : public OAuthProtocolRegistration {
 public:
  static inline const QString kDesktopFileName = QStringLiteral("zelk-talvenor-oauth.desktop");
  static inline const QString kMimeType = QStringLiteral("x-scheme-handler/ztalvenor");

  XdgOAuthProtocolRegistration(ProcessRunner& runner, QString programPath, QString applicationsFolder);
  QCoro::Task<bool> ensureRegistered() override;

  // The desktop entry's whole text for a program path.
  static QByteArray desktopEntryFor(const QString& programPath);

 private:
  ProcessRunner& m_runner;
  QString m_programPath;
  QString m_applicationsFolder;
};

// Windows: the per-user registry keys under HKCU\Software\Classes, checked and
// written with reg.exe.
class WindowsOAuthProtocolRegistration final : public OAuthProtocolRegistration {
 public:
  static inline const QString kCommandKey = QStringLiteral("HKCU\\Software\\Classes\\ztalvenor\\shell\\open\\command");

  WindowsOAuthProtocolRegistration(ProcessRunner& runner, QString programPath);
  QCoro::Task<bool> ensureRegistered() override;

  static QString commandFor(const QString& programPath);
  static QList<QStringList> commandsFor(const QString& programPath);

 private:
  ProcessRunner& m_runner;
  QString m_programPath;
};

}  // namespace zelk
