#pragma once
// The scene draft's text field: a face made for reading long prose, its
// lines spaced at about one and a half times the type, and a line length
// of about 68 characters however wide the field is (the text column stays
// centred). Plain text only: what is pasted or dropped arrives as text.
//
// A plain-text field lays out only the paragraphs it shows, so a long scene
// opens and takes keys as fast as a short one; the spacing is its own
// layout's, not a format carried by each paragraph.
//
// A paragraph is laid out whole on every key typed in it, so a very long
// one (a scene pasted as one paragraph) is held as several blocks: a space
// of it becomes a block break marked as standing for that space (a "soft
// break", see writtenText). The break sits where the space was, so every
// position in the field is the same position in the written text, and
// deleting, selecting, undoing or redoing across it acts on that space.
// The written text, what is saved and copied, keeps each paragraph whole.
#include <QPlainTextEdit>

class QTextBlock;

namespace zelk {

class ReadingTextEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kMeasure = 68;      // average characters per line
  static constexpr double kLeading = 1.5;  // line pitch over the type's size
  // A paragraph longer than this is held in pieces of about kPiece
  // characters, broken at a space after a sentence where one is near.
  static constexpr int kLongParagraph = 4000;
  static constexpr int kPiece = 2000;

  explicit ReadingTextEdit(QWidget* parent = nullptr);

  // The widest text column, in pixels.
  int measureWidth() const;

  // The text as written: soft breaks read as the spaces they stand for.
  QString writtenText() const;
  // Shows `text` afresh (no undo step), its long paragraphs in pieces.
  void setWrittenText(const QString& text);
  // Whether the block break before `block` stands for a space.
  static bool startsAfterSoftBreak(const QTextBlock& block);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  enum class Step { ownStep, lastEdit };
  // Breaks the long paragraphs among the blocks from `first` to `last` into
  // pieces: in an edit step of its own (or inside the edit block open), or
  // as part of the last edit, the one that made them long, keeping the
  // caret where it was.
  void holdLongParagraphsInPieces(int first, int last, Step step);
  void centreColumn();
  void spaceLines();
  // Lays out the paragraph at the top of the view with its spacing, before
  // the view reads where its lines are.
  void spaceTopParagraph();
};

}  // namespace zelk
