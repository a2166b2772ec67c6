#include "features/story/presentation/reading_text_edit.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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

void ReadingTextEdit::centreColumn() {
  const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  const int room = width() - 2 * frameWidth() - scrollBar;
  const int side = std::max(0, (room - measureWidth()) / 2);
  setViewportMargins(side, 0, side, 0);
}

}  // namespace zelk
