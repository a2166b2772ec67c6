#pragma once
// Widget states the application style sheet cannot see for itself, kept as
// dynamic properties that its rules select on. `zelkKeyboardFocus` is true
// on a push or tool button whose focus came from the keyboard, as the focus
// frame marks keyboard navigation only. `zelkShowsHint` is true on a text
// field that shows its placeholder, which Qt draws in the field's own font.
// Item views lay out their rows again once styled.
#include <QObject>

class QWidget;

namespace zelk {

class ZelkStyleStates final : public QObject {
  Q_OBJECT

 public:
  // Starts watching every widget of the application, those made before
  // included; once is enough.
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
  void watchField(QWidget* widget);
};

}  // namespace zelk
