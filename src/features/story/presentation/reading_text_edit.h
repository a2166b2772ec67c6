#pragma once
// The scene draft's text field: a face made for reading long prose, its
// lines spaced at about one and a half times the type, and a line length
// of about 68 characters however wide the field is (the text column stays
// centred). Plain text only: what is pasted or dropped arrives as text.
//
// A plain-text field lays out only the paragraphs it shows, so a long scene
// opens and takes keys as fast as a short one; the spacing is its own
// layout's, not a format carried by each paragraph.
#include <QPlainTextEdit>

namespace zelk {

class ReadingTextEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMeasure = 68;      // average characters per line
  static constexpr double kLeading = 1.5;  // line pitch over the type's size

  explicit ReadingTextEdit(QWidget* parent = nullptr);

  // The widest text column, in pixels.
  int measureWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void centreColumn();
  void spaceLines();
  // Lays out the paragraph at the top of the view with its spacing, before
  // the view reads where its lines are.
  void spaceTopParagraph();
};

}  // namespace zelk
