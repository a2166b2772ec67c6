#include "host_interface.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace {

const char* const kWindowTitle = "Zelk Talvenor Studio";

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelk_app_main(int argc, char** argv,
                                                                    const ZelkHost* host) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZelkTalvenor"));

  QMainWindow window;
  window.setWindowTitle(QString::fromUtf8(kWindowTitle));
  window.setGeometry(10, 10, 1280, 720);
  window.show();

  if (host != nullptr && host->firstFrame != nullptr) {
    QTimer::singleShot(0, &window, [host] { host->firstFrame(host->context); });
  }
  return QApplication::exec();
}
