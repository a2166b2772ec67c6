#pragma once
#include <QApplication>

namespace zelk {

// The application object. An exception that escapes an event handler is
// handed to the toolkit error hook (crash diagnostics) instead of ending the
// process.
class ZelkApplication final : public QApplication {
 public:
  ZelkApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zelk
