#include "features/story/presentation/reading_text_edit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

namespace zelk {

namespace {

// A serif text face where the platform has one; the first found is used.
QFont readingFont(const QFont& base) {
  QFont font = base;
  font.setFamilies({QStringLiteral("Charter"), QStringLiteral("Georgia"), QStringLiteral("Noto Serif"),
                    QStringLiteral("DejaVu Serif")});
  font.setStyleHint(QFont::Serif);
  for (int size = 17; size > 12; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).lineSpacing() <= ReadingTextEdit::kMaxLineSpacing) break;
  }
  return font;
}

}  // namespace

ReadingTextEdit::ReadingTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setFont(readingFont(font()));
  // Prose wraps at words, inside the text column.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

int ReadingTextEdit::measureWidth() const { return QFontMetrics(font()).averageCharWidth() * kMeasure; }

void ReadingTextEdit::resizeEvent(QResizeEvent* event) {
  centreColumn();
  QPlainTextEdit::resizeEvent(event);
}

void ReadingTextEdit::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) centreColumn();
}

void ReadingTextEdit::centreColumn() {
  const int scrollBar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  const int room = width() - 2 * frameWidth() - scrollBar;
  const int side = std::max(0, (room - measureWidth()) / 2);
  setViewportMargins(side, 0, side, 0);
}

}  // namespace zelk
