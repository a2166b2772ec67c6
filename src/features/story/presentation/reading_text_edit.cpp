#include "features/story/presentation/reading_text_edit.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelk {

namespace {

// A serif text face where the platform has one; the first found is used.
QFont readingFont(const QFont& base) {
  QFont font = base;
  font.setFamilies({QStringLiteral("Charter"), QStringLiteral("Georgia"), QStringLiteral("Noto Serif"),
                    QStringLiteral("DejaVu Serif")});
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(17);
  return font;
}

// The plain-text layout with each line given a pitch of its own height
// stretched by `percent`, the text at the top of its pitch. The plain
// layout lays a paragraph out when it is first measured here; its lines are
// moved apart then, and the paragraph is as tall as its pitches.
class SpacedLineLayout final : public QPlainTextDocumentLayout {
 public:
  using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

  void setPercent(double percent) { m_percent = percent; }

  QRectF blockBoundingRect(const QTextBlock& block) const override {
    QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    QTextLayout* layout = block.layout();
    if (!block.isVisible() || layout == nullptr || layout->lineCount() == 0) return rect;
    const qreal top = layout->lineAt(0).y();
    qreal y = top;
    for (int i = 0; i < layout->lineCount(); ++i) {
      QTextLine line = layout->lineAt(i);
      if (line.y() != y) line.setPosition(QPointF(line.x(), y));
      y += pitch(line);
    }
    const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
    rect.setHeight(y - top + margin);
    return rect;
  }

 private:
  qreal pitch(const QTextLine& line) const { return line.height() * m_percent / 100.0; }

  double m_percent = 100;
};

// Set on the character format of a block break that stands for a space.
// A break's own format goes with it when text around it is deleted, so the
// mark never moves to another break.
constexpr int kSoftBreakProperty = QTextFormat::UserProperty + 1;

bool endsSentence(QStringView text, int space) {
  static const QString kStops = QStringLiteral(".!?\u2026");
  static const QString kClosers = QStringLiteral("\"')\u201D\u2019");
  int at = space - 1;
  if (at > 0 && kClosers.contains(text[at])) --at;
  return at >= 0 && kStops.contains(text[at]);
}

// The characters the field takes for the end of a paragraph.
bool isBlockBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// The spaces of a paragraph `text` where it is broken into pieces of at
// most kPiece characters (more only where no space comes sooner), the last
// one up to kLongParagraph: after a sentence in the piece's second half
// where there is one, else at its last space.
std::vector<int> pieceBreaks(QStringView text) {
  std::vector<int> breaks;
  const int end = static_cast<int>(text.size());
  int start = 0;
  while (end - start > ReadingTextEdit::kLongParagraph) {
    const int reach = start + ReadingTextEdit::kPiece;
    int at = -1;
    int lastSpace = -1;
    for (int i = reach; i > start + ReadingTextEdit::kPiece / 2; --i) {
      if (text[i] != u' ') continue;
      if (lastSpace < 0) lastSpace = i;
      if (endsSentence(text, i)) {
        at = i;
        break;
      }
    }
    if (at < 0) at = lastSpace;
    for (int i = reach + 1; at < 0 && i < end - 1; ++i) {
      if (text[i] == u' ') at = i;
    }
    if (at < 0) break;
    breaks.push_back(at);
    start = at + 1;
  }
  return breaks;
}

}  // namespace

ReadingTextEdit::ReadingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  auto* doc = new QTextDocument(this);
  doc->setDocumentLayout(new SpacedLineLayout(doc));
  setDocument(doc);
  setFont(readingFont(font()));
  // Prose wraps at words, inside the text column.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  spaceLines();
  // Paragraphs laid out anew (text put in, the column resized) are spaced
  // before the view places its top line by them.
  connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, this, &ReadingTextEdit::spaceTopParagraph);
}

int ReadingTextEdit::measureWidth() const { return QFontMetrics(font()).averageCharWidth() * kMeasure; }

void ReadingTextEdit::spaceLines() {
  // A whole percentage of the line's own height, nearest to the leading.
  const double natural = QFontMetricsF(font()).height();
  const double percent = std::round(100.0 * kLeading * QFontInfo(font()).pixelSize() / std::max(1.0, natural));
  static_cast<SpacedLineLayout*>(document()->documentLayout())->setPercent(percent);
}

void ReadingTextEdit::spaceTopParagraph() { blockBoundingRect(firstVisibleBlock()); }

void ReadingTextEdit::resizeEvent(QResizeEvent* event) {
  centreColumn();
  QPlainTextEdit::resizeEvent(event);
  spaceTopParagraph();
}

void ReadingTextEdit::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) spaceLines();
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    centreColumn();
    spaceTopParagraph();
  }
}

void ReadingTextEdit::paintEvent(QPaintEvent* event) {
  spaceTopParagraph();
  QPlainTextEdit::paintEvent(event);
}

void ReadingTextEdit::scrollContentsBy(int dx, int dy) {
  // The view finds its new top paragraph by line number, and a paragraph
  // laid out may change how many lines the ones before it hold.
  QTextBlock top = document()->findBlockByLineNumber(verticalScrollBar()->value());
  for (int step = 0; step < 4 && top.isValid(); ++step) {
    blockBoundingRect(top);
    const QTextBlock again = document()->findBlockByLineNumber(verticalScrollBar()->value());
    if (again == top) break;
    top = again;
  }
  QPlainTextEdit::scrollContentsBy(dx, dy);
}

