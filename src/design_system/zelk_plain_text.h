#pragma once
// Text on screen is text. Names, messages and descriptions come from stored
// projects, files, servers and models, and a QLabel or a tooltip left to
// guess would render one that starts like HTML as markup: links, pictures,
// or nested tables that take minutes to lay out. Once installed, every label
// shows its text as plain text unless its maker chose a format, and every
// tooltip shows the widget's or the item's text escaped.
#include <QObject>

class QLabel;

namespace zelk {

class ZelkPlainText final : public QObject {
  Q_OBJECT

 public:
  // Starts watching every widget of the application, those made before
  // included; once is enough.
  static void install();

  // The label keeps a format its maker chose; one left to guess gets plain
  // text.
  static void settle(QLabel* label);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};

}  // namespace zelk
