#pragma once
// The scene draft's text field: a face made for reading long prose, at a
// line height within the writer's 21 pixels, and a line length of about 68
// characters however wide the field is (the text column stays centred).
#include <QPlainTextEdit>

namespace zelk {

class ReadingTextEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMeasure = 68;  // average characters per line
  static constexpr int kMaxLineSpacing = 21;

  explicit ReadingTextEdit(QWidget* parent = nullptr);

  // The widest text column, in pixels.
  int measureWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void centreColumn();
};

}  // namespace zelk