bool ReadingTextEdit::startsAfterSoftBreak(const QTextBlock& block) {
  return block.isValid() && block.previous().isValid() && block.charFormat().boolProperty(kSoftBreakProperty);
}

QString ReadingTextEdit::writtenText() const {
  // One character of the field to one of the text, breaks included.
  QString text = toPlainText();
  for (QTextBlock block = document()->firstBlock().next(); block.isValid(); block = block.next()) {
    if (startsAfterSoftBreak(block)) text[block.position() - 1] = u' ';
  }
  return text;
}

void ReadingTextEdit::setWrittenText(const QString& text) {
  // A long paragraph is broken before the text goes in: each break made in
  // the field would split, and lay out again, a block as long as what is
  // left of it.
  QString shown = text;
  std::vector<int> softBreaks;
  for (qsizetype start = 0; start <= shown.size();) {
    qsizetype end = start;
    while (end < shown.size() && !isBlockBreak(shown[end])) ++end;
    if (end - start > kLongParagraph) {
      for (const int at : pieceBreaks(QStringView(shown).mid(start, end - start))) {
        softBreaks.push_back(static_cast<int>(start) + at);
      }
    }
    start = end + 1;
  }
  for (const int at : softBreaks) shown[at] = u'\n';
  setPlainText(shown);
  // The pieces are how the text is shown, not an edit to undo.
  const bool undo = document()->isUndoRedoEnabled();
  document()->setUndoRedoEnabled(false);
  QTextCharFormat soft;
  soft.setProperty(kSoftBreakProperty, true);
  for (const int at : softBreaks) {
    // A cursor made on a block, not moved to it: moving one lays out the
    // paragraph it lands in.
    const QTextBlock piece = document()->findBlock(at + 1);
    if (piece.position() == at + 1) QTextCursor(piece).mergeBlockCharFormat(soft);
  }
  // Whatever the field took for a paragraph that the breaks above did not.
  holdLongParagraphsInPieces(0, document()->blockCount() - 1, Step::ownStep);
  document()->setUndoRedoEnabled(undo);
}

void ReadingTextEdit::holdLongParagraphsInPieces(int first, int last, Step step) {
  std::vector<int> spaces;
  for (QTextBlock block = document()->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
       block = block.next()) {
    if (block.length() - 1 <= kLongParagraph) continue;
    for (const int at : pieceBreaks(block.text())) spaces.push_back(block.position() + at);
  }
  if (spaces.empty()) return;
  QTextDocument* doc = document();
  // Text undone or redone is left as it was: a new step now would drop what
  // redo can bring back.
  if (step == Step::lastEdit && doc->availableRedoSteps() > 0) return;
  const int anchor = textCursor().anchor();
  const int position = textCursor().position();
  QTextCharFormat soft;
  soft.setProperty(kSoftBreakProperty, true);
  QTextCursor edit(doc);
  // With the edit that made the paragraph long, one undo takes both.
  if (step == Step::lastEdit && doc->isUndoRedoEnabled() && doc->availableUndoSteps() > 0) {
    edit.joinPreviousEditBlock();
  } else {
    edit.beginEditBlock();
  }
  for (auto space = spaces.rbegin(); space != spaces.rend(); ++space) {
    edit.setPosition(*space);
    edit.setPosition(*space + 1, QTextCursor::KeepAnchor);
    const QTextBlockFormat format = edit.blockFormat();
    edit.removeSelectedText();
    edit.insertBlock(format, soft);
  }
  edit.endEditBlock();
  // A break takes its space's place, so the caret's positions still hold;
  // one just before a break was carried past it. (The other steps place
  // the caret themselves.)
  if (step != Step::lastEdit || (textCursor().anchor() == anchor && textCursor().position() == position)) return;
  QTextCursor kept(doc);
  kept.setPosition(anchor);
  kept.setPosition(position, QTextCursor::KeepAnchor);
  setTextCursor(kept);
}

void ReadingTextEdit::keyPressEvent(QKeyEvent* event) {
  QPlainTextEdit::keyPressEvent(event);
  const int block = textCursor().blockNumber();
  holdLongParagraphsInPieces(block, block, Step::lastEdit);
}

void ReadingTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  QPlainTextEdit::inputMethodEvent(event);
  const int block = textCursor().blockNumber();
  holdLongParagraphsInPieces(block, block, Step::lastEdit);
}

void ReadingTextEdit::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || source == nullptr || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // As the plain field inserts it, with the pieces made in the same edit
  // block: a pasted scene is never laid out as one paragraph. The caret is
  // placed only then, as placing it lays its paragraph out.
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  const int first = document()->findBlock(cursor.selectionStart()).blockNumber();
  cursor.insertFragment(QTextDocumentFragment::fromPlainText(source->text()));
  const int end = cursor.position();
  holdLongParagraphsInPieces(first, cursor.blockNumber(), Step::ownStep);
  cursor.endEditBlock();
  cursor.setPosition(end);
  setTextCursor(cursor);
  ensureCursorVisible();
}

QMimeData* ReadingTextEdit::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return QPlainTextEdit::createMimeDataFromSelection();
  auto* data = new QMimeData;
  data->setText(writtenText().mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()));
  return data;
}

void ReadingTextEdit::centreColumn() {
  const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  const int room = width() - 2 * frameWidth() - scrollBar;
  const int side = std::max(0, (room - measureWidth()) / 2);
  setViewportMargins(side, 0, side, 0);
}

}  // namespace zelk
