#include "core/platform/browser_launcher.h"

#include "core/platform/process_runner.h"

namespace zelk {

XdgBrowserLauncher::XdgBrowserLauncher(ProcessRunner& runner) : m_runner(runner) {}

QCoro::Task<bool> XdgBrowserLauncher::launch(QUrl url) {
  if (!url.isValid() || url.scheme() != QLatin1String("https")) co_return false;
  const QString program = QStringLiteral("xdg-open");
  const QStringList arguments{url.toString(QUrl::FullyEncoded)};
  // Without a desktop it knows, xdg-open waits for the browser to end.
  co_return co_await m_runner.launchDetached(program, arguments);
}

}  // namespace zelk
