#pragma once
// Opens an address in the user's default browser.
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace zelk {

class ProcessRunner;

class BrowserLauncher {
 public:
  virtual ~BrowserLauncher() = default;
  // True when the browser was started. Only HTTPS addresses are opened.
  virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

// `xdg-open` with the address as its one argument; no shell is involved.
class XdgBrowserLauncher final : public BrowserLauncher {
 public:
  explicit XdgBrowserLauncher(ProcessRunner& runner);
  QCoro::Task<bool> launch(QUrl url) override;

 private:
  ProcessRunner& m_runner;
};

}  // namespace zelk
