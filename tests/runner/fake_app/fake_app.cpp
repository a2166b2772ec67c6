// A stand-in for the app library: it writes what it is given and what it
// sees to the file named by ZELK_FAKE_APP_LOG, one line per event, and
// runs until it is killed (or ZELK_FAKE_APP_QUIT_MS passes). Its first frame
// comes 50 ms after the start, or ZELK_FAKE_APP_FIRST_FRAME_MS.
#include "host_interface.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

namespace {

void note(const QString& line) {
  QFile log(qEnvironmentVariable("ZELK_FAKE_APP_LOG"));
  if (!log.open(QIODevice::Append)) return;
  log.write(line.toUtf8() + '\n');
}

bool brandWindowVisible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("brandWindow") && widget->isVisible()) return true;
  }
  return false;
}

void receive(void*, const char* url) { note(QStringLiteral("url ") + QString::fromUtf8(url)); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelk_app_main(int argc, char** argv, const ZelkHost* host) {
  QApplication application(argc, argv);
  for (int i = 1; i < argc; ++i) note(QStringLiteral("arg ") + QString::fromUtf8(argv[i]));
  QWidget window;
  QTimer::singleShot(0, &application, [&window, host] {
    note(QStringLiteral("brand ") + (brandWindowVisible() ? "shown" : "hidden"));
    window.show();
    QTimer::singleShot(qEnvironmentVariableIntValue("ZELK_FAKE_APP_RECEIVER_DELAY_MS"), [host] {
      if (ZELK_HOST_HAS(host, setCallbackReceiver)) host->setCallbackReceiver(host->context, &receive, nullptr);
      note(QStringLiteral("listening"));
    });
    const int firstFrameMs =
        qEnvironmentVariableIsSet("ZELK_FAKE_APP_FIRST_FRAME_MS") ? qEnvironmentVariableIntValue("ZELK_FAKE_APP_FIRST_FRAME_MS") : 50;
    QTimer::singleShot(firstFrameMs, [host] {
      if (ZELK_HOST_HAS(host, firstFrame)) host->firstFrame(host->context);
      note(QStringLiteral("first frame, brand ") + (brandWindowVisible() ? "shown" : "hidden"));
    });
  });
  if (qEnvironmentVariableIsSet("ZELK_FAKE_APP_QUIT_MS")) {
    QTimer::singleShot(qEnvironmentVariableIntValue("ZELK_FAKE_APP_QUIT_MS"), &application, &QApplication::quit);
  }
  const int code = QApplication::exec();
  note(QStringLiteral("quit"));
  return code;
}
