#pragma once
// The start of a text in a few whole lines at the width it is given: a line
// is never cut across, and the last one shown ends in "…" when more
// follows. It lays out only what it shows, so a text of megabytes costs
// no more than a short one, and it never scrolls: a list of previews
// scrolls as one.
#include <QStringList>
#include <QWidget>

namespace zelk {

class TextLinesPreview final : public QWidget {
  Q_OBJECT
  // The lines as drawn, for what reads the screen.
  Q_PROPERTY(QStringList shownLines READ shownLines)

 public:
  // `text` is what the preview stands for; only its start is laid out.
  TextLinesPreview(QString text, int maxLines, QWidget* parent = nullptr);

  const QString& text() const { return m_text; }
  QStringList shownLines() const { return m_lines; }
  // The lines `text` takes at `width`, at most `maxLines`; the last ends in
  // "…" when the text goes on.
  static QStringList linesAt(const QString& text, const QFont& font, qreal width, int maxLines);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QStringList linesFor(int width) const;
  int heightOf(int lines) const;

  QString m_text;
  int m_maxLines;
  QStringList m_lines;
};

}  // namespace zelk
