// Preloaded into the program by the start-up tests: it waits until a label
// named $ZELK_WINDOW_WAIT_FOR is on screen, writes "<name>=<text>" for every
// named label of the window to $ZELK_WINDOW_REPORT, and then does what a
// user would: "close" closes the window, "reset" presses "Reset
// configuration".
#include <QApplication>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// The program's own children (xdg-mime's shell pipeline at start, some forty
// processes) are not to be scripted; preloaded into each, this library
// brought the sanitizer's runtime along and made a start three times as
// costly. The loader has read the variable by now.
__attribute__((constructor)) void keepOutOfChildren() { ::unsetenv("LD_PRELOAD"); }

constexpr int kPollMs = 100;
// A user sees the screen before acting on it: the screen must have been up
// for a few polls, so its first frame has been drawn.
constexpr int kReadyPolls = 3;
int readyPolls = 0;

QWidget* shownWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Content scaled through a graphics proxy is a top-level widget of its
    // own, but not a window the user sees.
    if (widget->isVisible() && widget->isWindow() && widget->graphicsProxyWidget() == nullptr) return widget;
  }
  return nullptr;
}

bool act() {
  QWidget* window = shownWindow();
  if (window == nullptr) return false;
  const QString waitFor = qEnvironmentVariable("ZELK_WINDOW_WAIT_FOR");
  auto* ready = window->findChild<QLabel*>(waitFor);
  if (ready == nullptr || !ready->isVisible()) return false;
  if (++readyPolls < kReadyPolls) return false;

  QFile report(qEnvironmentVariable("ZELK_WINDOW_REPORT"));
  if (report.open(QIODevice::WriteOnly | QIODevice::Text)) {
    for (const QLabel* label : window->findChildren<QLabel*>()) {
      if (!label->objectName().isEmpty() && label->isVisible()) {
        report.write((label->objectName() + '=' + label->text() + '\n').toUtf8());
      }
    }
  }
  if (qEnvironmentVariable("ZELK_WINDOW_SCRIPT") == QLatin1String("reset")) {
    if (auto* reset = window->findChild<QPushButton*>(QStringLiteral("recovery-reset"))) reset->click();
  } else {
    window->close();
  }
  return true;
}

void startScript() {
  auto* poll = new QTimer(QCoreApplication::instance());
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    if (act()) poll->stop();
  });
  poll->start(kPollMs);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startScript)
