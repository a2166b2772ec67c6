/*
 * Makes the system open callback addresses with this program, through a Windows or a Freedesktop
 * implementation that forThisPlatform picks at compile time. Both first ask a system tool what is
 * registered, leave a matching registration alone and rewrite it otherwise. The expected text
 * comes from static builders, so the check and the write use the same value. A failing tool or
 * file operation ends as false instead of an exception.
 */
#include "core/auth/oauth_protocol_registration.h"

#include "core/async/worker.h"
#include "core/platform/file_system.h"
#include "core/platform/paths.h"
#include "core/platform/process_runner.h"

#include <QStandardPaths>

#include <algorithm>

namespace zelk {

namespace {

// One Exec argument as the desktop entry format asks: quoted and escaped
// only when it holds a reserved character, then escaped once more as a
// string value of the entry. Plain paths stay unquoted because the generic
// `xdg-open` takes the Exec line's first word as it stands.
QString execArgument(const QString& argument) {
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  const bool needsQuotes = std::any_of(argument.cbegin(), argument.cend(),
                                       [](QChar c) { return kReserved.contains(c); });
  QString text;
  for (const QChar c : argument) {
    // These four characters keep a special meaning inside double quotes, so each gets a backslash
    // here.
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
      text += QLatin1Char('\\');
    }
    text += c;
  }
  // A percent sign starts a field code in an Exec line, so a literal one is doubled. It needs no
  // quotes, which is why it is absent from the reserved list.
  text.replace(QLatin1Char('%'), QStringLiteral("%%"));
  // This second pass must come last, as it also doubles the backslashes added above: "$" becomes
  // "\$" and then "\\$", and a single backslash ends up as four.
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return needsQuotes ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

}  // namespace

std::unique_ptr<OAuthProtocolRegistration> OAuthProtocolRegistration::forThisPlatform(ProcessRunner& runner,
                                                                                     QString programPath) {
#ifdef Q_OS_WIN
  return std::make_unique<WindowsOAuthProtocolRegistration>(runner, std::move(programPath));
#else
  return std::make_unique<XdgOAuthProtocolRegistration>(
      runner, std::move(programPath), QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
#endif
}

// The runner is held by reference and used again after suspensions, so it and this object must
// outlive a running ensureRegistered.
XdgOAuthProtocolRegistration::XdgOAuthProtocolRegistration(ProcessRunner& runner, QString programPath,
                                                           QString applicationsFolder)
    : m_runner(runner), m_programPath(std::move(programPath)), m_applicationsFolder(std::move(applicationsFolder)) {}

QByteArray XdgOAuthProtocolRegistration::desktopEntryFor(const QString& programPath) {
  const char* const layout =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Zelk Talvenor Studio OAuth Callback\n"
      "Exec=%1 %u\n"
      "NoDisplay=true\n"
      "Terminal=false\n"
      "MimeType=%2;\n";
  // Both values go in through one arg call, so "%2" inside a path is not mistaken for the second
  // marker. "%u" has no digit, so it stays in the entry, where the launcher puts the address.
  return QString::fromUtf8(layout).arg(execArgument(programPath), kMimeType).toUtf8();
}

QCoro::Task<bool> XdgOAuthProtocolRegistration::ensureRegistered() {
  try {
    if (m_applicationsFolder.isEmpty() || m_programPath.isEmpty()) co_return false;
    const QString file = paths::join(m_applicationsFolder, kDesktopFileName);
    const QByteArray entry = desktopEntryFor(m_programPath);
    const QString tool = QStringLiteral("xdg-mime");
    const QStringList queryArguments{QStringLiteral("query"), QStringLiteral("default"), kMimeType};
    const ProcessResult query = co_await m_runner.run(tool, queryArguments);
    if (!query.started) co_return false;
    // The tool ends its answer with a newline, hence the trim before comparing.
    const bool isDefault = query.exitCode == 0 && QString::fromUtf8(query.standardOutput).trimmed() == kDesktopFileName;
    const QString folder = m_applicationsFolder;
    // On a worker: the entry's flush waits on the disk, the window does not.
    const auto writeEntry = [isDefault, folder, file, entry] {
      if (isDefault && fs::exists(file) && fs::readFile(file) == entry) return true;
      fs::createDirectories(folder);
      // The text is written in full under a temporary name and then renamed, so an interrupted
      // write leaves no partial entry under the real name.
      const QString temporary = file + QStringLiteral(".tmp");
      fs::writeFileSynced(temporary, entry);
      fs::renamePath(temporary, file);
      return false;
    };
    if (co_await async::runOnWorker(writeEntry)) co_return true;
    const QStringList defaultArguments{QStringLiteral("default"), kDesktopFileName, kMimeType};
    // Reached whenever the file was written, even if the default was already right and just the
    // entry's text was outdated.
    const ProcessResult made = co_await m_runner.run(tool, defaultArguments);
    co_return made.started && made.exitCode == 0;
  } catch (...) {
    // Sign-in still works by pasting the address; start-up goes on.
  }
  co_return false;
}

WindowsOAuthProtocolRegistration::WindowsOAuthProtocolRegistration(ProcessRunner& runner, QString programPath)
    : m_runner(runner), m_programPath(std::move(programPath)) {}

// Both parts are quoted so that spaces do not split them: C:\My Apps\z.exe gives "C:\My
// Apps\z.exe" "%1", where Windows puts the address in place of %1.
QString WindowsOAuthProtocolRegistration::commandFor(const QString& programPath) {
  return QLatin1Char('"') + programPath + QStringLiteral("\" \"%1\"");
}

// The command key comes last on purpose: ensureRegistered checks that key alone, so a run that
// stops earlier has not written the value that would make the next check pass.
QList<QStringList> WindowsOAuthProtocolRegistration::commandsFor(const QString& programPath) {
  const QString root = QStringLiteral("HKCU\\Software\\Classes\\ztalvenor");
  return {
      {QStringLiteral("add"), root, QStringLiteral("/ve"), QStringLiteral("/d"),
       QStringLiteral("URL:Zelk Talvenor Studio OAuth Callback"), QStringLiteral("/f")},
      {QStringLiteral("add"), root, QStringLiteral("/v"), QStringLiteral("URL Protocol"), QStringLiteral("/d"),
       QString(), QStringLiteral("/f")},
      {QStringLiteral("add"), kCommandKey, QStringLiteral("/ve"), QStringLiteral("/d"), commandFor(programPath),
       QStringLiteral("/f")},
  };
}

QCoro::Task<bool> WindowsOAuthProtocolRegistration::ensureRegistered() {
  const QString tool = QStringLiteral("reg.exe");
  try {
    const QStringList queryArguments{QStringLiteral("query"), kCommandKey, QStringLiteral("/ve")};
    const ProcessResult query = co_await m_runner.run(tool, queryArguments);
    if (!query.started) co_return false;
    // The tool prints the value among other text, so the check looks for the quoted command inside
    // the output. A moved program no longer matches and is registered again.
    if (query.exitCode == 0 && QString::fromUtf8(query.standardOutput).contains(commandFor(m_programPath))) {
      co_return true;
    }
    for (const QStringList& arguments : commandsFor(m_programPath)) {
      const ProcessResult result = co_await m_runner.run(tool, arguments);
      if (!result.started || result.exitCode != 0) co_return false;
    }
    co_return true;
  } catch (...) {
  }
  co_return false;
}

}  // namespace zelk
