#pragma once
// The scene draft's text field: a face made for reading long prose, its
// lines spaced at about one and a half times the type, and a line length
// of about 68 characters however wide the field is (the text column stays
// centred). Plain text only: what is pasted or dropped arrives as text.
#include <QTextEdit>

namespace zelk {

class ReadingTextEdit final : public QTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMeasure = 68;    // average characters per line
  static constexpr double kLeading = 1.5;  // line pitch over the type's size

  explicit ReadingTextEdit(QWidget* parent = nullptr);

  // The widest text column, in pixels.
  int measureWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void centreColumn();
  void spaceLines();
};

}  // namespace zelk
