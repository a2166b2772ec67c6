#include "features/story/presentation/reading_text_edit.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

}  // namespace

ReadingTextEdit::ReadingTextEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setFont(readingFont(font()));
  // Prose wraps at words, inside the text column.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // A new paragraph takes its spacing from the one it was split from; text
  // put in whole (a draft loaded, the field cleared) gets it here.
  connect(document(), &QTextDocument::contentsChanged, this, &ReadingTextEdit::spaceLines);
  spaceLines();
}

int ReadingTextEdit::measureWidth() const { return QFontMetrics(font()).averageCharWidth() * kMeasure; }

void ReadingTextEdit::spaceLines() {
  QTextDocument* doc = document();
  // The layout stretches each line's own height, so the pitch is asked of it
  // as a share of that height.
  const double natural = QFontMetricsF(font()).height();
  const double percent = std::round(100.0 * kLeading * QFontInfo(font()).pixelSize() / std::max(1.0, natural));
  QTextCursor cursor(doc);
  bool editing = false;
  bool fresh = false;
  const bool modified = doc->isModified();
  // Spacing is no edit of the writer's: it sends no change of text, and it
  // rides on the undo step of the edit that made the paragraphs.
  const QSignalBlocker quiet(doc);
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat current = block.blockFormat();
    if (current.lineHeightType() == QTextBlockFormat::ProportionalHeight && current.lineHeight() == percent) continue;
    if (!editing) {
      // A field with no history (just built, loaded or cleared) keeps none.
      fresh = doc->isUndoRedoEnabled() && doc->availableUndoSteps() == 0 && doc->availableRedoSteps() == 0;
      if (fresh) doc->setUndoRedoEnabled(false);
      cursor.joinPreviousEditBlock();
      editing = true;
    }
    QTextBlockFormat spaced = current;
    spaced.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(spaced);
  }
  if (editing) cursor.endEditBlock();
  if (fresh) doc->setUndoRedoEnabled(true);
  doc->setModified(modified);
}

void ReadingTextEdit::resizeEvent(QResizeEvent* event) {
  centreColumn();
  QTextEdit::resizeEvent(event);
}

void ReadingTextEdit::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    centreColumn();
    spaceLines();
  }
}

void ReadingTextEdit::centreColumn() {
  const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  const int room = width() - 2 * frameWidth() - scrollBar;
  const int side = std::max(0, (room - measureWidth()) / 2);
  setViewportMargins(side, 0, side, 0);
}

}  // namespace zelk
